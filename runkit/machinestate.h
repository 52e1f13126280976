// The machine's state beside each report of a run: the clock measured under
// load, the hottest processor temperature and the share of the report's time
// a hypervisor took (steal). A run keeps a track of its readings, and its
// end says the first, lowest and highest clock, the hottest reading, the
// highest steal and whether the clock fell far enough to call it throttled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sensors.h"

struct machinereading {
    double clockmhz;  // 0: not measured
    int clockthreads;
    bool hastemperature;
    temperaturereading temperature;
    bool hassteal;
    double stealpercent;
};

struct machinetrack {
    int64_t started;  // perfcounter() at the start: the reports' minutes count from here
    processortimes last;
    bool haslast;
    bool saidnotemperature;
    int readings;  // recorded with a measured clock
    double firstclock, lowestclock, highestclock;
    int firstreport, lowestreport, highestreport;
    bool anytemperature;
    double hottest;
    char hottestlabel[128];
    int hottestreport;
    bool anysteal;
    double higheststeal;
    int stealreport;
    bool throttled;  // the first report whose clock fell below the limit
    int throttlereport;
    double throttleminutes, throttleclock;
};

// A run's clock is throttled where a report's clock is more than this far
// below the first report's.
constexpr double throttleshare = 0.05;

// Starts a track; the first reading's steal and every report's minutes
// count from here.
void startmachinetrack(machinetrack* t);

// The share of the processor time from before to after that went to steal;
// false where no time passed or the counters went back.
bool stealshare(const processortimes& before, const processortimes& after, double* percent);

// The temperature now and the steal since the last reading (or the start).
machinereading readmachine(machinetrack* t, double clockmhz, int clockthreads);

// "clock 3012 MHz on 8 threads, hottest 64.5 C (k10temp Tctl), steal 0.4%":
// the temperature said missing ("no temperature readable") only once per
// track, the steal left out where the system does not count it.
void machinefigures(machinetrack* t, const machinereading& r, char* text, size_t size);

// Adds a reading of report (counted from 1) at minutes into the run.
void recordmachine(machinetrack* t, const machinereading& r, int report, double minutes);

// The end of a run's track: " Clock under load: ...", the hottest reading
// and highest steal, and " Throttled: ..." where it was; empty when no
// reading was recorded.
void machinesummary(const machinetrack& t, char* text, size_t size);

// The line after a report, on the console and then in the log, flushed by
// the caller: "  State after report 3 at 0.8 minutes: " and the figures.
double writereportstate(FILE* log, machinetrack* t, const machinereading& r, int report);
// The line after a table: "  State after the table: " and the figures.
void writetablestate(FILE* log, machinetrack* t, const machinereading& r);
// The summary, on the console and then in the log, where there is one.
void writemachinesummary(FILE* log, const machinetrack& t);
