// The CPU benchmark's options R, T and M as data: the rules by which
// tarnel-sse and kestrel (the vector builds), tarnel-sse1 and tarnel-i87 read
// them, and by which avxstart computes what it hands to kestrel.
#pragma once

#include "optiontable.h"

constexpr int tarneloptioncount = 3;  // R, T, M in that order
// The table of the vector builds (T 0: the main thread; 99 stands for no
// T) or of the others (T 0 stands for no T).
const optiondef* tarneloptiontable(bool vectorbuild);
