// The CPU benchmark's run driver: options R, T and M, the log
// "TarnelLog.txt", the nine-row table or the reliability test, and the end
// of run. Returns the exit status: 0, 1 (an array or a thread could not be
// had, the clock failed, the log could not be written), 2 (a row failed its
// check), 3 (the wide builds: this processor cannot run them) or 128 + the
// signal that stopped the run.
#pragma once

#include <cstddef>

#include "seedoption.h"
#include "tarnelbuild.h"

int tarnelmain(int argc, char** argv);

// The option rules alone, for the values decided before hostinfo: what the
// driver starts the run with.
struct tarneloptions {
    int passes;
    int rvalue;  // last R value read; 0 stands for no R
    int nthreads;
    int tvalue;  // last T value read; the build's unset value stands for no T
    int minutes;
    // Values typed beyond the int range (nullptr for none), for the notes
    // that name them with the value used.
    const char* rangedpasses;
    const char* rangedthreads;
    const char* rangedminutes;
    seedrequest seed;        // D: varied words, or the replay of a verdict's words
    const char* seedtyped;   // D's value as typed, nullptr for none
};
tarneloptions readtarneloptions(int argc, char** argv);
// Applies the defaults that need the processor count.
void applyprocessordefaults(tarneloptions* o, int cpucount);
// The known answer in this build's arithmetic form and word: single
// precision, fused or not, the x87 registers in tarnel-i87, or fused double
// precision.
tarnel::word rowanswer(int testnum, long long passes, tarnel::word start);

// The notes on values beyond the int range, with the values used.
void rangenotes(const tarneloptions& o, char* notes, size_t size);
