// The GPU benchmark's run state, and the record of the run: its log, date,
// devices and what the checks found. Both are values of the run, handed to
// every part that reads or writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <string>
#include <vector>

#include "check.h"
#include "deviceoutput.h"
#include "gpubuild.h"
#include "gpudevice.h"
#include "hostinfo.h"
#include "machinestate.h"
#include "runcontrol.h"

struct gpustaterecord {
    gpudevice* device;  // the device the run computes on
    int deviceindex;
    bool relmode;
    int32_t words;
    int32_t passes;
    int32_t threads;
    int32_t seconds;
    int32_t minutes;
    int32_t reltest;
    // Varied words in the reliability test: each word from a start value of
    // the seed, the report and its index, checked against its own known answer.
    bool varied;
    bool newseed;  // the seed was taken from the clock
    uint64_t seed;
    gpuword kconst[23];
    int32_t opsgroup;
    int32_t testid;
    int32_t opsword;
    int32_t blocks;
    int32_t sharedbytes;
    size_t bufbytes;
    gpuword* hostbuf;
    gpuword* devbuf;
    // The reliability test's record of the multiprocessor each block ran on
    // in each launch of a report (wherecalls records of blocks numbers, the
    // launch wherecall writing record wherecall % wherecalls): on the device
    // (nullptr where it keeps none) and its copy on the host.
    gpuword* wherebuf;
    size_t wherebytes;
    int wherecalls, wherecall;
    std::vector<int32_t> wherehost;
    // Device memory in bytes, 64-bit: cards of today hold more than 4 GiB.
    uint64_t freemem, totalmem, minfree, maxfree;
};

extern const char* const testnames[9];

// What the reliability test found of where the wrong words were computed:
// for each report with wrong words, its wrong words by multiprocessor (or
// work-group) and the first and last wrong word.
struct wherefinding {
    int report;
    long long words;
    std::vector<std::pair<int, long long>> places;  // place, wrong words there; most first
    int firstword, lastword;
};

// The run on one device: its log and date, the devices, and what the checks
// found.
struct gpurunrecord {
    runlog log;
    gpuoutlet out;  // where the device's lines go (the log and the console)
    char date[26];
    int devicecount;
    bool nonechosen;   // G named no device of the node: none ran
    rowchecks checks;  // what the rows' checks found
    bool failed;      // a row or a report found wrong words
    int memoryerror;  // the first failed memory query, or 0
    hostrecord host;         // the machine: its information lines go to the log at the end
    machinetrack track;      // the host's state beside the reports, from the first row or report
    bool saiddeviceproblem;  // why the device's state cannot be read was said
    std::vector<reportpower> devicepowers;  // the reports whose device power was measured
    // For the end of a run of several devices: the device's rows' or
    // reports' MFLOPS, its wrong words, where they were computed, and the
    // failure that ended the device, if one did.
    std::vector<double> rates;
    long long wrongwords;
    std::vector<wherefinding> where;
    std::string ended;   // the failure's message; empty where the device ran to its end
    int endedstatus;     // the status that failure gives (-1 device, 1 resource)
};

// The state a run starts from: the defaults before the options.
gpustaterecord freshgpustate();

// Varied words: the start values of a report, each a path of its own.
constexpr int gpuvariedpool = 2048;

// The start value in the build's word type: 0.999999 in single precision,
// widened exactly in the double-precision builds.
extern const gpuword gpustartvalue;

// Whole megabytes as bytes / 1048576 / 1.024, in the build's host arithmetic.
int gpumegabytes(uint64_t bytes);
