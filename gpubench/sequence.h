// The standard test sequence, and what both modes share: the arrays of one
// size, fill and send, the memory probe and the end of the run.
#pragma once

void setuparrays();

// Ends the run when a resource cannot be had (an array, a host thread of the
// device): the message on the console and in the log, what the checks
// collected, the key wait, status 1.
[[noreturn]] void resourcefailure(const char* message);
// Ends the run on a timed interval the clock cannot have measured, as
// resourcefailure does.
[[noreturn]] void clockfault(double secs);
void releasearrays();
void fillandsend();
void memprobe();

// Copies the device array back to the host array (untimed).
void fetcharray();

void standardsequence();

// Information lines, memory line, error summary, the stop line after a
// signal, key wait; returns the exit status: 3 when there was no device, 2
// when a row or report found wrong words, 128 + the signal after a stop by a
// signal, 1 when the log could not be written, else 0.
int endofrun();

// The error summary the checks collected: the no-calculation line and the
// lists of unexpected words and of wrong first words.
void writechecks();

// Seconds of one timed call of runtest.
double timedruntest();

// MFLOPS in the build's host arithmetic; 0 when no time was measured.
double gpumflops(int opsword, int words, double passes, double secs);
