/*
 * Times one runtest call and converts operations per word, words, passes and seconds into a rate.
 */
#include "testtiming.h"

#include "dispatcher.h"
#include "timer.h"

double timedruntest(gpustaterecord& gpustate) {
    interval t;
    timerbegin(&t);
    runtest(gpustate);
    timerend(&t);
    return t.secs;
}

double gpumflops(int opsword, int words, double passes, double secs) {
    if (!(secs > 0)) return 0;
    typedef gpubuild::hostreal real;
    // Converted before multiplying, since 32 * 100000 * 2500 is 8000000000, beyond a 32-bit int;
    // over 2 seconds that gives 4000.
    real r = real(opsword) * real(words);
    r = r * real(passes);
    r = r / real(1000000);
    return double(r / real(secs));
}
