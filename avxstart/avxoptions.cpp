#include "avxoptions.h"

#include <climits>
#include <cstdint>

#include "options.h"

avxoptions computeavxoptions(int argc, char** argv, int cpucount) {
    avxoptions o = {2500, 1, 0, nullptr, nullptr, nullptr};
    int rvalue = 0, tvalue = 99;
    optionpair pairs[4];
    int n = readoptions(argc, argv, 4, pairs);
    for (int i = 0; i < n; i++) {
        const optionpair& p = pairs[i];
        if (!p.readable) continue;
        const char* ranged = p.outofrange ? p.text : nullptr;
        if (p.letter == 'R') {
            o.rangedpasses = ranged;
            rvalue = p.value;
            if (p.value > 0) o.passes = p.value;
            if (o.passes < 100) o.passes = 100;
        } else if (p.letter == 'T') {
            o.rangedthreads = ranged;
            tvalue = p.value;
            if (p.value >= 0) o.threads = p.value;
            if (o.threads > 64) o.threads = 64;
        } else if (p.letter == 'M') {
            o.rangedminutes = ranged;
            if (p.value > 0) o.minutes = p.value;
        }
    }
    // kestrel itself keeps a processor count above 64 within its thread table.
    if (tvalue == 99) o.threads = cpucount;
    if (rvalue == 0) {
        int64_t p = int64_t(o.passes) * (cpucount > 0 ? cpucount : 1);
        o.passes = p > INT_MAX ? INT_MAX : int(p);
    }
    return o;
}
