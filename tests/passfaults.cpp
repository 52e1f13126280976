// The fault builds' pass hooks (in place of cpubench/passhooks.cpp) and
// kernel-thread environment (in place of arithmetic/kernelthreads.cpp): the
// fault that the build's first argument names.
#include <cstring>

#include "faultbuild.h"
#include "fpenvironment.h"
#include "passhooks.h"

fault injectedfault = fault::none;

fault faultnamed(const char* name) {
    const struct {
        const char* name;
        fault f;
    } faults[] = {{"unchanged", fault::wordunchanged}, {"skipped", fault::sliceskipped},
                  {"toofew", fault::passtoofew},       {"arithmetic", fault::arithmeticleft}};
    for (const auto& f : faults)
        if (strcmp(name, f.name) == 0) return f.f;
    return fault::none;
}

workerrun hookedworkerrun(int passes, int count, bool last) {
    if (injectedfault == fault::passtoofew) passes--;
    if (last && injectedfault == fault::wordunchanged) count--;
    if (last && injectedfault == fault::sliceskipped) passes = 0;
    return {passes, count};
}

int hookedpasses(int passes) { return injectedfault == fault::passtoofew ? passes - 1 : passes; }

// A pass over one word fewer, or without the last whole step of eight words.
int hookedwords(int words) {
    if (injectedfault == fault::wordunchanged) return words - 1;
    if (injectedfault == fault::sliceskipped && words >= 16) return words - words % 8 - 8;
    return words;
}

fpenvironment enterkernelthreadarithmetic() {
    if (injectedfault == fault::arithmeticleft) return currentfpenvironment();
    return enterkernelarithmetic();
}
