// The interval timer: timerbegin, the work, timerend, all on one interval
// value the caller owns; its results stay readable until its next timerend.
#pragma once

#include <cstdint>

struct interval {
    int64_t start = 0;  // counter reading of the last timerbegin
    double secs = 0;    // seconds from the last timerbegin to the last timerend
    int32_t ms = 0;     // secs x 1000, truncated
};

void timerbegin(interval* t);
void timerend(interval* t);
