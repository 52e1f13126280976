// A simulated device on the host CPU with the device model the benchmark
// relies on: a grid of blocks of threads with i = block x blockDim + thread,
// per-block shared memory with its barrier, device memory apart from the
// host's (copies really copy) with free/total accounting, and launch errors
// for blocks or shared memory beyond the device's limits. Blocks run in
// parallel on the host processors; the per-word loops are vectorised, with
// hardware fused multiply-add where the processor has it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <vector>

#include "gpudevice.h"
#include "formulas.h"
#include "fpenvironment.h"
#include "gpuformulas.h"
#include "platform.h"
#include "simdevice.h"

enum : int {
    simsuccess = 0,
    siminvalidvalue = 1,
    simoutofmemory = 2,
    siminvalidconfiguration = 9,
    siminvaliddevicepointer = 17,
    simnodevice = 100,
    siminitializationerror = 3,
    simlaunchfailure = 719,
};

// The simulated devices' settings (their count and limits, which the test
// builds set as a machine would have them).
static simconfig settings = {1, 1024, 49152, uint64_t(4) << 30, 0, -1, -1};
simconfig& simsettings() { return settings; }

static int hostprocessors() {
    static const int count = [] {
        systeminfo s;
        getsysteminfo(&s);
        return s.processors > 0 ? int(s.processors) : 1;
    }();
    return count;
}

const char* gpudevicekind() { return "the simulated device (the host CPU)"; }
// It stands in for a CUDA device, and its report reads as one.
const char* gpuruntimename() { return "CUDA"; }
const char* gpunodevicereason() { return nullptr; }

int gpudevicecount() { return settings.devices; }

// One block of a kernel. The loops over the block's threads carry no
// dependence between threads, so they vectorise; the constants are copied
// into the block's own registers so that they cannot alias the array.
constexpr int constcount(int ops) { return ops == 2 ? 2 : ops == 8 ? 6 : 22; }

#define BLOCKBODY static inline __attribute__((always_inline))

template <int ops>
BLOCKBODY void calcbody(int first, int block, int n, const gpuword* c, gpuword* __restrict x) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    const int end = first + block < n ? first + block : n;
    for (int i = first; i < end; i++) x[i] = gpuformula<ops>(x[i], k);
}

template <int ops>
BLOCKBODY void calcrbody(int first, int block, int n, int rep, const gpuword* c, gpuword* __restrict x) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    // Each repeat reads and writes the word in device memory.
    const int end = first + block < n ? first + block : n;
    for (int r = 0; r < rep; r++)
        for (int i = first; i < end; i++) x[i] = gpuformula<ops>(x[i], k);
}

template <int ops>
BLOCKBODY void sharebody(int first, int block, int rep, const gpuword* c, gpuword* __restrict xi,
                         gpuword* __restrict shared) {
    gpuword k[constcount(ops)];
    for (int j = 0; j < constcount(ops); j++) k[j] = c[j];
    for (int t = 0; t < block; t++) shared[t] = xi[first + t];
    // barrier: every thread's element is in shared memory
    for (int r = 0; r < rep; r++)
        for (int t = 0; t < block; t++) shared[t] = gpuformula<ops>(shared[t], k);
    for (int t = 0; t < block; t++) xi[first + t] = shared[t];
}

// Whether the processor runs the wide copies: AVX2, FMA, BMI1 and BMI2.
static bool widecpu() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return wide;
}

// Each block function in two copies, one with those instructions and one
// for any processor of the build, chosen when it is called. (Windows has no
// ifunc, which target_clones would need.)
#define DISPATCHED(name, params, args)                                                     \
    template <int ops>                                                                     \
    __attribute__((target("avx2,fma,bmi,bmi2"))) static void name##wide params { \
        name##body<ops> args;                                                              \
    }                                                                                      \
    template <int ops>                                                                     \
    static void name##base params {                                                        \
        name##body<ops> args;                                                              \
    }                                                                                      \
    template <int ops>                                                                     \
    static void name##block params {                                                       \
        if (widecpu())                                                                     \
            name##wide<ops> args;                                                          \
        else                                                                               \
            name##base<ops> args;                                                          \
    }

DISPATCHED(calc, (int first, int block, int n, const gpuword* c, gpuword* __restrict x), (first, block, n, c, x))
DISPATCHED(calcr, (int first, int block, int n, int rep, const gpuword* c, gpuword* __restrict x),
           (first, block, n, rep, c, x))
DISPATCHED(share, (int first, int block, int rep, const gpuword* c, gpuword* __restrict xi, gpuword* __restrict shared),
           (first, block, rep, c, xi, shared))

// Each kernel family holds the three formulas in order: calc2, calc8, calc32, ...
static int opsof(gpukernel k) { return formulatable[int(k) % 3].ops; }

// The host threads that run the blocks of a launch. A launch hands out
// chunks of blocks through one counter that also carries the launch's
// number, so a thread that wakes late finds nothing of an older launch; the
// launch ends when all its blocks are done, without waiting for threads that
// got no share. Threads that spin see a new launch without taking a lock;
// only threads that went to sleep are woken through the condition variable.
struct blockpool {
    struct launch {
        uint32_t generation;
        int grid, chunk;
        void (*job)(int first, int last, void* ctx);
        void* ctx;
    };
    std::mutex lock;
    std::condition_variable wake, finished;
    std::atomic<uint64_t> next{0};  // generation << 32 | next block
    std::atomic<int> done{0};
    int workers = 0;
    int sleepers = 0;  // threads waiting on wake, counted under lock

    // The newest launch, under a sequence count that is odd while run writes
    // it: a thread copies it without the lock and tries again when the count
    // moved meanwhile. The launch's number is the count / 2.
    std::atomic<uint32_t> sequence{0};
    std::atomic<int> slotgrid{0}, slotchunk{1};
    std::atomic<void (*)(int, int, void*)> slotjob{nullptr};
    std::atomic<void*> slotctx{nullptr};

    bool newest(launch* l) {
        const uint32_t s = sequence.load(std::memory_order_acquire);
        if (s & 1) return false;
        l->grid = slotgrid.load(std::memory_order_relaxed);
        l->chunk = slotchunk.load(std::memory_order_relaxed);
        l->job = slotjob.load(std::memory_order_relaxed);
        l->ctx = slotctx.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) != s) return false;
        l->generation = s / 2;
        return true;
    }

    // Called by run alone, under lock.
    void publish(launch* l) {
        const uint32_t s = sequence.load(std::memory_order_relaxed);
        l->generation = s / 2 + 1;
        done.store(0);
        next.store(uint64_t(l->generation) << 32);
        sequence.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        slotgrid.store(l->grid, std::memory_order_relaxed);
        slotchunk.store(l->chunk, std::memory_order_relaxed);
        slotjob.store(l->job, std::memory_order_relaxed);
        slotctx.store(l->ctx, std::memory_order_relaxed);
        sequence.store(s + 2, std::memory_order_release);
    }

    // Waits a little without sleeping: launches come back to back.
    template <class Ready>
    static bool spinfor(Ready ready) {
        for (int i = 0; i < 20000; i++) {
            if (ready()) return true;
            __builtin_ia32_pause();
        }
        return false;
    }

    // Runs chunks of launch l while the counter still belongs to it.
    void work(const launch& l) {
        for (;;) {
            uint64_t v = next.load();
            int b;
            do {
                if (uint32_t(v >> 32) != l.generation) return;
                b = int(uint32_t(v));
                if (b >= l.grid) return;
            } while (!next.compare_exchange_weak(v, v + uint64_t(l.chunk)));
            const int last = b + l.chunk < l.grid ? b + l.chunk : l.grid;
            l.job(b, last, l.ctx);
            if (done.fetch_add(last - b) + (last - b) == l.grid) {
                std::lock_guard<std::mutex> g(lock);
                finished.notify_all();
            }
        }
    }

    void worker() {
        enterkernelthreadarithmetic();
        uint32_t seen = 0;
        for (;;) {
            launch l;
            auto fresh = [&] { return newest(&l) && l.generation != seen; };
            if (!spinfor(fresh)) {
                std::unique_lock<std::mutex> g(lock);
                sleepers++;
                wake.wait(g, fresh);
                sleepers--;
            }
            seen = l.generation;
            work(l);
        }
    }

    // Starts host threads until count work beside the caller; returns 0, or
    // the error number of a thread that could not be created.
    int grow(int count) {
        while (workers < count) {
            try {
                std::thread([this] { worker(); }).detach();
            } catch (const std::system_error& e) {
                return e.code().value() ? e.code().value() : EAGAIN;
            }
            workers++;
        }
        return 0;
    }

    void run(int blocks, int threads, void (*f)(int, int, void*), void* c) {
        launch l;
        bool sleeping;
        {
            std::lock_guard<std::mutex> g(lock);
            grow(threads - 1);  // never fails after gpupreload; fewer threads only share less
            if (threads > workers + 1) threads = workers + 1;
            const int chunk = blocks / (threads * 8);
            l = {0, blocks, chunk > 0 ? chunk : 1, f, c};
            publish(&l);
            sleeping = sleepers > 0;
        }
        if (sleeping) wake.notify_all();
        work(l);
        if (spinfor([&] { return done.load() == l.grid; })) return;
        std::unique_lock<std::mutex> g(lock);
        finished.wait(g, [&] { return done.load() == l.grid; });
    }
};

// One simulated device: what it holds between the interface's calls, as a
// runtime holds it for a real one, and the host threads that run its blocks
// (its share of the host's processors: several devices run at once).
struct gpudevice {
    int index = 0;
    std::map<gpuword*, size_t> allocations;
    uint64_t allocated = 0;
    int pendingerror = 0;
    uint32_t launches = 0;
    char threadfailuretext[160] = "";
    blockpool* pool = nullptr;  // never destroyed: its threads wait until exit
};

// Host processors each device computes on.
static int processorshare() {
    const int devices = settings.devices > 0 ? settings.devices : 1;
    const int share = hostprocessors() / devices;
    return share > 0 ? share : 1;
}

static int multiprocessorsof() { return settings.multiprocessors > 0 ? settings.multiprocessors : processorshare(); }

gpudevice* gpuopen(int index) {
    // The devices stay for the process, as a runtime's do: never destroyed.
    static std::mutex lock;
    static auto* opened = new std::map<int, gpudevice*>;
    std::lock_guard<std::mutex> g(lock);
    gpudevice*& d = (*opened)[index];
    if (!d) {
        d = new gpudevice;
        d->index = index;
        d->pool = new blockpool;
    }
    return d;
}

int gpudeviceproperties(gpudevice*, gpuproperties* p) {
    memset(p, 0, sizeof *p);
    if (simdevicefault() == simfault::queriesfail) return siminitializationerror;
    snprintf(p->name, sizeof p->name, "Simulated device on the host CPU");
    p->totalglobalmem = settings.totalmem;
    p->sharedmemperblock = settings.sharedmemperblock;
    p->maxthreadsperblock = settings.maxthreadsperblock;
    p->multiprocessors = multiprocessorsof();
    p->simulated = true;
    return simsuccess;
}

int gpumalloc(gpudevice* d, gpuword** p, size_t bytes) {
    *p = nullptr;
    if (settings.devices < 1) return simnodevice;
    if (bytes > settings.totalmem - d->allocated) return simoutofmemory;
    gpuword* m = static_cast<gpuword*>(malloc(bytes ? bytes : 1));
    if (!m) return simoutofmemory;
    d->allocations[m] = bytes;
    d->allocated += bytes;
    *p = m;
    return simsuccess;
}

int gpufree(gpudevice* d, gpuword* p) {
    if (!p) return simsuccess;
    auto it = d->allocations.find(p);
    if (it == d->allocations.end()) return siminvaliddevicepointer;
    d->allocated -= it->second;
    d->allocations.erase(it);
    free(p);
    return simsuccess;
}

// Whether [p, p + bytes) lies inside one allocation of the device.
static bool insidedevice(const gpudevice* d, const gpuword* p, size_t bytes) {
    auto it = d->allocations.upper_bound(const_cast<gpuword*>(p));
    if (it == d->allocations.begin()) return false;
    --it;
    const char* base = reinterpret_cast<const char*>(it->first);
    const char* q = reinterpret_cast<const char*>(p);
    return q >= base && q + bytes <= base + it->second;
}

int gpucopyin(gpudevice* d, gpuword* device, const gpuword* host, size_t bytes) {
    if (!insidedevice(d, device, bytes)) return siminvalidvalue;
    memcpy(device, host, bytes);
    return simsuccess;
}

int gpucopyout(gpudevice* d, gpuword* host, const gpuword* device, size_t bytes) {
    if (!insidedevice(d, device, bytes)) return siminvalidvalue;
    memcpy(host, device, bytes);
    return simsuccess;
}

template <int ops>
struct gridjob {
    gpukernel kernel;
    int block, sharedwords, n, rep;
    const gpuword* c;
    gpuword* x;
    int32_t* where;    // the multiprocessor of each block, or nullptr
    uint32_t launch;   // the device's launch count, which places the blocks
    int multiprocessors;
    int faulty;        // the multiprocessor that computes wrong, or -1
};

// Where blocks first..last-1 ran, into the launch's record, and the faulty
// multiprocessor's spoilt words; apart from the blocks' loops, which it
// must not slow.
template <int ops>
__attribute__((noinline)) static void placeblocks(int first, int last, const gridjob<ops>& j) {
    const bool shared = j.kernel >= ksharecalc2;
    for (int b = first; b < last; b++) {
        const int multiprocessor = int((uint32_t(b) + j.launch) % uint32_t(j.multiprocessors));
        if (j.where) j.where[b] = multiprocessor;
        if (multiprocessor == j.faulty && (shared || b * j.block < j.n)) j.x[b * j.block] *= gpuword(0.5);
    }
}

template <int ops>
static void runblocks(int first, int last, void* arg) {
    const gridjob<ops>& j = *static_cast<gridjob<ops>*>(arg);
    const bool shared = j.kernel >= ksharecalc2;
    const bool repeated = j.kernel >= kcalc2r && !shared;
    thread_local std::vector<gpuword> sharedmemory;
    if (shared && sharedmemory.size() < size_t(j.sharedwords)) sharedmemory.resize(size_t(j.sharedwords));
    // The host-looped kernels touch each word once, independently: a run of
    // blocks is one stretch of words, computed in one call.
    if (!shared && !repeated) {
        calcblock<ops>(first * j.block, (last - first) * j.block, j.n, j.c, j.x);
    } else {
        for (int b = first; b < last; b++) {
            const int start = b * j.block;
            if (shared)
                shareblock<ops>(start, j.block, j.rep, j.c, j.x, sharedmemory.data());
            else if (j.rep > 0)
                calcrblock<ops>(start, j.block, j.n, j.rep, j.c, j.x);
        }
    }
    if (j.where || j.faulty >= 0) placeblocks<ops>(first, last, j);
}

template <int ops>
static void rungrid(gpudevice* d, const gridjob<ops>& launched, int grid) {
    gridjob<ops> job = launched;
    // Each host thread gets at least a quarter of a million operations; small
    // grids run on the calling thread alone.
    const double work = double(grid) * job.block * (job.rep > 1 ? job.rep : 1) * ops;
    int team = int(work / 2.5e5);
    if (team > processorshare()) team = processorshare();
    if (team > grid) team = grid;
    if (team <= 1) {
        runblocks<ops>(0, grid, &job);
        return;
    }
    d->pool->run(grid, team, runblocks<ops>, &job);
}

int gpulaunch(gpudevice* d, gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x, gpuword* where) {
    if (settings.devices < 1) return d->pendingerror = simnodevice;
    if (grid < 1 || block < 1 || block > settings.maxthreadsperblock) return d->pendingerror = siminvalidconfiguration;
    if (sharedbytes < 0 || sharedbytes > settings.sharedmemperblock) return d->pendingerror = siminvalidvalue;
    const bool shared = kernel >= ksharecalc2;
    // Every thread the kernel lets touch memory must find its word on the device.
    const size_t reach = shared ? size_t(grid) * block : size_t(n < grid * block ? (n > 0 ? n : 0) : grid * block);
    if (shared && sharedbytes < block * int(sizeof(gpuword))) return d->pendingerror = siminvalidvalue;
    if (reach && !insidedevice(d, x, reach * sizeof(gpuword))) return d->pendingerror = siminvaliddevicepointer;
    const bool records = where && (kernel == kcalc32r || kernel == ksharecalc);
    if (records && !insidedevice(d, where, size_t(grid) * sizeof(int32_t))) return d->pendingerror = siminvaliddevicepointer;
    const simfault fault = simdevicefault();
    if (fault == simfault::unchanged) return simsuccess;
    if (fault == simfault::repeatfewer && kernel >= kcalc2r) rep--;
    const int faulty = fault == simfault::multiprocessor && d->index == settings.faultdevice ? settings.faultmultiprocessor : -1;
    const uint32_t launch = d->launches++;
    // The calling thread runs blocks too.
    const fpenvironment saved = enterkernelthreadarithmetic();
    switch (opsof(kernel)) {
#define GRID(ops)                                                                                            \
    rungrid<ops>(d,                                                                                          \
                 {kernel, block, sharedbytes / int(sizeof(gpuword)), n, rep, c, x,                           \
                  records ? reinterpret_cast<int32_t*>(where) : nullptr, launch, multiprocessorsof(), faulty}, \
                 grid)
    case 2: GRID(2); break;
    case 8: GRID(8); break;
    default: GRID(32); break;
#undef GRID
    }
    leavekernelarithmetic(saved);
    if (fault == simfault::corrupt)
        for (size_t i = 3; i < reach; i += 4) x[i] = x[i] * gpuword(0.5);
    return simsuccess;
}

bool gpurecordswhere() { return true; }

int gpusynchronize(gpudevice* d) {
    const simfault fault = simdevicefault();
    const bool lost = fault == simfault::lost && d->index == settings.faultdevice;
    return fault == simfault::syncfails || lost ? simlaunchfailure : simsuccess;
}

int gpupreload(gpudevice* d) {
    const int wanted = processorshare() - 1;
    blockpool& pool = *d->pool;
    std::lock_guard<std::mutex> g(pool.lock);
    const int error = pool.grow(wanted);
    if (!error) return simsuccess;
    snprintf(d->threadfailuretext, sizeof d->threadfailuretext, "cannot create host thread %d of %d: %s", pool.workers + 1,
             wanted, strerror(error));
    return gpuerrorhostthread;
}

const char* gpupreloadnotice() { return nullptr; }

// The host threads run any launch shape as it comes.
int gpuprepare(gpudevice*, int, int, int, gpuword*) { return simsuccess; }

int gpulasterror(gpudevice* d) {
    int e = d->pendingerror;
    d->pendingerror = 0;
    return e;
}

const char* gpuerrortext(gpudevice* d, int code) {
    switch (code) {
    case simsuccess: return "no error";
    case siminvalidvalue: return "invalid argument";
    case simoutofmemory: return "out of memory";
    case siminvalidconfiguration: return "invalid configuration argument";
    case siminvaliddevicepointer: return "invalid device pointer";
    case simnodevice: return "no CUDA-capable device is detected";
    case siminitializationerror: return "initialization error";
    case simlaunchfailure: return "unspecified launch failure";
    case gpuerrorhostthread: return d ? d->threadfailuretext : "cannot create a host thread";
    default: return "unknown error";
    }
}

int gpumeminfo(gpudevice* d, uint64_t* freebytes, uint64_t* totalbytes) {
    if (simdevicefault() == simfault::queriesfail) {
        *freebytes = *totalbytes = 0;
        return siminitializationerror;
    }
    *totalbytes = settings.totalmem;
    *freebytes = settings.totalmem - d->allocated;
    return simsuccess;
}

// The host's state stands for the device's.
gpusensors gpusensortext(gpudevice*, char*, size_t, double* averagewatts) {
    *averagewatts = -1;
    return nosensors;
}

void gpurelease(gpudevice*) {}
