// How a GPU benchmark run ends: normally, with the information lines, the
// memory line and the error summary; on a failure of its own (a resource, the
// clock); or on a device error. A failure found deep inside the run is thrown
// as a runfailure and caught by the program's main function, which ends the
// run with it and returns its status.
#pragma once

#include <string>

#include "gpustate.h"

struct runfailure {
    enum { device, resource } kind;
    std::string message;
};

// A device error ends the run: the message on standard error and in the log,
// with what the checks collected so far and the error end, then status -1.
[[noreturn]] void deviceerror(const char* message);
// Ends the run when a resource cannot be had (an array, a host thread of the
// device): the message on the console and in the log, what the checks
// collected, the key wait, status 1.
[[noreturn]] void resourcefailure(const char* message);
// Ends the run on a timed interval the clock cannot have measured, as
// resourcefailure does.
[[noreturn]] void clockfault(double secs);

// The end of a run that failure ended; returns its exit status.
// The device's arrays are released by the caller; the device, here.
int endonfailure(const runfailure& failure, gpurunrecord& gpurun, gpudevice* device);

// Information lines, memory line, error summary, the stop line after a
// signal, key wait; returns the exit status: 3 when there was no device, 2
// when a row or report found wrong words, 128 + the signal after a stop by a
// signal, 1 when the log could not be written, else 0.
int endofrun(const gpustaterecord& gpustate, gpurunrecord& gpurun);
// The error summary the checks collected: the no-calculation line and the
// lists of unexpected words and of wrong first words.
void writechecks(gpurunrecord& gpurun);
// A device's end: its memory line, the checks' summary, the verdict on where
// its wrong words were computed, and the summary of the host's readings.
void writedeviceend(const gpustaterecord& gpustate, gpurunrecord& gpurun);
// The information lines, into the log, at the end.
void writeinformation(gpurunrecord& gpurun);
