// Where a device's lines go. A run of one device writes them to the console
// and the log as they come, as a one-device run always has. In a run of
// several devices at once each device writes whole lines, each begun with
// the device's tag ("GPU 2: "), so that the lines of the devices interleave
// line by line and each names its device; a line is sent once it is ended.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "bothstreams.h"
#include "runcontrol.h"

struct gpuoutlet {
    runlog* log = nullptr;
    int device = -1;              // -1: the one device of the run, untagged
    std::mutex* lock = nullptr;   // the streams', shared by the devices
    std::string console, logtext;  // the device's line begun and not yet ended
};

void outlog(gpuoutlet& out, const char* format, ...) __attribute__((format(SUITE_PRINTF, 2, 3)));
void outconsole(gpuoutlet& out, const char* format, ...) __attribute__((format(SUITE_PRINTF, 2, 3)));
// The same text to both, in the order the layout gives.
void outboth(gpuoutlet& out, order first, const char* format, ...) __attribute__((format(SUITE_PRINTF, 3, 4)));
// The console's text so far shown (a device's begun line waits for its end).
void outshow(gpuoutlet& out);
// The console's text so far shown and the log flushed (a device's begun line
// waits for its end).
void outflush(gpuoutlet& out);
