// A test build of a benchmark with a fault injected into its passes, so that
// tests can prove the checks catch it: faulty-program FAULT [options...],
// FAULT one of "unchanged", "skipped", "toofew", or "arithmetic": the
// kernels run in whatever floating-point environment their threads start with.
#include <vector>

#include "faultbuild.h"
#include "runcontrol.h"

int benchmarkmain(int argc, char** argv);

int main(int argc, char** argv) {
    programstart();
    if (argc > 1) injectedfault = faultnamed(argv[1]);
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    return benchmarkmain(int(args.size()) - 1, args.data());
}
