// What zorbin-report writes from the runs it read.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "columns.h"
#include "logmodel.h"
#include "runoutcome.h"

// One summary per run.
void writesummaries(FILE* out, const logcontents& logs);
// One record per row with the run's and the machine's fields, then one per
// verdict and one for the run.
void writecsv(FILE* out, const logcontents& logs);
void writejson(FILE* out, const logcontents& logs);

// The same written run by run, as the reader finishes each (run: its number
// among the runs read, from 1): the summary, the CSV's header and records,
// and the JSON, whose rows are written at once and whose verdicts are held
// to its end; its runs' records are written at the end from the runs'
// own fields (those of the run's record: its rows may be let go) and the
// outcome each had when it was read.
void writesummary(FILE* out, const runrecord& r);
void writecsvheader(FILE* out);
void writecsvrun(FILE* out, const runrecord& r, size_t run);
struct jsonwriter {
    FILE* out;
    std::string verdicts;
    std::vector<runoutcome> outcomes;
    std::string buffer;  // a run's rows
    bool firstrow = true, firstverdict = true;
};
void jsonstart(jsonwriter* w);
void jsonrun(jsonwriter* w, const runrecord& r, size_t run);
void jsonfinish(jsonwriter* w, const logcontents& logs);
// A run with what its own record and the comparison need only (its own
// fields and its verdicts), the rest let go.
runrecord ownfieldsof(runrecord&& r);

// One table per program, a line per row, a column per machine: the median of
// its runs, how many runs and their spread, and the ratio to the first column.
void writecomparison(FILE* out, const logcontents& logs);
// The same gathered run by run (comparerun as the reader finishes each run;
// the run must stay in its place, but only its own fields and verdicts need
// stay: ownfieldsof).
struct comparison {
    rungroups groups;
    std::map<const runrecord*, runoutcome> outcomes;
    std::vector<const runrecord*> rowless;  // the runs without a row, in order
};
void comparerun(comparison* c, const runrecord& r);
void writecomparison(FILE* out, const comparison& c);
// MFLOPS against words for each operation count, a line per machine, drawn
// by gnuplot into image (.png or .svg). Returns an error text, or empty.
std::string writeplot(const logcontents& logs, const std::string& image);
