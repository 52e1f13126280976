// The nine kernels on a real NVIDIA device and the device interface on the
// CUDA runtime (linked statically, so the program starts without a driver).
// Built once per precision: module Vendrel1 (float) and Vendrel1DP (double,
// GPU_DOUBLE). Every launch uses the launch syntax on the default stream.
#include <cuda_runtime.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "gpudevice.h"
#include "gpuformulas.h"
#include "loglines.h"
#include "outsidetext.h"

typedef gpuword W;

__global__ void calc2(int n, W a, W b, W* x) {
    const W c[2] = {a, b};
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n) x[i] = gpucalc2(x[i], c);
}

__global__ void calc8(int n, W a, W b, W c, W d, W e, W f, W* x) {
    const W k[6] = {a, b, c, d, e, f};
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n) x[i] = gpucalc8(x[i], k);
}

#define PARAMS32 W a, W b, W c, W d, W e, W f, W g, W h, W j, W k, W l, W m, W o, W p, W q, W r, W s, W t, W u, W v, W w, W y
#define CONSTS32 {a, b, c, d, e, f, g, h, j, k, l, m, o, p, q, r, s, t, u, v, w, y}

__global__ void calc32(int n, PARAMS32, W* x) {
    const W kc[22] = CONSTS32;
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i < n) x[i] = gpucalc32(x[i], kc);
}

// The repeating kernels read and write the word in device memory on every
// repeat (volatile keeps it from living in a register between repeats).
template <int ops>
__device__ void repeatword(int n, int rep, const W* kc, W* x) {
    if (rep <= 0) return;
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    bool inside = i < n;
    volatile W* word = x + i;
    for (int r = 0; r < rep; r++)
        if (inside) *word = gpuformula<ops>(W(*word), kc);
}

__global__ void calc2r(int n, int rep, W a, W b, W* x) {
    const W kc[2] = {a, b};
    repeatword<2>(n, rep, kc, x);
}

__global__ void calc8r(int n, int rep, W a, W b, W c, W d, W e, W f, W* x) {
    const W kc[6] = {a, b, c, d, e, f};
    repeatword<8>(n, rep, kc, x);
}

// The multiprocessor the block runs on, into where[block] where given (the
// reliability test's record of where each word was computed).
__device__ void recordwhere(int* where) {
    if (!where || threadIdx.x != 0) return;
    unsigned smid;
    asm volatile("mov.u32 %0, %%smid;" : "=r"(smid));
    where[blockIdx.x] = int(smid);
}

__global__ void calc32r(int n, int rep, PARAMS32, W* x, int* where) {
    const W kc[22] = CONSTS32;
    recordwhere(where);
    repeatword<32>(n, rep, kc, x);
}

// The shared-memory kernels repeat on a register copy of the word and store
// it to shared memory on every repeat (volatile keeps the compiler from
// sinking the store out of the loop).
template <int ops>
__device__ void shareword(W* xi, int rep, const W* kc) {
    extern __shared__ unsigned char sharedbytes[];
    volatile W* x = reinterpret_cast<volatile W*>(sharedbytes);
    int i = blockIdx.x * blockDim.x + threadIdx.x;
    int tid = threadIdx.x;
    x[tid] = xi[i];
    __syncthreads();
    W z = x[tid];
    if (rep > 0) {
        for (int r = 0; r < rep; r++) {
            z = gpuformula<ops>(z, kc);
            x[tid] = z;
        }
    }
    xi[i] = z;
}

__global__ void sharecalc2(W* xi, int rep, W a, W b) {
    const W kc[2] = {a, b};
    shareword<2>(xi, rep, kc);
}

__global__ void sharecalc3(W* xi, int rep, W a, W b, W c, W d, W e, W f) {
    const W kc[6] = {a, b, c, d, e, f};
    shareword<8>(xi, rep, kc);
}

__global__ void sharecalc(W* xi, int rep, PARAMS32, int* where) {
    const W kc[22] = CONSTS32;
    recordwhere(where);
    shareword<32>(xi, rep, kc);
}

const char* gpudevicekind() { return "an NVIDIA device (CUDA)"; }
const char* gpuruntimename() { return "CUDA"; }
// What the runtime told this program that the interface's later calls ask
// for, as the OpenCL build keeps its session.
struct cudasession {
    // Why the runtime counts no device (no driver, a driver too old for this
    // runtime, no device), in the runtime's own words.
    char nodevice[300] = "";
};
static cudasession session;

// A device is the runtime's ordinal; each host thread selects it before
// its calls (the runtime's current device is the thread's).
struct gpudevice {
    int ordinal;
};

static void use(gpudevice* d) {
    thread_local int current = -1;
    if (current != d->ordinal) {
        cudaSetDevice(d->ordinal);
        current = d->ordinal;
    }
}

const char* gpunodevicereason() { return session.nodevice[0] ? session.nodevice : nullptr; }

int gpudevicecount() {
    int n = 0;
    const cudaError_t error = cudaGetDeviceCount(&n);
    if (error != cudaSuccess) {
        cudaGetLastError();  // reported here, not by the next launch check
        snprintf(session.nodevice, sizeof session.nodevice, loglines::gpunodevicecuda, cudaGetErrorString(error), int(error));
        makeprintable(session.nodevice);
        return 0;
    }
    return n;
}

gpudevice* gpuopen(int index) {
    // The devices stay for the process: never destroyed.
    static std::mutex lock;
    static auto* opened = new std::map<int, gpudevice*>;
    std::lock_guard<std::mutex> g(lock);
    gpudevice*& d = (*opened)[index];
    if (!d) d = new gpudevice{index};
    return d;
}

int gpudeviceproperties(gpudevice* d, gpuproperties* p) {
    memset(p, 0, sizeof *p);
    use(d);
    cudaDeviceProp prop;
    const cudaError_t error = cudaGetDeviceProperties(&prop, d->ordinal);
    if (error != cudaSuccess) {
        cudaGetLastError();  // reported here, not by the next launch check
        return error;
    }
    snprintf(p->name, sizeof p->name, "%s", prop.name);
    makeprintable(p->name);  // the driver's name of the device may hold anything
    p->totalglobalmem = prop.totalGlobalMem;
    p->sharedmemperblock = int(prop.sharedMemPerBlock);
    p->maxthreadsperblock = prop.maxThreadsPerBlock;
    cudaDeviceGetAttribute(&p->multiprocessors, cudaDevAttrMultiProcessorCount, d->ordinal);
    p->major = prop.major;
    p->minor = prop.minor;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(prop.uuid.bytes);
    snprintf(p->uuid, sizeof p->uuid, "GPU-%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
             u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    snprintf(p->pcibus, sizeof p->pcibus, "%04x:%02x:%02x.0", unsigned(prop.pciDomainID) & 0xffff,
             unsigned(prop.pciBusID) & 0xff, unsigned(prop.pciDeviceID) & 0x1f);
    p->simulated = false;
    return cudaSuccess;
}

// The runtime loads a kernel lazily, at its first launch or at the first
// query of its attributes: the queries load all nine before any timing.
int gpupreload(gpudevice* d) {
    use(d);
    const void* kernels[] = {(const void*)calc2,      (const void*)calc8,      (const void*)calc32,
                             (const void*)calc2r,     (const void*)calc8r,     (const void*)calc32r,
                             (const void*)sharecalc2, (const void*)sharecalc3, (const void*)sharecalc};
    for (const void* k : kernels) {
        cudaFuncAttributes attributes;
        const cudaError_t error = cudaFuncGetAttributes(&attributes, k);
        if (error != cudaSuccess) {
            cudaGetLastError();
            return error;
        }
    }
    return cudaSuccess;
}

const char* gpupreloadnotice() { return nullptr; }

// A kernel, once loaded, launches at any shape without further work.
int gpuprepare(gpudevice*, int, int, int, gpuword*) { return cudaSuccess; }

int gpumalloc(gpudevice* d, gpuword** p, size_t bytes) {
    use(d);
    return cudaMalloc(reinterpret_cast<void**>(p), bytes);
}
int gpufree(gpudevice* d, gpuword* p) {
    use(d);
    return cudaFree(p);
}
int gpucopyin(gpudevice* d, gpuword* device, const gpuword* host, size_t bytes) {
    use(d);
    return cudaMemcpy(device, host, bytes, cudaMemcpyHostToDevice);
}
int gpucopyout(gpudevice* d, gpuword* host, const gpuword* device, size_t bytes) {
    use(d);
    return cudaMemcpy(host, device, bytes, cudaMemcpyDeviceToHost);
}

int gpulaunch(gpudevice* d, gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x, gpuword* wherewords) {
    use(d);
    const W* k = c;
    int* where = reinterpret_cast<int*>(wherewords);
    switch (kernel) {
    case kcalc2: calc2<<<grid, block, sharedbytes>>>(n, k[0], k[1], x); break;
    case kcalc8: calc8<<<grid, block, sharedbytes>>>(n, k[0], k[1], k[2], k[3], k[4], k[5], x); break;
    case kcalc32:
        calc32<<<grid, block, sharedbytes>>>(n, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10],
                                             k[11], k[12], k[13], k[14], k[15], k[16], k[17], k[18], k[19], k[20],
                                             k[21], x);
        break;
    case kcalc2r: calc2r<<<grid, block, sharedbytes>>>(n, rep, k[0], k[1], x); break;
    case kcalc8r: calc8r<<<grid, block, sharedbytes>>>(n, rep, k[0], k[1], k[2], k[3], k[4], k[5], x); break;
    case kcalc32r:
        calc32r<<<grid, block, sharedbytes>>>(n, rep, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9],
                                              k[10], k[11], k[12], k[13], k[14], k[15], k[16], k[17], k[18], k[19],
                                              k[20], k[21], x, where);
        break;
    case ksharecalc2: sharecalc2<<<grid, block, sharedbytes>>>(x, rep, k[0], k[1]); break;
    case ksharecalc3: sharecalc3<<<grid, block, sharedbytes>>>(x, rep, k[0], k[1], k[2], k[3], k[4], k[5]); break;
    case ksharecalc:
        sharecalc<<<grid, block, sharedbytes>>>(x, rep, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9],
                                                k[10], k[11], k[12], k[13], k[14], k[15], k[16], k[17], k[18], k[19],
                                                k[20], k[21], where);
        break;
    }
    return 0;
}

bool gpurecordswhere() { return true; }

int gpusynchronize(gpudevice* d) {
    use(d);
    return cudaDeviceSynchronize();
}
int gpulasterror(gpudevice* d) {
    use(d);
    return cudaGetLastError();
}
const char* gpuerrortext(gpudevice*, int code) {
    if (code == gpuerrorhostthread) return "cannot create a host thread";
    return cudaGetErrorString(cudaError_t(code));
}

int gpumeminfo(gpudevice* d, uint64_t* freebytes, uint64_t* totalbytes) {
    use(d);
    size_t f = 0, t = 0;
    const cudaError_t error = cudaMemGetInfo(&f, &t);
    if (error != cudaSuccess) cudaGetLastError();  // reported with the memory line
    *freebytes = f;
    *totalbytes = t;
    return error;
}

// Each device's state is read by its PCI bus id.
int gpubusid(gpudevice* d, char* busid, int size) { return cudaDeviceGetPCIBusId(busid, size, d->ordinal); }

void gpurelease(gpudevice* d) {
    use(d);
    cudaDeviceReset();
}
