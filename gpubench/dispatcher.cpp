#include "dispatcher.h"

#include <cstdio>
#include <cstdlib>

#include "gpudevice.h"
#include "gpustate.h"
#include "runcontrol.h"
#include "runending.h"


void cudasafecall(int code, const char* file, int line) {
    if (code == 0) return;
    char message[400];
    snprintf(message, sizeof message, "cudaSafeCall() Runtime API error in file <%s>, line %i : %s.\n", file, line,
             gpuerrortext(code));
    deviceerror(message);
}

void cutilcheckmsg(const char* message, const char* file, int line) {
    int code = gpulasterror();
    if (code == 0) return;
    char text[400];
    snprintf(text, sizeof text, "cutilCheckMsg() CUTIL CUDA error: %s in file <%s>, line %i : %s.\n", message, file,
             line, gpuerrortext(code));
    deviceerror(text);
}

// Each use of CHECKS is a call site of its own, so the line in a message
// tells which test failed.
#define CHECKS()                                                   \
    do {                                                           \
        cudasafecall(gpusynchronize(), __FILE_NAME__, __LINE__);   \
        cutilcheckmsg("Kernel execution failed", __FILE_NAME__, __LINE__); \
    } while (0)

static void launch(gpukernel kernel, int sharedbytes, int rep) {
    const gpuword* k = gpustate.kconst;
    // The 2-operation kernels take a = kconst 1 and b = kconst 0; the others
    // take kconst 1 onwards in order.
    const gpuword two[2] = {k[1], k[0]};
    const bool twoops = kernel == kcalc2 || kernel == kcalc2r || kernel == ksharecalc2;
    gpulaunch(kernel, gpustate.blocks, gpustate.threads, sharedbytes, gpustate.words, rep, twoops ? two : k + 1,
              gpustate.devbuf);
}

void runtest() {
    const int t = gpustate.testid;
    if (t <= 2) {
        static const gpukernel bygroup[3] = {kcalc2, kcalc8, kcalc32};
        static const int ops[3] = {2, 8, 32};
        const gpukernel kernel = bygroup[gpustate.opsgroup];
        for (int p = 1; p <= gpustate.passes; p++) {
            if (t == 0) cudasafecall(gpucopyin(gpustate.devbuf, gpustate.hostbuf, gpustate.bufbytes), __FILE_NAME__, __LINE__);
            launch(kernel, 0, 0);
            gpustate.opsword = ops[gpustate.opsgroup];
            CHECKS();
            if (t <= 1) cudasafecall(gpucopyout(gpustate.hostbuf, gpustate.devbuf, gpustate.bufbytes), __FILE_NAME__, __LINE__);
        }
        return;
    }
    const int rep = gpustate.passes, shared = gpustate.sharedbytes;
    switch (t) {
    case 3:
        launch(kcalc2r, 0, rep);
        gpustate.opsword = 2;
        CHECKS();
        break;
    case 4:
        launch(ksharecalc2, shared, rep);
        gpustate.opsword = 2;
        CHECKS();
        break;
    case 5:
        launch(kcalc8r, 0, rep);
        gpustate.opsword = 8;
        CHECKS();
        break;
    case 6:
        launch(ksharecalc3, shared, rep);
        gpustate.opsword = 8;
        CHECKS();
        break;
    case 7:
        launch(kcalc32r, 0, rep);
        gpustate.opsword = 32;
        CHECKS();
        break;
    default:
        launch(ksharecalc, shared, rep);
        gpustate.opsword = 32;
        CHECKS();
        break;
    }
}
