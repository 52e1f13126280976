// The power the processors drew between two readings of the system's energy
// counters (platform/energy.h), each counter's wraps counted as it goes: a
// meter is read at every state line and, by the table's programs, around
// each row, so a counter is never left long enough to wrap twice unseen.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "energy.h"

struct zonepower {
    char label[32];
    double watts;
};

struct powerfigures {
    bool has;
    double watts;  // the sum of the zones'
    std::vector<zonepower> zones;
    energyunreadable why;  // where none
};

struct energymeter {
    energysample last;
    double lastwall;              // seconds on the perfcounter() clock
    std::vector<double> joules;   // each counter of last's, since the mark
    double markwall;
    bool broken;                  // a counter went back or the counters changed since the mark
};

void startenergymeter(energymeter* m);
// Reads the counters now and adds what each gained since the last reading.
void takeenergy(energymeter* m);
// The joules all counters gained since the mark, and the mark's seconds;
// false where the counters could not be followed.
bool energysincemark(const energymeter& m, double* joules, double* seconds);
// The power since the mark, counter by counter; the mark moves to now.
powerfigures powersincemark(energymeter* m);

// A row's power, the counters read just before and just after its timed
// interval: startrowenergy's mark, and rowwatts' watts since it (0 where the
// counters could not be followed).
struct rowenergymark {
    bool measured;
    double joules, seconds;
};
rowenergymark startrowenergy(energymeter* m);
double rowwatts(energymeter* m, const rowenergymark& start);

// A table's fastest row that passed its check, with its power (0: not measured).
struct fastestrow {
    double mflops, watts;
};
void keepfastest(fastestrow* f, double mflops, bool passed, double watts);

// "power 212.4 W (package 0 118.0 W, package 1 94.4 W)" or "energy not
// readable: root only since Linux 5.10": the state line's item.
std::string poweritemtext(const powerfigures& p);
