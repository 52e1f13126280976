// Which processor computed each wrong word of a reliability run. Every
// worker is bound to one processor of those the process may use, and from
// report to report the slices move one processor on, so that over as many
// reports as there are slices every processor computes every slice: a fault
// that follows a processor is told from one that stays at an address. After
// a report with wrong words the failing words are computed again, on the
// processor that failed and on another one, and the run's end gives one
// verdict per processor that computed a wrong word.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "machinestate.h"
#include "processors.h"
#include "workers.h"

// The wrong words one slice of a report holds.
struct slicefault {
    int slice;
    int processor;
    int count;
    int lowword, highword;
    unsigned bits;  // the parts that differ over the slice's wrong words (differingparts)
};

// One wrong word's evidence: its slice, the report it first went wrong in,
// and from then on the reports in which each processor computed it wrong
// and right (its worker on that processor at both ends).
struct wordevidence {
    int slice = 0;
    int firstreport = 0;
    std::map<int, int> wrongon, righton;
};

// What one processor computed wrong over the run.
struct processorrecord {
    int processor = -1;
    int wrongwords = 0;
    int reports = 0;  // reports in which it computed a wrong word
    int lastreport = 0;
    int firstreport = 0;
    double firstminutes = 0;
    double firstmhz = 0;  // the clock of that report; 0 where not measured
    bool hastemperature = false;
    double firstcelsius = 0;
    unsigned bits = 0;  // differingparts over its wrong words
    int lowword = INT32_MAX, highword = -1;
    int uncertainreports = 0;  // of its reports, those with a worker off its processor
    int wholereports = 0;      // of its reports, those in which every slice was wrong
    int retests = 0, retestwrong = 0;
    int other = -1, otherretests = 0, otherwrong = 0;  // the retests on another processor
    // Varied words: the first failing report's first failing slice's wrong
    // words and passes, which the verdict's replay computes again.
    int replayfirst = -1, replaylast = -1, replaypasses = 0;
};

// Known answers one processor computed wrong (varied words).
struct answerfault {
    int reports = 0, values = 0, lastreport = 0;
    int first = -1, second = -1;  // unsettled (processor -1): the two that differed first
};

struct processorwatch {
    std::vector<int> processors;      // those the process may use, in order
    int slices = 1;                   // the run's workers; 1 on the main thread
    int reports = 0;                  // reports checked
    // ran[position][slice]: the reports in which that processor computed
    // that slice, its worker on it at both ends.
    std::vector<std::vector<int>> ran;
    int uncertainreports = 0;              // reports with a worker off its processor
    std::vector<processorrecord> records;  // every processor that computed a wrong word
    std::map<int, wordevidence> wrongat;   // word: who computed it, wrong and right, since it first went wrong
    std::vector<int> reportwrong;          // the words of the report just checked that went wrong, watched
    slotplaces places = {};
    // Every processor's place, read at the first retest (a clean run reads
    // none), for the retest's partner and the verdicts' cores.
    std::map<int, processorplace> placeof;
    // Varied words: the processors the known answers may be computed on
    // (those the process may use, but the one a replay computes its words
    // on) and their places, read once at the start (watchanswers).
    std::vector<int> answeron;
    std::vector<processorplace> answerplaces;
    bool varied = false;  // varied words from seed
    uint64_t seed = 0;
    std::map<int, answerfault> answerfaults;  // processor: its known answers computed wrong
};

// A watch over processors for a run of nthreads workers (0: the main thread).
void startwatch(processorwatch* w, const std::vector<int>& processors, int nthreads);

// Notes that processor (-1: not known, first or second) computed values of
// the report's known answers wrong.
void noteanswerfault(processorwatch* w, int processor, int values, int report, int first, int second);

// The processor slice s runs on in report k (from 1; 0 for the calibration):
// the (s + k - 1) mod slices-th of the processors, taken round where there
// are fewer processors than slices.
int sliceprocessor(const processorwatch& w, int report, int slice);

// Binds the row's workers for report.
void placereport(processorwatch* w, int report, rowrun* row);

// The wrong words of the row just run (every checked word that is not its
// known answer, bit for bit), slice by slice, by their indices in the
// report; notes which processor ran which slice.
std::vector<slicefault> findwrongwords(processorwatch* w, const rowrun& row);

// Records the report's wrong words with its minutes and state, and writes
// a line for each failing slice and for each worker found off its processor.
void recordreport(processorwatch* w, FILE* log, const rowrun& row, const std::vector<slicefault>& faults, int report,
                  double minutes, const machinereading& state);

// Computes each failing slice's first wrong words again from their start
// values, times times on its processor and as often on another, within
// about budget seconds in all, and writes a line for each.
void retestfaults(processorwatch* w, FILE* log, const rowrun& row, const std::vector<slicefault>& faults, int report,
                  double budget, int times);

// The verdicts at the end of the run, on the console and in the log.
void writeverdicts(FILE* log, processorwatch* w);

// The line on the processors the process may use that no worker computes
// on, and why: fewer workers than processors, or (capped) as many as the
// build can run, and a build that runs one on each; empty where none.
std::string unscreenedline(const processorwatch& w, bool capped);

// Reads every processor's place into placeof, once.
void readplaces(processorwatch* w);

// The pieces of the verdicts, for the tests.
const char* bitsnamed(unsigned parts);  // "fraction bits", "sign and exponent bits", ...
