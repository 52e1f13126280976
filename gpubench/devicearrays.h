// The host and device arrays of one size that both GPU modes compute on.
#pragma once

#include "gpustate.h"

// Allocates the host and device arrays for gpustate's words and threads and
// prepares the device for them; a failure ends the run with its reason.
void setuparrays(gpustaterecord& gpustate);
void releasearrays(gpustaterecord& gpustate);
// The reliability test's record of where each block ran, where the device
// keeps one: its device array (released with the arrays), and its copy to
// the host after a report.
void setupwhere(gpustaterecord& gpustate, int calls);
void fetchwhere(gpustaterecord& gpustate);
// Fills the host array with the start value and copies it to the device.
void fillandsend(gpustaterecord& gpustate);
// Fills the host array with pool[i % size] (varied words) and copies it to the device.
void fillandsendpool(gpustaterecord& gpustate, const gpuword* pool, int size);
// Copies the device array back to the host array (untimed).
void fetcharray(gpustaterecord& gpustate);
// The device's free memory now, into the run's lowest and highest.
void memprobe(gpustaterecord& gpustate, gpurunrecord& gpurun);
