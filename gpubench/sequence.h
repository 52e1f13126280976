// The standard test sequence, and what both modes share: the arrays of one
// size, fill and send, the memory probe and the end of the run.
#pragma once

#include "gpustate.h"

void setuparrays(gpustaterecord& gpustate);

void releasearrays(gpustaterecord& gpustate);
void fillandsend(gpustaterecord& gpustate);
void memprobe(gpustaterecord& gpustate, gpurunrecord& gpurun);

// Copies the device array back to the host array (untimed).
void fetcharray(gpustaterecord& gpustate);

void standardsequence(gpustaterecord& gpustate, gpurunrecord& gpurun);



// Seconds of one timed call of runtest.
double timedruntest(gpustaterecord& gpustate);

// MFLOPS in the build's host arithmetic; 0 when no time was measured.
double gpumflops(int opsword, int words, double passes, double secs);
