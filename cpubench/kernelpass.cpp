#include "kconst.h"
#include "kernels.h"

int kernelpass(int testnum, int n, float* x) {
    const float* k = kconst;
    switch (testnum) {
    case 0:
        mpcalc2(n, k[1], k[0], x);
        return 2;
    case 1:
        mpcalc8(n, k[1], k[2], k[3], k[4], k[5], k[6], x);
        return 8;
    default:
        mpcalc32(n, k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], k[13],
                 k[14], k[15], k[16], k[17], k[18], k[19], k[20], k[21], k[22], x);
        return 32;
    }
}
