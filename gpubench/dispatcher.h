// Performs the current test once on the device: its launches, copies and
// the two device-error checks, which end the process with status -1.
#pragma once

#include "gpustate.h"

void runtest(gpustaterecord& gpustate);

// The checks after every launch, with the call site for the message.
void cudasafecall(gpudevice* device, int code, const char* file, int line);
void cutilcheckmsg(gpudevice* device, const char* message, const char* file, int line);
