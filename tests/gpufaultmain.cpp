// A test build of the GPU benchmark on a faulty simulated device:
// vendrel-sp-sim-faulty FAULT [options...], FAULT one of "unchanged",
// "corrupt", "repeatfewer", or "arithmetic": the kernels run in whatever
// floating-point environment their threads start with.
#include <vector>

#include "faultbuild.h"
#include "runcontrol.h"
#include "simdevice.h"
#include "simfaults.h"
#include "vendrel.h"

int main(int argc, char** argv) {
    programstart();
    if (argc > 1) injectedsimfault = simfaultnamed(argv[1]);
    if (argc > 1) injectedfault = faultnamed(argv[1]);  // "arithmetic" (passfaults.cpp)
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    return vendrelmain(int(args.size()) - 1, args.data());
}
