// The limit each row is measured against: the throughput of this build's
// kernel form on the run's workers all at once, in the 32-operation formula's
// mix of additions, subtractions and multiplications, on independent vectors
// held in the registers (no memory). Measured after the table, outside every
// timed row, in about a tenth of a second.
#pragma once

struct limitmeasure {
    double mflops;     // 0 when not measured
    double seconds;    // the interval the workers ran together
    int threadindex;   // the worker that could not be created, where error
    int error;         // its error number; 0 when every worker started
    // The share of the interval the workers ran (their processor time over
    // the interval times their number), where the system counts it: below
    // what a measurement needs on a loaded machine.
    bool hasshare;
    double share;
};

// nthreads workers (0: the main thread alone) for about seconds.
limitmeasure measurelimit(int nthreads, double seconds);

// The machine's peak in the vector builds: the same workers running the
// form's independent chains of multiply-adds and additions (the fused
// builds) or of multiplications and additions (kernels.h, peaksteps).
limitmeasure measurepeak(int nthreads, double seconds);
