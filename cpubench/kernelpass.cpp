/*
 * Converts kconst to the build's word, picks the test's constants and runs the linked kernel on
 * them.
 */
#include "formulas.h"
#include "kconst.h"
#include "kernels.h"
#include "kernelword.h"

int kernelpasses(int testnum, int passes, int n, kernelword* x) {
    // Sized for the 32-operation formula, which takes 22 constants.
    kernelword k[kconstcount], c[22] = {};
    for (int i = 0; i < kconstcount; i++) k[i] = kconst[i];  // widened exactly in double precision
    gatherconstants(testnum, k, c);
    mpcalcpasses(testnum, passes, n, c, x);
    return formulatable[testnum].ops;
}

int kernelpass(int testnum, int n, kernelword* x) { return kernelpasses(testnum, 1, n, x); }
