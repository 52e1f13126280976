// A simulated device on the host CPU with the device model the benchmark
// relies on: a grid of blocks of threads with i = block x blockDim + thread,
// per-block shared memory with its barrier, device memory apart from the
// host's (copies really copy) with free/total accounting, and launch errors
// for blocks or shared memory beyond the device's limits. Blocks run in
// parallel on all host processors; the per-word loops are vectorised, with
// hardware fused multiply-add where the processor has it.
#include <omp.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "gpudevice.h"
#include "gpuformulas.h"
#include "simdevice.h"

simconfig simsettings = {1, 1024, 49152, uint64_t(4) << 30, simfault::none};

enum : int {
    simsuccess = 0,
    siminvalidvalue = 1,
    simoutofmemory = 2,
    siminvalidconfiguration = 9,
    siminvaliddevicepointer = 17,
    simnodevice = 100,
};

static std::map<gpuword*, size_t> allocations;
static uint64_t allocated = 0;
static int pendingerror = 0;

int gpudevicecount() { return simsettings.devices; }

static int hostprocessors() {
    static const int count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }();
    return count;
}

void gpudeviceproperties(gpuproperties* p) {
    memset(p, 0, sizeof *p);
    snprintf(p->name, sizeof p->name, "Simulated device on the host CPU");
    p->totalglobalmem = simsettings.totalmem;
    p->sharedmemperblock = simsettings.sharedmemperblock;
    p->maxthreadsperblock = simsettings.maxthreadsperblock;
    p->multiprocessors = hostprocessors();
    p->simulated = true;
}

int gpumalloc(gpuword** p, size_t bytes) {
    *p = nullptr;
    if (simsettings.devices < 1) return simnodevice;
    if (bytes > simsettings.totalmem - allocated) return simoutofmemory;
    gpuword* m = static_cast<gpuword*>(malloc(bytes ? bytes : 1));
    if (!m) return simoutofmemory;
    allocations[m] = bytes;
    allocated += bytes;
    *p = m;
    return simsuccess;
}

int gpufree(gpuword* p) {
    if (!p) return simsuccess;
    auto it = allocations.find(p);
    if (it == allocations.end()) return siminvaliddevicepointer;
    allocated -= it->second;
    allocations.erase(it);
    free(p);
    return simsuccess;
}

// Whether [p, p + bytes) lies inside one device allocation.
static bool insidedevice(const gpuword* p, size_t bytes) {
    auto it = allocations.upper_bound(const_cast<gpuword*>(p));
    if (it == allocations.begin()) return false;
    --it;
    const char* base = reinterpret_cast<const char*>(it->first);
    const char* q = reinterpret_cast<const char*>(p);
    return q >= base && q + bytes <= base + it->second;
}

int gpucopyin(gpuword* device, const gpuword* host, size_t bytes) {
    if (!insidedevice(device, bytes)) return siminvalidvalue;
    memcpy(device, host, bytes);
    return simsuccess;
}

int gpucopyout(gpuword* host, const gpuword* device, size_t bytes) {
    if (!insidedevice(device, bytes)) return siminvalidvalue;
    memcpy(host, device, bytes);
    return simsuccess;
}

// One block of a kernel. The loops over the block's threads carry no
// dependence between threads, so they vectorise; the constants are copied
// into the block's own registers so that they cannot alias the array.
constexpr int constcount(int ops) { return ops == 2 ? 2 : ops == 8 ? 6 : 22; }

template <int ops>
__attribute__((target_clones("arch=x86-64-v3", "default"))) static void calcblock(
    int first, int block, int n, const gpuword* c, gpuword* __restrict x) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    const int end = first + block < n ? first + block : n;
    for (int i = first; i < end; i++) x[i] = gpuformula<ops>(x[i], k);
}

template <int ops>
__attribute__((target_clones("arch=x86-64-v3", "default"))) static void calcrblock(
    int first, int block, int n, int rep, const gpuword* c, gpuword* __restrict x) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    // Each repeat reads and writes the word in device memory.
    const int end = first + block < n ? first + block : n;
    for (int r = 0; r < rep; r++)
        for (int i = first; i < end; i++) x[i] = gpuformula<ops>(x[i], k);
}

template <int ops>
__attribute__((target_clones("arch=x86-64-v3", "default"))) static void shareblock(
    int first, int block, int rep, const gpuword* c, gpuword* __restrict xi, gpuword* __restrict shared) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    for (int t = 0; t < block; t++) shared[t] = xi[first + t];
    // barrier: every thread's element is in shared memory
    for (int r = 0; r < rep; r++)
        for (int t = 0; t < block; t++) shared[t] = gpuformula<ops>(shared[t], k);
    for (int t = 0; t < block; t++) xi[first + t] = shared[t];
}

static int opsof(gpukernel k) {
    switch (k) {
    case kcalc2: case kcalc2r: case ksharecalc2: return 2;
    case kcalc8: case kcalc8r: case ksharecalc3: return 8;
    default: return 32;
    }
}

template <int ops>
static void rungrid(gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
                    gpuword* x) {
    const bool shared = kernel >= ksharecalc2;
    const bool repeated = kernel >= kcalc2r && !shared;
    const int sharedwords = sharedbytes / int(sizeof(gpuword));
    // Small grids run on the calling thread: waking the host's processors
    // would cost more than the work.
    const double work = double(grid) * block * (rep > 1 ? rep : 1) * ops;
    const int team = work < 2e6 ? 1 : hostprocessors() < grid ? hostprocessors() : grid;
#pragma omp parallel num_threads(team) if (team > 1)
    {
        std::vector<gpuword> sharedmemory(shared ? size_t(sharedwords) : 0);
#pragma omp for schedule(static)
        for (int b = 0; b < grid; b++) {
            const int first = b * block;
            if (shared)
                shareblock<ops>(first, block, rep, c, x, sharedmemory.data());
            else if (repeated) {
                if (rep > 0) calcrblock<ops>(first, block, n, rep, c, x);
            } else
                calcblock<ops>(first, block, n, c, x);
        }
    }
}

int gpulaunch(gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x) {
    if (simsettings.devices < 1) return pendingerror = simnodevice;
    if (grid < 1 || block < 1 || block > simsettings.maxthreadsperblock) return pendingerror = siminvalidconfiguration;
    if (sharedbytes < 0 || sharedbytes > simsettings.sharedmemperblock) return pendingerror = siminvalidvalue;
    const bool shared = kernel >= ksharecalc2;
    // Every thread the kernel lets touch memory must find its word on the device.
    const size_t reach = shared ? size_t(grid) * block : size_t(n < grid * block ? (n > 0 ? n : 0) : grid * block);
    if (shared && sharedbytes < block * int(sizeof(gpuword))) return pendingerror = siminvalidvalue;
    if (reach && !insidedevice(x, reach * sizeof(gpuword))) return pendingerror = siminvaliddevicepointer;
    if (simsettings.fault == simfault::unchanged) return simsuccess;
    switch (opsof(kernel)) {
    case 2: rungrid<2>(kernel, grid, block, sharedbytes, n, rep, c, x); break;
    case 8: rungrid<8>(kernel, grid, block, sharedbytes, n, rep, c, x); break;
    default: rungrid<32>(kernel, grid, block, sharedbytes, n, rep, c, x); break;
    }
    if (simsettings.fault == simfault::corrupt)
        for (size_t i = 3; i < reach; i += 4) x[i] = x[i] * gpuword(0.5);
    return simsuccess;
}

int gpusynchronize() { return simsuccess; }

int gpulasterror() {
    int e = pendingerror;
    pendingerror = 0;
    return e;
}

const char* gpuerrortext(int code) {
    switch (code) {
    case simsuccess: return "no error";
    case siminvalidvalue: return "invalid argument";
    case simoutofmemory: return "out of memory";
    case siminvalidconfiguration: return "invalid configuration argument";
    case siminvaliddevicepointer: return "invalid device pointer";
    case simnodevice: return "no CUDA-capable device is detected";
    default: return "unknown error";
    }
}

void gpumeminfo(uint64_t* freebytes, uint64_t* totalbytes) {
    *totalbytes = simsettings.totalmem;
    *freebytes = simsettings.totalmem - allocated;
}

void gpurelease() {}
