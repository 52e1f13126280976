#include "kconst.h"

const float kconst[kconstcount] = {
    0.99995f,                 // mpcalc2 multiplier
    0.00002f,  0.99998f,      // term 1 (+)
    0.000011f, 1.000011f,     // term 2 (-)
    0.000012f, 0.999992f,     // term 3 (+)
    0.000013f, 1.000013f,     // term 4 (-)
    0.000014f, 0.999994f,     // term 5 (+)
    0.000015f, 1.000015f,     // term 6 (-)
    0.000016f, 0.999996f,     // term 7 (+)
    0.000017f, 1.000017f,     // term 8 (-)
    0.000018f, 1.000018f,     // term 9 (+)
    0.000019f, 1.000019f,     // term 10 (-)
    0.000021f, 1.000021f,     // term 11 (+)
};
