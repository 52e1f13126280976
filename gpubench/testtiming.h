// Timing a test on the device, and its MFLOPS, as both GPU modes do.
#pragma once

#include "gpustate.h"

// Seconds of one timed call of runtest.
double timedruntest(gpustaterecord& gpustate);

// MFLOPS in the build's host arithmetic; 0 when no time was measured.
double gpumflops(int opsword, int words, double passes, double secs);
