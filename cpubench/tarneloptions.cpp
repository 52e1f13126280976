#include "tarneloptions.h"

static const optiondef vectortable[tarneloptioncount] = {
    {'R', "passes", 2500, 0, 0, 100, INT_MAX, nullptr, 0, nonnumber::keeps, false,
     "passes over the smallest array, at least 100 (default 2500 x the\n"
     "processors); the larger arrays get a tenth and a hundredth"},
    {'T', "threads", 1, 99, -1, INT_MIN, 64, nullptr, 0, nonnumber::keeps, false,
     "worker threads, at most 64 (default: the processors this process\n"
     "may run on); T 0 runs the kernels on the main thread"},
    {'M', "minutes", 0, 0, 0, INT_MIN, INT_MAX, nullptr, 0, nonnumber::keeps, false,
     "a reliability test of that many minutes instead of the table:\n"
     "32 operations over 102400 words, rows of about 15 seconds"},
};

static const optiondef othertable[tarneloptioncount] = {
    vectortable[0],
    {'T', "threads", 1, 0, 0, INT_MIN, 64, nullptr, 0, nonnumber::keeps, false,
     "worker threads, at most 64 (default: the processors this process\n"
     "may run on)"},
    vectortable[2],
};

// No T is told by a value no one types, so that T 99 is 99 workers.
static const optiondef widetable[tarneloptioncount] = {
    vectortable[0],
    {'T', "threads", 1, INT_MIN, -1, INT_MIN, 1024, nullptr, 0, nonnumber::keeps, false,
     "worker threads, at most 1024 (default: the processors this process\n"
     "may run on); T 0 runs the kernels on the main thread"},
    vectortable[2],
};

const optiondef* tarneloptiontable(tarnelrules rules) {
    switch (rules) {
    case tarnelrules::vector: return vectortable;
    case tarnelrules::wide: return widetable;
    default: return othertable;
    }
}
