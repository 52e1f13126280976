#include "timer.h"

#include "platform.h"

void timerbegin(interval* t) { t->start = perfcounter(); }

void timerend(interval* t) {
    int64_t now = perfcounter();
    int64_t diff = now - t->start;
    int64_t freq = perffrequency();  // read anew after the counter
#if defined(__i386__)
    // 32-bit builds: the quotient in x87 extended precision; the stored
    // seconds are rounded to double, the milliseconds come from the
    // unrounded quotient.
    long double q = (long double)diff / (long double)freq;
    t->secs = double(q);
    t->ms = int32_t(q * 1000.0L);
#else
    double q = double(diff) / double(freq);
    t->secs = q;
    t->ms = int32_t(q * 1000.0);
#endif
}
