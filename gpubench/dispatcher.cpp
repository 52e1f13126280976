/*
 * Carries out the current test on one device. runtest picks the kernel from testid and opsgroup,
 * launch gathers the formula's constants and starts it, and CHECKS then synchronizes with the
 * device and looks for an error. A code other than 0 becomes a message with its call site and goes
 * to deviceerror. The arrays, blocks and passes in the state must be set before runtest is called.
 */
#include "dispatcher.h"

#include <cstdio>
#include <cstdlib>

#include "formulas.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "loglines.h"
#include "runcontrol.h"
#include "runending.h"


void cudasafecall(gpudevice* device, int code, const char* file, int line) {
    if (code == 0) return;
    char message[400];
    snprintf(message, sizeof message, loglines::cudasafecallerror, file, line, gpuerrortext(device, code));
    deviceerror(message);
}

// Asks the device for its last error instead of taking a code, so it can report a failure that no
// checked call returned.
void cutilcheckmsg(gpudevice* device, const char* message, const char* file, int line) {
    int code = gpulasterror(device);
    if (code == 0) return;
    char text[400];
    snprintf(text, sizeof text, loglines::cutilcheckerror, message, file, line, gpuerrortext(device, code));
    deviceerror(text);
}

// Each use of CHECKS is a call site of its own, so the line in a message
// tells which test failed.
#define CHECKS()                                                   \
    do {                                                           \
        cudasafecall(gpustate.device, gpusynchronize(gpustate.device), __FILE_NAME__, __LINE__);   \
        cutilcheckmsg(gpustate.device, "Kernel execution failed", __FILE_NAME__, __LINE__); \
    } while (0)

// Each kernel family holds the three formulas in order: calc2, calc8, calc32, ...
static int formulaof(gpukernel kernel) { return int(kernel) % 3; }

static void launch(gpustaterecord& gpustate, gpukernel kernel, int sharedbytes, int rep) {
    gpuword c[22] = {};
    gatherconstants(formulaof(kernel), gpustate.kconst, c);
    // The launch's own record of where its blocks ran.
    gpuword* where = nullptr;
    // wherebuf is typed as gpuword but holds 32-bit numbers, so the offset is counted in int32_t;
    // in double precision it would otherwise be twice as far. Records are reused in turn: with
    // wherecalls 4 and 100 blocks, launch 5 writes record 1, which starts at number 100.
    if (gpustate.wherebuf)
        where = reinterpret_cast<gpuword*>(reinterpret_cast<int32_t*>(gpustate.wherebuf) +
                                           size_t(gpustate.wherecall % gpustate.wherecalls) * size_t(gpustate.blocks));
    gpulaunch(gpustate.device, kernel, gpustate.blocks, gpustate.threads, sharedbytes, gpustate.words, rep, c, gpustate.devbuf,
              where);
    // Callers take the operations per word from here for the MFLOPS and the known answer, so it is
    // valid only after a launch.
    gpustate.opsword = formulatable[formulaof(kernel)].ops;
}

void runtest(gpustaterecord& gpustate) {
    const int t = gpustate.testid;
    if (t <= 2) {
        // opsgroup 0, 1 or 2 selects calc2, calc8 or calc32, which follow one another in the
        // enumeration.
        const gpukernel kernel = gpukernel(kcalc2 + gpustate.opsgroup);
        for (int p = 1; p <= gpustate.passes; p++) {
            // Test 0 copies the words in and out on each pass, test 1 just out, and test 2 not at
            // all. With 10 passes that makes 20, 10 and 0 copies around 10 launches.
            if (t == 0)
                cudasafecall(gpustate.device, gpucopyin(gpustate.device, gpustate.devbuf, gpustate.hostbuf, gpustate.bufbytes),
                             __FILE_NAME__, __LINE__);
            launch(gpustate, kernel, 0, 0);
            CHECKS();
            if (t <= 1)
                cudasafecall(gpustate.device, gpucopyout(gpustate.device, gpustate.hostbuf, gpustate.devbuf, gpustate.bufbytes),
                             __FILE_NAME__, __LINE__);
        }
        return;
    }
    // From test 3 on there is a single launch, and the pass count is handed to the kernel as rep.
    const int rep = gpustate.passes, shared = gpustate.sharedbytes;
    switch (t) {
    case 3:
        launch(gpustate, kcalc2r, 0, rep);
        CHECKS();
        break;
    case 4:
        launch(gpustate, ksharecalc2, shared, rep);
        CHECKS();
        break;
    case 5:
        launch(gpustate, kcalc8r, 0, rep);
        CHECKS();
        break;
    case 6:
        launch(gpustate, ksharecalc3, shared, rep);
        CHECKS();
        break;
    case 7:
        launch(gpustate, kcalc32r, 0, rep);
        CHECKS();
        break;
    default:
        launch(gpustate, ksharecalc, shared, rep);
        CHECKS();
        break;
    }
}
