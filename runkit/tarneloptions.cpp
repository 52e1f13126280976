#include "tarneloptions.h"

static const optiondef vectortable[tarneloptioncount] = {
    {.letter = 'R', .name = "passes", .start = 2500, .lowest = 100,
     .usage = "passes over the smallest array, at least 100 (default 2500 x the\n"
              "processors); the larger arrays get a tenth and a hundredth"},
    {.letter = 'T', .name = "threads", .start = 1, .noread = 99, .above = -1, .highest = 64,
     .usage = "worker threads, at most 64 (default: the processors this process\n"
              "may run on); T 0 runs the kernels on the main thread"},
    {.letter = 'M', .name = "minutes", .start = 0,
     .usage = "a reliability test of that many minutes instead of the table:\n"
              "32 operations over 102400 words, rows of about 15 seconds"},
    {.letter = 'D', .name = "seed", .start = 0, .flag = true,
     .usage = "the reliability test with varied words: every report new start\n"
              "values drawn from the seed, each word checked against its own\n"
              "known answer; D new (or D alone at the end) takes a new seed from\n"
              "the clock; D SEED/REPORT/PASSES/PROCESSOR/FIRST-LAST replays the\n"
              "words a verdict names"},
};

static const optiondef othertable[tarneloptioncount] = {
    vectortable[0],
    {.letter = 'T', .name = "threads", .start = 1, .highest = 64,
     .usage = "worker threads, at most 64 (default: the processors this process\n"
              "may run on)"},
    vectortable[2],
    vectortable[3],
};

// No T is told by a value no one types, so that T 99 is 99 workers.
static const optiondef widetable[tarneloptioncount] = {
    vectortable[0],
    {.letter = 'T', .name = "threads", .start = 1, .noread = INT_MIN, .above = -1, .highest = 1024,
     .usage = "worker threads, at most 1024 (default: the processors this process\n"
              "may run on); T 0 runs the kernels on the main thread"},
    vectortable[2],
    vectortable[3],
};

const optiondef* tarneloptiontable(tarnelrules rules) {
    switch (rules) {
    case tarnelrules::vector: return vectortable;
    case tarnelrules::wide: return widetable;
    default: return othertable;
    }
}
