// The device interface the GPU benchmark relies on, with two implementations:
// CUDA (a real NVIDIA device) and a simulated device on the host CPU.
// Functions return 0 on success or a CUDA-style error code.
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
    int major, minor;  // compute capability; 0.0 for the simulated device
    bool simulated;
};

// A host thread of the device could not be created (the simulated device
// runs its blocks on host threads).
constexpr int gpuerrorhostthread = 10000;

// What the build runs on, for its usage text: "an NVIDIA device (CUDA)" or
// "the simulated device (the host CPU)".
const char* gpudevicekind();

// Number of devices; a failed query counts as none.
int gpudevicecount();
// Fills p; returns the query's error, which is then no longer pending.
int gpudeviceproperties(gpuproperties* p);

// Loads every kernel onto the device, and starts whatever the device needs
// to run them, so that no timed interval pays for it. Returns 0 or an error.
int gpupreload();

int gpumalloc(gpuword** p, size_t bytes);
int gpufree(gpuword* p);
int gpucopyin(gpuword* device, const gpuword* host, size_t bytes);
int gpucopyout(gpuword* host, const gpuword* device, size_t bytes);

// Configures and queues one launch: a one-dimensional grid of blocks of
// block threads with sharedbytes of dynamic shared memory. n and rep are the
// kernels' word count and repeat count (each kernel takes those it names),
// c the constants in parameter order, x the device array. Returns the
// configuration result; launch errors surface through gpulasterror.
int gpulaunch(gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x);

int gpusynchronize();
// The pending launch error, cleared by reading it.
int gpulasterror();
const char* gpuerrortext(int code);

// Free and total device memory in bytes; returns the query's error, which is
// then no longer pending.
int gpumeminfo(uint64_t* freebytes, uint64_t* totalbytes);

// Releases the runtime's resources of this thread.
void gpurelease();
