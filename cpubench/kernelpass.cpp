#include "formulas.h"
#include "kconst.h"
#include "kernels.h"

int kernelpasses(int testnum, int passes, int n, float* x) {
    float c[22] = {};
    gatherconstants(testnum, kconst, c);
    mpcalcpasses(testnum, passes, n, c, x);
    return formulatable[testnum].ops;
}

int kernelpass(int testnum, int n, float* x) { return kernelpasses(testnum, 1, n, x); }
