// What the charts draw, for the plot and the results page alike: a series
// per column (per column and test for a GPU table) with its points against
// words for each operation count, and a series per reliability run against
// minutes, with the clock and temperature beside its MFLOPS. Each series
// keeps one colour everywhere.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "columns.h"

constexpr int chartops[3] = {2, 8, 32};

struct chartseries {
    std::string title;
    std::string colour;  // "#rrggbb"
    // By words, per operation count; or, for a reliability run, by minutes:
    // MFLOPS of the passed reports in [0], clock (MHz) in [1] and the hottest
    // temperature (C) in [2], where the log has them.
    std::vector<std::pair<double, double>> points[3];
};

struct chartdata {
    std::vector<chartseries> bywords;
    std::vector<chartseries> byminutes;
};

chartdata chartsof(const std::vector<programtable>& tables);
