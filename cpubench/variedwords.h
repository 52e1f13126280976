// The reliability test's varied words (option D): each report draws a pool
// of start values from the run's seed and its number, word i of the report
// starts from value i mod the pool's size, and the pool's known answers
// come from poolanswers, outside the timed run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "poolanswers.h"
#include "processorwatch.h"
#include "tarnelbuild.h"
#include "workers.h"

// Start values of a report: distinct operand paths through the formula.
// Their answers cost two computations of this many words beside the
// report's 102400: 4 % of its time.
constexpr int variedpoolsize = 2048;

// The start values of a pool for a row of words: the whole pool, or one a
// word where the row has fewer (a replay).
constexpr int poolsizefor(int words) { return words < variedpoolsize ? words : variedpoolsize; }

struct reportpool {
    std::vector<tarnel::word> starts, answers, other;
    int32_t offset = 0;  // the pool value of the row's first word
};

// The pool for words first to first + words - 1 of report of the run with
// seed: the whole pool, or, for fewer words than it holds (a replay), the
// start values of those words alone.
void drawreportpool(reportpool* pool, uint64_t seed, int report, int first, int words);

// The row's words as the pool gives them (answers where computed).
rowwords poolwords(const reportpool& pool, int first);

// Varied words: the known answers may be computed on processors, whose
// places it reads.
void watchanswers(processorwatch* w, const std::vector<int>& processors);

// The processors the report computes its answers on: its workers', or two of
// the allowed where it has one worker.
answerplan reportanswerplan(const processorwatch& w, const rowrun& row);

// Computes the pool's answers with the row's passes; where two computations
// differed, writes the report's line that says so and notes it in the watch.
void computepoolanswers(reportpool* pool, processorwatch* w, FILE* log, const rowrun& row, int report);
