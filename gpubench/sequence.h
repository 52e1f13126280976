// The standard test sequence, and what both modes share: the arrays of one
// size, fill and send, the memory probe and the end of the run.
#pragma once

void setuparrays();

void releasearrays();
void fillandsend();
void memprobe();

// Copies the device array back to the host array (untimed).
void fetcharray();

void standardsequence();



// Seconds of one timed call of runtest.
double timedruntest();

// MFLOPS in the build's host arithmetic; 0 when no time was measured.
double gpumflops(int opsword, int words, double passes, double secs);
