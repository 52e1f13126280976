// The machine's state beside each report of a run: the clock measured under
// load, the hottest processor temperature, the share of the report's time
// a hypervisor took (steal), the share of their time the run's workers ran,
// the system's processor pressure, the cgroup quota with the time it held
// the run back, and the processors' power from their energy counters. A run
// keeps a track of its readings, and its end says the first, lowest and
// highest clock, the hottest reading, the highest steal, the reports that got
// too little processor time, the power and MFLOPS per watt, and whether the
// clock fell, with the MFLOPS, far enough and long enough to call it throttled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cpushare.h"
#include "powermeter.h"
#include "sensors.h"

struct machinereading {
    double clockmhz;  // 0: not measured
    int clockthreads;
    bool clockonhost;  // measured on the host thread of a device's run
    // The clock sampled within the report, where the program samples it.
    int withincount;
    double withinlowest, withinhighest;
    bool hastemperature;
    temperaturereading temperature;  // the hottest sensor's
    int lostsensors;      // sensors read before that this reading could not read
    char lostlabel[160];  // the one of them hottest when last read
    powerfigures power;  // since the last reading
    bool hassteal;
    double stealpercent;
    bool hasshare;  // the workers' processor time, where the caller counts workers
    double sharepercent;
    bool haspressure;
    double pressurepercent;
    bool hasquota;
    double quotaprocessors;
    bool hasthrottled;
    double throttledpercent;
    // Machine checks since the last reading: memory errors corrected and
    // uncorrected, machine-check exceptions; written where any came.
    uint64_t newcorrected, newuncorrected, newexceptions;
};

// What the last reading left for the next: the counters the shares are
// differences of.
struct sharecounters {
    double wall;  // seconds on the perfcounter() clock
    bool hascpu, haspressure, hasthrottled;
    double cpuseconds;
    uint64_t pressure, throttled;  // microseconds
};

// A report's power and MFLOPS, for the summary's median and MFLOPS per watt.
struct reportpower {
    int report;
    double watts, mflops;
};

struct machinetrack {
    int64_t started;  // perfcounter() at the start: the reports' minutes count from here
    processortimes last;
    bool haslast;
    sharecounters lastshare;
    machinechecks lastchecks;
    bool hasquota;
    cpuquota quota;
    bool saidnotemperature;
    energymeter energy;
    bool saidnoenergy;
    // Whether the reports' MFLOPS are the processors' own work, whose MFLOPS
    // per watt the summary gives (a GPU's are not).
    bool workonprocessors = true;
    std::vector<reportpower> powers;  // the reports whose lines measured it
    std::vector<temperaturereading> seen;  // every sensor read, as last read
    int readings;  // recorded with a measured clock
    double firstclock, lowestclock, highestclock;
    int firstreport, lowestreport, highestreport;
    bool anytemperature;
    double hottest;
    char hottestlabel[200];  // with its margin
    int hottestreport;
    int firstlostreport, firstlost;  // the first reading that lost sensors, and how many
    char firstlostlabel[160];
    bool anysteal;
    double higheststeal;
    int stealreport;
    uint64_t corrected, uncorrected, exceptions;  // during the run
    int firstcheckreport;
    int sharereadings, lowshares, firstlowreport, lowestsharereport;
    double lowestshare, highestpressure;
    bool anypressure, lowquota;
    // Throttling: the first baselinereports clocks and MFLOPS are the run's
    // own; a report below them, and the one after it, is throttled.
    int baselined;
    double baseclock[2], basemflops[2];
    double basewithin;  // the widest spread of the clock within those reports
    bool pending;    // the report before was below them: the drop's first report, if it holds
    bool throttled;  // the drop held: the throttle figures are its first report's
    int throttlereport;
    double throttleminutes, throttleclock, throttlemflops;
};

// The reports whose clocks and MFLOPS are the run's own measure, before any
// can be throttled: the higher clock counts, their difference is the clock's
// spread on this machine.
constexpr int baselinereports = 2;
// A report is throttled where its clock is below the first reports' by more
// than this share and more than their spread (between them, and within
// each where sampled), its MFLOPS (where known) fell
// by at least half as much, and the next report's did the same: one slow
// report, or a clock that moved without the MFLOPS, is the machine's noise.
constexpr double throttleshare = 0.05;

// Starts a track; the first reading's steal and every report's minutes
// count from here.
void startmachinetrack(machinetrack* t);

// The hottest of the sensors read now, and those read before that are not
// read now; now becomes what the track has seen.
void takesensors(machinetrack* t, const std::vector<temperaturereading>& now, machinereading* r);

// ", 3.0 below its limit 100.0" (or "above"): a reading's margin to its limit.
void margintext(double celsius, double limit, char* text, size_t size);
// "k10temp Tctl, 3.0 below its limit 100.0": the sensor and its margin;
// escaped, the label as a state line writes it (stateline.h).
void temperaturetext(const temperaturereading& r, char* text, size_t size, bool escaped = false);
// The label with a backslash before each character the state line escapes.
void escapedlabel(const char* label, char* text, size_t size);

// The share of the processor time from before to after that went to steal;
// false where no time passed or the counters went back.
bool stealshare(const processortimes& before, const processortimes& after, double* percent);

// A report whose workers ran less than this share of their time got too
// little processor time, and the summary names it.
constexpr double lowshare = 0.90;

// The temperature now, and the steal, pressure and throttled shares since the
// last reading (or the start); workers (0: not counted, as where the threads
// that work are not the run's) the threads whose processor time is shared.
machinereading readmachine(machinetrack* t, double clockmhz, int clockthreads, int workers);

// The clock sampled count times within a report, lowest to highest MHz.
void withinreport(int count, double lowest, double highest, machinereading* r);

// The machine checks that came from before to after (a counter that went
// back, as a driver reloaded, counts from 0).
void newmachinechecks(const machinechecks& before, const machinechecks& after, machinereading* r);

// The shares from before to after over workers threads, the run's figures
// read as they were; the quota's processors where there is one.
void shareitems(const sharecounters& before, const sharecounters& after, int workers, const cpuquota* quota,
                machinereading* r);

// "clock 3012 MHz on 8 threads, hottest 64.5 C (k10temp Tctl), steal 0.4%":
// the temperature said missing ("no temperature readable") only once per
// track, the steal left out where the system does not count it.
void machinefigures(machinetrack* t, const machinereading& r, char* text, size_t size);

// Adds a reading of report (counted from 1) at minutes into the run, whose
// MFLOPS were mflops (0: not known).
void recordmachine(machinetrack* t, const machinereading& r, int report, double minutes, double mflops);

// The end of a run's track: " Clock under load: ...", the hottest reading
// and highest steal, " Processor time under 90%: ..." where reports got too
// little, and " Throttled: ..." where it was; empty when no reading was
// recorded.
void machinesummary(const machinetrack& t, char* text, size_t size);

// The line after a report, on the console and then in the log, flushed by
// the caller: "  State after report 3 at 0.8 minutes: " and the figures.
double writereportstate(FILE* log, machinetrack* t, const machinereading& r, int report, double mflops);
// The line after a table: "  State after the table: " and the figures.
void writetablestate(FILE* log, machinetrack* t, const machinereading& r);
// The same lines as text, line end included, for a writer that sends them
// on itself.
double reportstateline(machinetrack* t, const machinereading& r, int report, double mflops, char* text, size_t size);
void tablestateline(machinetrack* t, const machinereading& r, char* text, size_t size);
// " Power: 212.4 W median of 12 reports (...)" (format: loglines::summarypower
// or summarydevicepower), with the median MFLOPS per watt where perwatt;
// empty where powers is.
std::string powersummaryline(const std::vector<reportpower>& powers, const char* format, bool perwatt);

// "  MFLOPS per watt: ..." of the table's fastest row, where its power was
// measured.
void writerowperwatt(FILE* log, const fastestrow& f);
// The summary, on the console and then in the log, where there is one.
void writemachinesummary(FILE* log, const machinetrack& t);
