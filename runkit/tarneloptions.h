// The CPU benchmark's options R, T, M and D as data: the rules by which
// tarnel-sse and kestrel (the vector builds), tarnel-sse1 and tarnel-i87 read
// them, and by which avxstart computes what it hands to kestrel.
#pragma once

#include "optiontable.h"

constexpr int tarneloptioncount = 4;  // R, T, M, D in that order

// The rules of T by build: the 4-word vector builds (T 0: the main thread;
// 99 stands for no T; at most 64), the wide vector builds (T 0: the main
// thread; at most 1024, a larger T noted) and the others (T 0 stands for no
// T; at most 64).
enum class tarnelrules { vector, wide, other };
const optiondef* tarneloptiontable(tarnelrules rules);
// The T value read that stands for "T not given".
constexpr int tarnelunsetthreads(tarnelrules rules) {
    return rules == tarnelrules::vector ? 99 : rules == tarnelrules::wide ? INT_MIN : 0;
}
