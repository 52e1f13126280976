// The device interface the GPU benchmark relies on, with three
// implementations: CUDA (a real NVIDIA device), OpenCL (a device of any
// maker) and a simulated device on the host CPU. Functions return 0 on
// success or the runtime's error code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gpuword.h"

enum gpukernel { kcalc2, kcalc8, kcalc32, kcalc2r, kcalc8r, kcalc32r, ksharecalc2, ksharecalc3, ksharecalc };

struct gpuproperties {
    char name[256];
    uint64_t totalglobalmem;
    int sharedmemperblock;
    int maxthreadsperblock;
    int multiprocessors;
    int major, minor;  // compute capability; 0.0 where there is none
    int cores;         // cores, where the device gives them; 0: from the compute capability
    bool simulated;
    // The device's identity where the runtime gives it, else empty:
    // "GPU-8f0e..." (its UUID) and "0000:41:00.0" (its PCI bus id).
    char uuid[48];
    char pcibus[24];
};

// A host thread of the device could not be created (the simulated device
// runs its blocks on host threads).
constexpr int gpuerrorhostthread = 10000;

// One device of the node, as the runtime numbers them from 0. Every call
// below acts on one; a device is used by one host thread at a time, and
// several devices at once by threads of their own.
struct gpudevice;

// What the build runs on, for its usage text: "an NVIDIA device (CUDA)" or
// "the simulated device (the host CPU)".
const char* gpudevicekind();

// The runtime's name in the device lines: "CUDA" or "OpenCL".
const char* gpuruntimename();

// Number of devices; a failed query counts as none. Called before any
// device is opened, from one thread.
int gpudevicecount();
// Why no device can be used, when that is more than "none installed"; else
// nullptr.
const char* gpunodevicereason();
// Device index (0 .. gpudevicecount() - 1), kept for the process.
gpudevice* gpuopen(int index);
// Fills p; returns the query's error, which is then no longer pending.
int gpudeviceproperties(gpudevice* d, gpuproperties* p);

// Loads every kernel onto the device, and starts whatever the device needs
// to run them, so that no timed interval pays for it. Returns 0 or an error.
int gpupreload(gpudevice* d);
// What gpupreload does where it takes seconds, for the console ("Compiling
// the OpenCL kernels"); nullptr where it takes no noticeable time.
const char* gpupreloadnotice();

// Readies every kernel for launches of this shape on x (some runtimes finish
// a kernel for its launch shape at its first launch), without changing a
// word of x. Kernels the shape does not fit are left to their first launch,
// which reports it. Returns 0 or an error.
int gpuprepare(gpudevice* d, int grid, int block, int sharedbytes, gpuword* x);

int gpumalloc(gpudevice* d, gpuword** p, size_t bytes);
int gpufree(gpudevice* d, gpuword* p);
int gpucopyin(gpudevice* d, gpuword* device, const gpuword* host, size_t bytes);
int gpucopyout(gpudevice* d, gpuword* host, const gpuword* device, size_t bytes);

// Configures and queues one launch: a one-dimensional grid of blocks of
// block threads with sharedbytes of dynamic shared memory. n and rep are the
// kernels' word count and repeat count (each kernel takes those it names),
// c the constants in parameter order, x the device array. where, a device
// array of grid 32-bit integers or nullptr, receives for each block of the
// repeating 32-operation kernels (kcalc32r, ksharecalc) the multiprocessor
// it ran on, where the device says (gpurecordswhere). Returns the
// configuration result; launch errors surface through gpulasterror.
int gpulaunch(gpudevice* d, gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x, gpuword* where = nullptr);
// Whether launches record the multiprocessor of each block; where not
// (OpenCL has no such query), a word is placed by its work-group.
bool gpurecordswhere();

int gpusynchronize(gpudevice* d);
// The pending launch error, cleared by reading it.
int gpulasterror(gpudevice* d);
const char* gpuerrortext(gpudevice* d, int code);

// Free and total device memory in bytes; returns the query's error, which is
// then no longer pending.
int gpumeminfo(gpudevice* d, uint64_t* freebytes, uint64_t* totalbytes);

// The device's own state (temperature, clock, power, throttle reasons)
// where the build reads it: NVML for the CUDA builds. None where the build
// has none (OpenCL, the simulated device): the host's state stands for it.
// Otherwise the figures, or why they cannot be read, in text, and the
// device's power since the last call from its total energy (-1: not known).
enum gpusensors { nosensors, sensorfigures, sensorproblem };
gpusensors gpusensortext(gpudevice* d, char* text, size_t size, double* averagewatts);

// Releases what the run holds of the device.
void gpurelease(gpudevice* d);
