// avxstart: starts kestrel, the AVX build of the CPU benchmark, where the
// processor reports AVX; otherwise records in the log that it cannot run.

#include <cstdio>
#include <cstring>
#include <string>

#include "avxoptions.h"
#include "cannotrun.h"
#include "console.h"
#include "buildbanner.h"
#include "hostinfo.h"
#include "outsidetext.h"
#include "platform.h"
#include "programhelp.h"
#include "textformat.h"
#include "runcontrol.h"
#include "tarneloptions.h"

static const char title[] = "64 Bit MP AVX Zorbin 2";

#ifdef AVXSTART_WITHOUT_AVX
// Test build: the processor identification with its AVX bit cleared.
static void maskedcpuid(uint32_t leaf, uint32_t regs[4]) {
    cpuidinstruction(leaf, regs);
    if (leaf == 1) regs[2] &= ~(1u << 28);
}
#endif

static hostrecord identify() {
#ifdef AVXSTART_WITHOUT_AVX
    hostinputs in;
    gathersystem(&in);
    in.cpuid = maskedcpuid;
    return buildinfolines(in, infoform::withavx);
#else
    return hostinfo(infoform::withavx);
#endif
}

// Runs the kestrel beside this program with R, T and M (and D where given): on Linux it takes
// this program's place (so a signal to the process group reaches one
// program, once, and nothing is left running when this one is killed), on
// Windows it runs as a child whose status this program ends with.
static int startkestrel(const avxoptions& o) {
    std::string r = o.rangedpasses ? o.rangedpasses : std::to_string(o.passes);
    std::string t = o.rangedthreads ? o.rangedthreads : std::to_string(o.threads);
    std::string m = o.rangedminutes ? o.rangedminutes : std::to_string(o.minutes);
    std::string d = o.seed ? o.seed : "new";
    char* argv[] = {const_cast<char*>("kestrel"), const_cast<char*>("R"), r.data(), const_cast<char*>("T"), t.data(),
                    const_cast<char*>("M"), m.data(), o.seedgiven ? const_cast<char*>("D") : nullptr, d.data(), nullptr};
    childrun run;
    runbeside("kestrel", argv, &run);
    const std::string path = printable(run.path);  // a directory's name may hold anything
    switch (run.outcome) {
    case childexited:  // Windows: the child's status is this program's
        return run.status;
    case childnotfound:
        printf(" Cannot find kestrel: the path of this program cannot be read (%s)\n", run.reason);
        return 1;
    case childnotstarted:
        printf(" Cannot start %s: %s\n", path.c_str(), run.reason);
        return 1;
    default:
        printf(" Lost %s: %s\n", path.c_str(), run.reason);
        return 1;
    }
}

static std::string usagetext() {
    return textf("Usage: avxstart [R passes] [T threads] [M minutes] [D seed]\n"
             "\n"
             "Starts kestrel, the AVX build of the CPU benchmark, from the directory of this\n"
             "program, where the processor reports AVX, with R, T, M and D read by kestrel's\n"
             "rules:\n"
             "\n%s\n"
             "Without AVX it records in TarnelLog.txt that kestrel cannot run, and waits\n"
             "for Enter.\n"
             "\n"
             "Exit status: kestrel's own; 1 when kestrel cannot be found or started, or the\n"
             "log cannot be opened; 3 this machine lacks what the program measures (no AVX:\n"
             "the record says so).\n",
             optionusage(tarneloptiontable(tarnelrules::vector), tarneloptioncount).c_str());
}

int main(int argc, char** argv) {
    programstart();
    if (answerhelp(argc, argv, usagetext().c_str(), "avxstart, built by " BUILDCOMPILER " for " BUILDTARGET)) return 0;
    const hostrecord host = identify();
    avxoptions o = computeavxoptions(argc, argv, host.cpu.cpucount);
    return host.cpu.hasavx ? startkestrel(o) : cannotrunrecord(host, title, o.threads, "AVX instructions", nullptr);
}
