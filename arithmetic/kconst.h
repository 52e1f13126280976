// The 23 kernel constants shared by every benchmark of the suite. Index 0 is
// the multiplier of mpcalc2; for term k = 1..11, index 2k-1 holds its addend
// and index 2k its multiplier.
#pragma once

constexpr int kconstcount = 23;
extern const float kconst[kconstcount];
