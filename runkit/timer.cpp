#include "timer.h"

#include "platform.h"

int64_t timerstart = 0;
double elapsedsecs = 0;
int32_t elapsedms = 0;

void timerbegin() { timerstart = perfcounter(); }

void timerend() {
    int64_t now = perfcounter();
    int64_t diff = now - timerstart;
    int64_t freq = perffrequency();  // read anew after the counter
#if defined(__i386__)
    // 32-bit builds: the quotient in x87 extended precision; the stored
    // seconds are rounded to double, the milliseconds come from the
    // unrounded quotient.
    long double q = (long double)diff / (long double)freq;
    elapsedsecs = double(q);
    elapsedms = int32_t(q * 1000.0L);
#else
    double q = double(diff) / double(freq);
    elapsedsecs = q;
    elapsedms = int32_t(q * 1000.0);
#endif
}
