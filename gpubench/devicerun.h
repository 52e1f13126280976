// Runs on the devices of the node: the preparation of one device, and a run
// of several devices at once, each on a host thread of its own with its own
// state, rows, checks and end, its lines tagged with its number; then the
// end of the run with every device's outcome.
#pragma once

#include <string>
#include <vector>

#include "gpustate.h"

// Loads the kernels onto gpustate's device before any timing; where that
// takes seconds, the console says so and how long it took. A failure is
// thrown as the run's failure.
void preloaddevice(const gpustaterecord& gpustate, gpurunrecord& gpurun);

// The table or the reliability test on each of devices at once (busids: each
// one's PCI bus id, or empty), then the end of the run: the information
// lines, every device with its outcome and its MFLOPS against the devices'
// median, the key wait. Returns the exit status: 2 when a device found wrong
// words, -1 when a device failed (a device error), 1 when a resource could
// not be had, 128 + the signal after a stop, else 0.
int runeverydevice(const gpustaterecord& gpustate, gpurunrecord& gpurun, const std::vector<int>& devices,
                   const std::vector<std::string>& busids);
