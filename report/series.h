// What the charts draw, for the plot and the results page alike: a series
// per column (per column and test for a GPU table) with its points against
// words for each operation count, and a series per reliability run against
// minutes, with the clock, the temperature and the power beside its MFLOPS. Each series
// keeps one colour everywhere, and its title starts with a letter no other
// series of the chart has: its column's, the letters running on from one
// program's table to the next, and a number after it where a column has
// several series (a GPU table's tests, a column's reliability runs: "A1", "A2").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "columns.h"

constexpr int chartops[3] = {2, 8, 32};
// A reliability run's quantities against minutes: MFLOPS, clock, temperature, power.
constexpr int minutequantities = 4;

struct chartseries {
    std::string title;
    std::string colour;  // "#rrggbb"
    // By words, per operation count; or, for a reliability run, by minutes:
    // MFLOPS of the passed reports in [0], clock (MHz) in [1], the hottest
    // temperature (C) in [2] and the processors' power (W) in [3], where
    // the log has them.
    std::vector<std::pair<double, double>> points[minutequantities];
    // A reliability run's reports to mark, of the same quantities: those of its
    // throttled drop (the report its Throttled line names and those after it
    // whose clock stayed below the first reports' by more than 5 %), and
    // those whose workers ran under 90 % of their time.
    std::vector<std::pair<double, double>> throttled[minutequantities], lowshare[minutequantities];
};

struct chartdata {
    std::vector<chartseries> bywords;
    std::vector<chartseries> byminutes;
    bool anythrottled = false, anylowshare = false;
};

chartdata chartsof(const std::vector<programtable>& tables);
