// What the system says about the processors' state during a run: the
// processor temperatures it exposes, with their limits, the processor time
// a hypervisor took and the machine checks.
// sensors_linux.cpp reads them from sysfs and /proc/stat; on Windows, which
// offers neither without a vendor's driver, there are none.
#pragma once

#include <cstdint>
#include <vector>

struct temperaturereading {
    double celsius;
    // The chip and sensor: "k10temp Tctl", "coretemp Package id 0",
    // "x86_pkg_temp"; a chip whose name another chip shares is named by its
    // socket ("socket 1 k10temp Tctl") or its place ("k10temp 2 Tctl").
    char label[160];
    bool haslimit;
    double limit;  // the lower of the sensor's temp*_max and temp*_crit (a zone's critical trip)
};

// Every processor sensor readable now: the hwmon chips that measure
// processors (k10temp, coretemp, zenpower, ...), else the processor thermal
// zones (x86_pkg_temp, acpitz, ...). Empty when none can be read.
std::vector<temperaturereading> readtemperatures();

// Processor time of all processors, in the system's ticks: all of it, and
// what the hypervisor gave other guests (steal). false where the system
// does not count it.
struct processortimes {
    uint64_t total;
    uint64_t steal;
};
bool readprocessortimes(processortimes* t);

// The machine's error counts since boot, where the system shows them: the
// memory controllers' corrected and uncorrected errors (Linux EDAC,
// /sys/devices/system/edac/mc/mc*/ce_count, ue_count) and the machine-check
// exceptions of all processors (/proc/interrupts, "MCE:").
struct machinechecks {
    bool hasmemory;
    uint64_t corrected, uncorrected;
    bool hasexceptions;
    uint64_t exceptions;
};
void readmachinechecks(machinechecks* m);

// Pieces the readers are made of, for the tests.
// The sum of the "MCE:" line's per-processor counts in /proc/interrupts;
// false where there is no such line.
bool parsemcecount(const char* interrupts, uint64_t* count);
// The first line of /proc/stat: "cpu  user nice system idle iowait irq
// softirq steal ...". false when it has no steal column.
bool parseprocessortimes(const char* text, processortimes* t);
// A temperature file's millidegrees as degrees; false for anything but a
// plain integer within -100 .. 250 degrees.
bool parsemillidegrees(const char* text, double* celsius);
// The name of a processor chip that count chips share (1 for a name of its
// own), place its place among them in device order, on a machine of sockets
// processor packages: the chips shared out evenly over two or more sockets
// are named by theirs ("socket 1 k10temp", "socket 0 k10temp 2" for the
// second of a socket's chips), others by their place ("k10temp 2").
void chipname(const char* name, int place, int count, int sockets, char* out, unsigned size);
// Whether a hwmon chip or a thermal zone of this name measures processors.
bool processorchip(const char* name);
bool processorzone(const char* type);
