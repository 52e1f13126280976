// The GPU benchmark's own lines: its title, device and threads, the
// reliability test's heading and reports (each report a row of the run),
// and why no device was found.
#pragma once

#include <string>
#include <string_view>

#include "logmodel.h"

// A GPU reliability run's test, as its reports' rows carry it.
struct gpureading {
    std::string test, first;
    long long words = 0, passes = 0;
    int ops = 0;
    double seconds = 0;  // the reports' seconds so far
};

// True where s is one of them, its figures into run; inreports says the
// reports' heading came. problem names a damaged line.
bool readgpuline(std::string_view s, int line, bool inreports, gpureading* g, runrecord* run, std::string* problem);
