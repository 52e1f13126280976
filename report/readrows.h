// The table rows, the wrong-word lists' entries and the GPU reliability
// reports, each read by its declared format.
#pragma once

#include <string>
#include <string_view>

#include "logmodel.h"

// A line that starts as a row does: a test name in 15 columns.
bool istestname(std::string_view s);

// A table row of a CPU (firstdecimals 6 or 17) or GPU (gpu, 13) run. Returns
// empty when read, else what is wrong.
std::string readrow(std::string_view s, int line, bool gpu, int firstdecimals, rowrecord* row);

// An entry of a list of wrong words, in any of its four forms.
bool listentry(std::string_view s);

// The varied words' heading of a reliability run (CPU or GPU): its seed and
// start values into run. Returns empty when read, else what is wrong.
std::string readvariedheading(std::string_view s, runrecord* run);

// A GPU reliability report. Returns empty when read, else what is wrong.
std::string readreport(std::string_view s, int line, reliabilityreport* r);

// Empty where the printed MFLOPS lies in what the row's other figures give
// (the seconds printed with `decimals` decimals), else why not.
std::string mflopsmismatch(long long ops, long long words, long long passes, double seconds, int decimals, long long mflops);
