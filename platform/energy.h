// The processors' energy as the system counts it: the powercap package
// zones (Intel RAPL, which AMD's processors have too), else AMD's
// amd_energy sockets, else the ACPI power meters of servers that expose
// one. Linux reads them from sysfs; Windows offers none without a
// vendor's driver.
#pragma once

#include <cstdint>
#include <vector>

struct energycounter {
    char label[32];  // "package 0", "socket 1", "meter 0": made here, never the driver's text
    bool meter;      // a power meter: value is its average in microwatts now
    uint64_t value;  // else microjoules since the counter's start
    uint64_t range;  // the microjoules at which the counter starts again from 0; 0: not known
};

// Why no counter could be read.
enum class energyunreadable {
    none,      // counters were read
    rootonly,  // a counter the system shows only to root (Linux 5.10 on)
    nocounter, // no counter this program can read
    nosystem,  // the system offers programs none (Windows)
};

struct energysample {
    std::vector<energycounter> counters;
    energyunreadable why;  // where counters is empty
};

energysample readenergy();

// Pieces the reader is made of, for the tests.
// The microjoules from before to after of a counter that starts again from
// 0 at range; false where it went back and its range is not known (or it
// went back by more than its range).
bool energyincrease(uint64_t before, uint64_t after, uint64_t range, uint64_t* microjoules);
// A sysfs figure: a plain unsigned integer, its line end allowed.
bool parsecounter(const char* text, uint64_t* value);
