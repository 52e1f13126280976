// The GPU benchmark's run state, and the record of the run: its log, date,
// devices and what the checks found. Both are values of the run, handed to
// every part that reads or writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "check.h"
#include "gpubuild.h"
#include "hostinfo.h"
#include "machinestate.h"
#include "runcontrol.h"

struct gpustaterecord {
    bool relmode;
    int32_t words;
    int32_t passes;
    int32_t threads;
    int32_t seconds;
    int32_t minutes;
    int32_t reltest;
    gpuword kconst[23];
    int32_t opsgroup;
    int32_t testid;
    int32_t opsword;
    int32_t blocks;
    int32_t sharedbytes;
    size_t bufbytes;
    gpuword* hostbuf;
    gpuword* devbuf;
    // Device memory in bytes, 64-bit: cards of today hold more than 4 GiB.
    uint64_t freemem, totalmem, minfree, maxfree;
};

extern const char* const testnames[9];

// The run: its log and date, the devices, and what the checks found.
struct gpurunrecord {
    runlog log;
    char date[26];
    int devicecount;
    rowchecks checks;  // what the rows' checks found
    bool failed;      // a row or a report found wrong words
    int memoryerror;  // the first failed memory query, or 0
    hostrecord host;         // the machine: its information lines go to the log at the end
    machinetrack track;      // the host's state beside the reports, from the first row or report
    bool saiddeviceproblem;  // why the device's state cannot be read was said
};

// The state a run starts from: the defaults before the options.
gpustaterecord freshgpustate();

// The start value in the build's word type: 0.999999 in single precision,
// widened exactly in the double-precision builds.
extern const gpuword gpustartvalue;

// Whole megabytes as bytes / 1048576 / 1.024, in the build's host arithmetic.
int gpumegabytes(uint64_t bytes);
