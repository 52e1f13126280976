#include "formulas.h"
#include "kconst.h"
#include "kernels.h"

int kernelpass(int testnum, int n, float* x) {
    float c[22] = {};
    gatherconstants(testnum, kconst, c);
    switch (testnum) {
    case 0: mpcalc2(n, c[0], c[1], x); break;
    case 1: mpcalc8(n, c[0], c[1], c[2], c[3], c[4], c[5], x); break;
    default:
        mpcalc32(n, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14],
                 c[15], c[16], c[17], c[18], c[19], c[20], c[21], x);
        break;
    }
    return formulatable[testnum].ops;
}
