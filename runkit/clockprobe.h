// The effective clock of a processor under load, measured: a chain of
// dependent integer additions, each of which waits for the one before, runs
// at one addition per cycle on every x86 processor, so the additions a
// thread completes per second are its cycles per second. Unlike the
// time-stamp counter, which runs at a fixed rate, the chain slows with the
// processor when it throttles, and in a virtual machine it measures the
// processor the guest is given.
#pragma once

#include <cstdint>

// Additions of one timed window: about a third of a millisecond at 3 GHz.
constexpr int64_t clockchainadds = int64_t(1) << 20;
// Windows per thread; the fastest counts, so that a window the system
// interrupted (another thread, an interrupt) does not lower the figure.
constexpr int clockwindows = 12;

// n dependent additions on the calling thread.
void dependentadditions(int64_t n);

// MHz of adds additions in ticks of a counter of frequency ticks per second;
// 0 where no time passed.
double chainmhz(int64_t adds, int64_t ticks, int64_t frequency);

// The clock of the calling thread: the fastest of windows windows of
// clockchainadds additions, timed with perfcounter(). 0 where the counter
// did not advance.
double threadclockmhz(int windows);
// The same timed on the system's monotonic clock itself: for a sample taken
// while a timed interval is open, which leaves the interval's counter to be
// read at the interval's two ends alone (as a scripted counter expects).
double sampleclockmhz(int windows);

// The median of the measured values among n (those above 0), reordering
// them; 0 where none was measured.
double medianclock(double* mhz, int n);
