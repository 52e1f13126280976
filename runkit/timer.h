// One process-wide interval timer: timerbegin, the work, timerend; the
// results stay readable until the next timerend. Main thread only.
#pragma once

#include <cstdint>

extern int64_t timerstart;   // counter reading of the last timerbegin
extern double elapsedsecs;   // seconds from the last timerbegin to the last timerend
extern int32_t elapsedms;    // elapsedsecs x 1000, truncated

void timerbegin();
void timerend();
