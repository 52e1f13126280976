// zorbin-report check: every row of the logs against the baseline's median
// for its program, threads, test, words and operations.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "columns.h"
#include "logmodel.h"

using baselinekey = std::tuple<std::string, int, std::string, long long, int>;  // title, threads, test, words, ops

// A run's MFLOPS per watt is set against the baseline's runs of the same
// program, threads and mode (a table's fastest row, a reliability run's median).
using perwattkey = std::tuple<std::string, int, bool>;  // title, threads, reliability

struct baseline {
    std::string name;
    std::map<baselinekey, std::vector<double>> mflops;  // the passed rows' figures
    size_t rows = 0;
    std::map<perwattkey, std::vector<double>> perwatt;  // the runs' MFLOPS per watt, where measured
    std::vector<long long> perwattruns;                 // a JSON's runs taken so far (each run's rows repeat it)
};

void baselinefromlogs(const logcontents& logs, baseline* b);
// A JSON written by --json, read from head (the bytes already taken from
// in) and then in to its end, by the figure rules of the logs; returns
// empty, or why it cannot serve.
std::string baselinefromjson(std::string_view head, FILE* in, baseline* b);

// Lists each row below its baseline by more than the tolerance (a share; a
// negative one means the baseline's spread, at least 5 %), each failed row
// and each run that did not pass (runoutcome.h). Returns true when a row
// was checked and nothing failed: no row below or failed, no run failed,
// not run or, unless acceptpartial, unfinished.
// A node's rows against the baseline, as the check judges them: the rows
// that have a baseline row, those below it and the largest shortfall.
struct baselinestanding {
    int checked = 0, below = 0;
    double worstshortfall = 0;  // a share of the baseline's median
};
using baselinecells = std::map<baselinekey, cellfigures>;  // the baseline's figures per row, made once
baselinecells cellsof(const baseline& b);
void addstanding(const baselinecells& cells, const runrecord& r, double tolerance, baselinestanding* s);

// The same as text, passed set as writecheck returns.
std::string checktext(const baseline& b, const logcontents& logs, double tolerance, size_t logcount, bool acceptpartial, bool* passed);
bool writecheck(FILE* out, const baseline& b, const logcontents& logs, double tolerance, size_t logcount, bool acceptpartial);
