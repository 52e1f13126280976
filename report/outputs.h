// What zorbin-report writes from the runs it read.
#pragma once

#include <cstdio>
#include <string>

#include "logmodel.h"

// One summary per run.
void writesummaries(FILE* out, const logcontents& logs);
// One record per row with the run's and the machine's fields.
void writecsv(FILE* out, const logcontents& logs);
void writejson(FILE* out, const logcontents& logs);
// One table per program, a line per row, a column per machine: the median of
// its runs, how many runs and their spread, and the ratio to the first column.
void writecomparison(FILE* out, const logcontents& logs);
// MFLOPS against words for each operation count, a line per machine, drawn
// by gnuplot into image (.png or .svg). Returns an error text, or empty.
std::string writeplot(const logcontents& logs, const std::string& image);
