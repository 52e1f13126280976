// The nine kernels on OpenCL devices: every GPU of every platform, the first
// GPU first, else every device of any kind (in the double-precision builds
// only devices with double precision count). The kernel source is built into the program
// and compiled by the runtime in gpupreload, before any timing. Every launch
// is checked against the device's limits first: some runtimes abort, and a
// real device may hang, on a launch beyond them.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "gpudevice.h"
#include "loglines.h"
#include "openclapi.h"
#include "outsidetext.h"

extern const char vendrelclsource[];

namespace {

const char* const kernelnames[9] = {"calc2",  "calc8",      "calc32",     "calc2r",   "calc8r",
                                    "calc32r", "sharecalc2", "sharecalc3", "sharecalc"};
constexpr int constantcount[9] = {2, 6, 22, 2, 6, 22, 2, 6, 22};

struct devicelimits {
    size_t maxgroup;       // work-items per work-group
    size_t maxitems;       // work-items in dimension 0 of a work-group
    cl_ulong localmem;     // local memory per work-group
    cl_ulong maxalloc;     // bytes of one buffer
    cl_ulong globalmem;    // bytes of device memory
};

struct buffer {
    cl_mem mem;
    size_t bytes;
};

// What the record of an error holds: its code and text, for the error's
// message (the runtime's code alone says little).
struct errordetail {
    int code = 0;
    char text[700] = "";
};

int fail(errordetail* d, int code, const char* format, ...) __attribute__((format(SUITE_PRINTF, 3, 4)));
int fail(errordetail* d, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[600];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    snprintf(d->text, sizeof d->text, "%s (%s)", openclerrorname(code), text);
    makeprintable(d->text);  // it may quote the runtime's or the loader's words
    d->code = code;
    return code;
}

// The loaded runtime and the devices it offers, searched once: the
// interface's calls are free functions, so the library's record outlives
// each of them, as the library does.
struct openclsession {
    const openclapi* cl = nullptr;
    bool looked = false;  // the platforms were searched once
    // The usable devices, the GPUs first, and each one's platform.
    std::vector<cl_device_id> devices;
    std::vector<cl_platform_id> platforms;
    char nodevice[400] = "";
    errordetail error;  // an error that no opened device holds
};
openclsession session;

}  // namespace

// One device: its limits, context, queue, kernels and buffers, and its
// errors, apart from every other device's, for a host thread of its own.
struct gpudevice {
    cl_platform_id platform = nullptr;
    cl_device_id device = nullptr;
    // The first query of the device that failed: its limits are then
    // unknown, and no launch can be checked against them.
    int queryerror = 0;
    char failedquery[160] = "";
    devicelimits limits = {};
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_program program = nullptr;
    cl_kernel kernels[9] = {};
    size_t kernelgroup[9] = {};    // the work-group limit of each kernel
    cl_ulong kernellocal[9] = {};  // local memory each kernel takes itself
    std::vector<buffer> buffers;
    int pending = 0;  // the pending launch error
    errordetail error;
};

namespace {

bool hasdouble(cl_device_id d) {
    cl_device_fp_config config = 0;
    if (session.cl->GetDeviceInfo(d, CL_DEVICE_DOUBLE_FP_CONFIG, sizeof config, &config, nullptr) == CL_SUCCESS && config)
        return true;
    char extensions[4096] = "";
    session.cl->GetDeviceInfo(d, CL_DEVICE_EXTENSIONS, sizeof extensions - 1, extensions, nullptr);
    return strstr(extensions, "cl_khr_fp64") != nullptr;
}

bool hasextension(cl_device_id d, const char* name) {
    size_t size = 0;
    if (session.cl->GetDeviceInfo(d, CL_DEVICE_EXTENSIONS, 0, nullptr, &size) != CL_SUCCESS || size == 0) return false;
    std::vector<char> extensions(size + 1, '\0');
    session.cl->GetDeviceInfo(d, CL_DEVICE_EXTENSIONS, size, extensions.data(), nullptr);
    const size_t n = strlen(name);
    for (const char* at = extensions.data(); (at = strstr(at, name)) != nullptr; at += n)
        if ((at == extensions.data() || at[-1] == ' ') && (at[n] == ' ' || at[n] == 0)) return true;
    return false;
}

cl_device_type devicetype(cl_device_id d) {
    cl_device_type type = 0;
    session.cl->GetDeviceInfo(d, CL_DEVICE_TYPE, sizeof type, &type, nullptr);
    return type;
}

// One query of the device; the first that fails is kept, by name.
void query(gpudevice* d, cl_device_info what, const char* name, size_t size, void* value) {
    const cl_int e = session.cl->GetDeviceInfo(d->device, what, size, value, nullptr);
    if (e != CL_SUCCESS && !d->queryerror) {
        d->queryerror = e;
        snprintf(d->failedquery, sizeof d->failedquery, "the device query %s failed", name);
    }
}

// Looks once through every platform's devices: the usable ones (with double
// precision in the double-precision builds), the GPUs among them, or every
// device of any kind where no platform has a GPU.
void finddevices() {
    if (session.looked) return;
    session.looked = true;
    char error[300];
    session.cl = openclentries(error, sizeof error);
    if (!session.cl) {
        snprintf(session.nodevice, sizeof session.nodevice, loglines::gpunodeviceloader, error);
        makeprintable(session.nodevice);
        return;
    }
    cl_uint platformcount = 0;
    const cl_int e = session.cl->GetPlatformIDs(0, nullptr, &platformcount);
    if (e != CL_SUCCESS || platformcount == 0) {
        snprintf(session.nodevice, sizeof session.nodevice, loglines::gpunodeviceplatform,
                 e == CL_SUCCESS ? "none installed" : openclerrorname(e));
        return;
    }
    std::vector<cl_platform_id> platforms(platformcount);
    session.cl->GetPlatformIDs(platformcount, platforms.data(), nullptr);
    int total = 0;
    std::vector<cl_device_id> gpus, others;
    std::vector<cl_platform_id> gpuplatforms, otherplatforms;
    for (cl_platform_id pl : platforms) {
        cl_uint n = 0;
        if (session.cl->GetDeviceIDs(pl, CL_DEVICE_TYPE_ALL, 0, nullptr, &n) != CL_SUCCESS || n == 0) continue;
        std::vector<cl_device_id> devices(n);
        session.cl->GetDeviceIDs(pl, CL_DEVICE_TYPE_ALL, n, devices.data(), nullptr);
        for (cl_device_id d : devices) {
            total++;
            if (sizeof(gpuword) == 8 && !hasdouble(d)) continue;
            const bool gpu = devicetype(d) & CL_DEVICE_TYPE_GPU;
            (gpu ? gpus : others).push_back(d);
            (gpu ? gpuplatforms : otherplatforms).push_back(pl);
        }
    }
    session.devices = gpus.empty() ? others : gpus;
    session.platforms = gpus.empty() ? otherplatforms : gpuplatforms;
    if (session.devices.empty()) {
        if (total == 0)
            snprintf(session.nodevice, sizeof session.nodevice, "%s", loglines::gpunodevicenone);
        else
            snprintf(session.nodevice, sizeof session.nodevice, loglines::gpunodevicefp64, total);
    }
}

void readlimits(gpudevice* d) {
    size_t items[3] = {0, 0, 0};
    query(d, CL_DEVICE_MAX_WORK_GROUP_SIZE, "CL_DEVICE_MAX_WORK_GROUP_SIZE", sizeof d->limits.maxgroup, &d->limits.maxgroup);
    query(d, CL_DEVICE_MAX_WORK_ITEM_SIZES, "CL_DEVICE_MAX_WORK_ITEM_SIZES", sizeof items, items);
    d->limits.maxitems = items[0];
    query(d, CL_DEVICE_LOCAL_MEM_SIZE, "CL_DEVICE_LOCAL_MEM_SIZE", sizeof d->limits.localmem, &d->limits.localmem);
    query(d, CL_DEVICE_MAX_MEM_ALLOC_SIZE, "CL_DEVICE_MAX_MEM_ALLOC_SIZE", sizeof d->limits.maxalloc, &d->limits.maxalloc);
    query(d, CL_DEVICE_GLOBAL_MEM_SIZE, "CL_DEVICE_GLOBAL_MEM_SIZE", sizeof d->limits.globalmem, &d->limits.globalmem);
}

int ensurecontext(gpudevice* d) {
    if (!d->device) return fail(&d->error, CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    if (d->queryerror) return fail(&d->error, d->queryerror, "%s", d->failedquery);
    if (d->context) return 0;
    cl_int e = CL_SUCCESS;
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(d->platform), 0};
    d->context = session.cl->CreateContext(properties, 1, &d->device, nullptr, nullptr, &e);
    if (!d->context) return fail(&d->error, e, "the context cannot be created");
    d->queue = session.cl->CreateCommandQueue(d->context, d->device, 0, &e);
    if (!d->queue) return fail(&d->error, e, "the command queue cannot be created");
    return 0;
}

size_t grouplimit(const gpudevice* d, int k) {
    size_t limit = d->limits.maxgroup;
    if (d->limits.maxitems && d->limits.maxitems < limit) limit = d->limits.maxitems;
    if (d->kernelgroup[k] && d->kernelgroup[k] < limit) limit = d->kernelgroup[k];
    return limit;
}

bool sharekernel(int k) { return k >= ksharecalc2; }

cl_int setarguments(gpudevice* d, int k, int sharedbytes, int n, int rep, const gpuword* c, cl_mem x) {
    cl_kernel kernel = d->kernels[k];
    cl_uint index = 0;
    cl_int e = CL_SUCCESS;
    if (sharekernel(k)) {
        e |= session.cl->SetKernelArg(kernel, index++, sizeof x, &x);
        e |= session.cl->SetKernelArg(kernel, index++, sizeof rep, &rep);
    } else {
        e |= session.cl->SetKernelArg(kernel, index++, sizeof n, &n);
        if (k >= kcalc2r) e |= session.cl->SetKernelArg(kernel, index++, sizeof rep, &rep);
    }
    if (e != CL_SUCCESS) return CL_INVALID_ARG_VALUE;
    for (int i = 0; i < constantcount[k]; i++) {
        e = session.cl->SetKernelArg(kernel, index++, sizeof(gpuword), &c[i]);
        if (e != CL_SUCCESS) return e;
    }
    if (sharekernel(k)) return session.cl->SetKernelArg(kernel, index, size_t(sharedbytes), nullptr);
    return session.cl->SetKernelArg(kernel, index, sizeof x, &x);
}

// The compiler's build log goes to standard error whole, one device at a time.
void writebuildlog(gpudevice* d) {
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    size_t size = 0;
    session.cl->GetProgramBuildInfo(d->program, d->device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
    std::vector<char> log(size + 1, '\0');
    session.cl->GetProgramBuildInfo(d->program, d->device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
    fprintf(stderr, "The OpenCL compiler's build log of the kernels:\n");
    for (const char* line = log.data(); *line;) {
        const char* end = strchr(line, '\n');
        const size_t n = end ? size_t(end - line) : strlen(line);
        fprintf(stderr, "%s\n", printable(std::string_view(line, n)).c_str());
        line += n + (end ? 1 : 0);
    }
}

int buildkernels(gpudevice* d) {
    cl_int e = CL_SUCCESS;
    const char* source = vendrelclsource;
    d->program = session.cl->CreateProgramWithSource(d->context, 1, &source, nullptr, &e);
    if (!d->program) return fail(&d->error, e, "the kernel source cannot be loaded");
    const char* options = sizeof(gpuword) == 8 ? "-DGPU_DOUBLE" : "";
    e = session.cl->BuildProgram(d->program, 1, &d->device, options, nullptr, nullptr);
    if (e != CL_SUCCESS) {
        writebuildlog(d);
        return fail(&d->error, e, "the kernels do not compile; the build log is on standard error");
    }
    for (int k = 0; k < 9; k++) {
        d->kernels[k] = session.cl->CreateKernel(d->program, kernelnames[k], &e);
        if (!d->kernels[k]) return fail(&d->error, e, "kernel %s cannot be created", kernelnames[k]);
        session.cl->GetKernelWorkGroupInfo(d->kernels[k], d->device, CL_KERNEL_WORK_GROUP_SIZE, sizeof d->kernelgroup[k],
                                           &d->kernelgroup[k], nullptr);
        session.cl->GetKernelWorkGroupInfo(d->kernels[k], d->device, CL_KERNEL_LOCAL_MEM_SIZE, sizeof d->kernellocal[k],
                                           &d->kernellocal[k], nullptr);
    }
    return 0;
}

// The UUID as the drivers print it: 8-4-4-4-12 hexadecimal digits.
void uuidtext(const unsigned char* u, char* text, size_t size) {
    snprintf(text, size, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1], u[2], u[3],
             u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
}

}  // namespace

const char* gpudevicekind() { return "an OpenCL device"; }
const char* gpuruntimename() { return "OpenCL"; }

int gpudevicecount() {
    finddevices();
    return int(session.devices.size());
}

const char* gpunodevicereason() {
    finddevices();
    return session.devices.empty() ? session.nodevice : nullptr;
}

gpudevice* gpuopen(int index) {
    // The devices stay for the process: never destroyed.
    static std::mutex lock;
    static auto* registry = new std::vector<gpudevice*>;
    std::vector<gpudevice*>& opened = *registry;
    std::lock_guard<std::mutex> g(lock);
    finddevices();
    if (opened.size() < session.devices.size() + 1) opened.resize(session.devices.size() + 1, nullptr);
    // An index beyond the devices opens a device record that has none, whose
    // every call says so.
    const size_t at = index >= 0 && size_t(index) < session.devices.size() ? size_t(index) : session.devices.size();
    if (!opened[at]) {
        gpudevice* d = new gpudevice;
        if (at < session.devices.size()) {
            d->device = session.devices[at];
            d->platform = session.platforms[at];
            readlimits(d);
        }
        opened[at] = d;
    }
    return opened[at];
}

int gpudeviceproperties(gpudevice* d, gpuproperties* p) {
    memset(p, 0, sizeof *p);
    if (!d->device) return fail(&d->error, CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    char name[128] = "", platformname[128] = "";
    query(d, CL_DEVICE_NAME, "CL_DEVICE_NAME", sizeof name - 1, name);
    cl_uint units = 0;
    query(d, CL_DEVICE_MAX_COMPUTE_UNITS, "CL_DEVICE_MAX_COMPUTE_UNITS", sizeof units, &units);
    if (d->queryerror) return fail(&d->error, d->queryerror, "%s", d->failedquery);
    const cl_int e = session.cl->GetPlatformInfo(d->platform, CL_PLATFORM_NAME, sizeof platformname - 1, platformname, nullptr);
    if (e != CL_SUCCESS) return fail(&d->error, e, "the platform query CL_PLATFORM_NAME failed");
    const cl_device_type type = devicetype(d->device);
    const char* kind = (type & CL_DEVICE_TYPE_GPU)           ? "GPU"
                       : (type & CL_DEVICE_TYPE_CPU)         ? "CPU"
                       : (type & CL_DEVICE_TYPE_ACCELERATOR) ? "accelerator"
                                                             : "other";
    // The runtime's names may hold anything, a line end among it.
    snprintf(p->name, sizeof p->name, "%s (%s device of %s)", printable(name).c_str(), kind, printable(platformname).c_str());
    p->totalglobalmem = d->limits.globalmem;
    p->sharedmemperblock = d->limits.localmem > 0x7fffffff ? 0x7fffffff : int(d->limits.localmem);
    p->maxthreadsperblock = d->limits.maxgroup > 0x7fffffff ? 0x7fffffff : int(d->limits.maxgroup);
    p->multiprocessors = int(units);
    // An NVIDIA device names its compute capability, which gives its cores
    // per multiprocessor; on other devices a compute unit counts as a core.
    cl_uint major = 0, minor = 0;
    if ((type & CL_DEVICE_TYPE_GPU) &&
        session.cl->GetDeviceInfo(d->device, 0x4000 /* CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV */, sizeof major, &major, nullptr) ==
            CL_SUCCESS &&
        session.cl->GetDeviceInfo(d->device, 0x4001 /* CL_DEVICE_COMPUTE_CAPABILITY_MINOR_NV */, sizeof minor, &minor, nullptr) ==
            CL_SUCCESS) {
        p->major = int(major);
        p->minor = int(minor);
    } else {
        p->cores = int(units);
    }
    // The identity, where the device offers the extensions that give it.
    unsigned char uuid[16] = {};
    if (hasextension(d->device, "cl_khr_device_uuid") &&
        session.cl->GetDeviceInfo(d->device, 0x106A /* CL_DEVICE_UUID_KHR */, sizeof uuid, uuid, nullptr) == CL_SUCCESS)
        uuidtext(uuid, p->uuid, sizeof p->uuid);
    cl_uint bus[4] = {};  // cl_device_pci_bus_info_khr: domain, bus, device, function
    if (hasextension(d->device, "cl_khr_pci_bus_info") &&
        session.cl->GetDeviceInfo(d->device, 0x410F /* CL_DEVICE_PCI_BUS_INFO_KHR */, sizeof bus, bus, nullptr) == CL_SUCCESS)
        snprintf(p->pcibus, sizeof p->pcibus, "%04x:%02x:%02x.%x", bus[0] & 0xffff, bus[1] & 0xff, bus[2] & 0x1f, bus[3] & 7);
    p->simulated = false;
    return 0;
}

const char* gpupreloadnotice() { return "Compiling the OpenCL kernels"; }

int gpupreload(gpudevice* d) {
    const int e = ensurecontext(d);
    if (e) return e;
    return d->program ? 0 : buildkernels(d);
}

// Runtimes finish a kernel for its work-group size and grid at its first
// launch (PoCL compiles one variant per work-group size, and another for
// large grids): one launch of each kernel that changes no word does that
// here. The repeating kernels with rep 0 and the others with n 0 touch no
// word; the shared-memory kernels with rep 0 write back what they read.
int gpuprepare(gpudevice* d, int grid, int block, int sharedbytes, gpuword* x) {
    if (!d->program) return 0;
    const gpuword constants[22] = {};
    for (int k = 0; k < 9; k++) {
        const int shared = sharekernel(k) ? sharedbytes : 0;
        if (grid <= 0 || block <= 0 || size_t(block) > grouplimit(d, k) || shared < 0 ||
            cl_ulong(shared) + d->kernellocal[k] > d->limits.localmem)
            continue;
        if (gpulaunch(d, gpukernel(k), grid, block, shared, 0, 0, constants, x)) return gpulasterror(d);
    }
    return gpusynchronize(d);
}

int gpumalloc(gpudevice* d, gpuword** p, size_t bytes) {
    *p = nullptr;
    int e = ensurecontext(d);
    if (e) return e;
    if (bytes > d->limits.maxalloc)
        return fail(&d->error, CL_INVALID_BUFFER_SIZE, "a buffer of %zu bytes, above the device's %llu", bytes,
                    (unsigned long long)d->limits.maxalloc);
    cl_int error = CL_SUCCESS;
    cl_mem mem = session.cl->CreateBuffer(d->context, CL_MEM_READ_WRITE, bytes, nullptr, &error);
    if (!mem) return fail(&d->error, error, "a buffer of %zu bytes", bytes);
    d->buffers.push_back({mem, bytes});
    *p = reinterpret_cast<gpuword*>(mem);
    return 0;
}

int gpufree(gpudevice* d, gpuword* p) {
    cl_mem mem = reinterpret_cast<cl_mem>(p);
    for (size_t i = 0; i < d->buffers.size(); i++) {
        if (d->buffers[i].mem == mem) {
            d->buffers.erase(d->buffers.begin() + long(i));
            const cl_int e = session.cl->ReleaseMemObject(mem);
            return e == CL_SUCCESS ? 0 : fail(&d->error, e, "the buffer cannot be released");
        }
    }
    return fail(&d->error, CL_INVALID_MEM_OBJECT, "not a buffer of this program");
}

int gpucopyin(gpudevice* d, gpuword* devicebuffer, const gpuword* host, size_t bytes) {
    const cl_int e = session.cl->EnqueueWriteBuffer(d->queue, reinterpret_cast<cl_mem>(devicebuffer), CL_TRUE, 0, bytes, host, 0,
                                                    nullptr, nullptr);
    return e == CL_SUCCESS ? 0 : fail(&d->error, e, "copying %zu bytes to the device", bytes);
}

int gpucopyout(gpudevice* d, gpuword* host, const gpuword* devicebuffer, size_t bytes) {
    const cl_int e = session.cl->EnqueueReadBuffer(d->queue, reinterpret_cast<cl_mem>(const_cast<gpuword*>(devicebuffer)),
                                                   CL_TRUE, 0, bytes, host, 0, nullptr, nullptr);
    return e == CL_SUCCESS ? 0 : fail(&d->error, e, "copying %zu bytes from the device", bytes);
}

// Checks the launch against the device's limits, then queues it. An error
// becomes the pending launch error as well as the result. OpenCL has no
// query of the compute unit a work-group runs on: where is not written.
int gpulaunch(gpudevice* d, gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x, gpuword*) {
    const int k = int(kernel);
    int e = 0;
    if (!d->program)
        e = fail(&d->error, CL_INVALID_PROGRAM_EXECUTABLE, "the kernels are not built");
    else if (block <= 0 || size_t(block) > grouplimit(d, k))
        e = fail(&d->error, CL_INVALID_WORK_GROUP_SIZE, "%d threads per block; %s takes at most %zu on this device", block,
                 kernelnames[k], grouplimit(d, k));
    else if (grid <= 0)
        e = fail(&d->error, CL_INVALID_GLOBAL_WORK_SIZE, "a grid of %d blocks", grid);
    else if (sharedbytes < 0 || cl_ulong(sharedbytes) + d->kernellocal[k] > d->limits.localmem)
        e = fail(&d->error, CL_OUT_OF_RESOURCES, "%d bytes of shared memory per block; the device has %llu", sharedbytes,
                 (unsigned long long)(d->limits.localmem - d->kernellocal[k]));
    else if (cl_int a = setarguments(d, k, sharedbytes, n, rep, c, reinterpret_cast<cl_mem>(x)); a != CL_SUCCESS)
        e = fail(&d->error, a, "the arguments of %s", kernelnames[k]);
    else {
        const size_t local = size_t(block), global = size_t(grid) * local;
        const cl_int q = session.cl->EnqueueNDRangeKernel(d->queue, d->kernels[k], 1, nullptr, &global, &local, 0, nullptr, nullptr);
        if (q != CL_SUCCESS) e = fail(&d->error, q, "launching %s", kernelnames[k]);
    }
    if (e && !d->pending) d->pending = e;
    return e;
}

bool gpurecordswhere() { return false; }

int gpusynchronize(gpudevice* d) {
    if (!d->queue) return 0;
    const cl_int e = session.cl->Finish(d->queue);
    return e == CL_SUCCESS ? 0 : fail(&d->error, e, "waiting for the device");
}

int gpulasterror(gpudevice* d) {
    const int e = d->pending;
    d->pending = 0;
    return e;
}

const char* gpuerrortext(gpudevice* d, int code) {
    if (d && code == d->error.code && d->error.text[0]) return d->error.text;
    return openclerrorname(code);
}

// OpenCL has no query of free device memory: what this program holds is
// counted as used.
int gpumeminfo(gpudevice* d, uint64_t* freebytes, uint64_t* totalbytes) {
    *freebytes = 0;
    *totalbytes = 0;
    if (!d->device) return fail(&d->error, CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    uint64_t held = 0;
    for (const buffer& b : d->buffers) held += b.bytes;
    *totalbytes = d->limits.globalmem;
    *freebytes = held < d->limits.globalmem ? d->limits.globalmem - held : 0;
    return 0;
}

// The host's state stands for the device's.
gpusensors gpusensortext(gpudevice*, char*, size_t, double* averagewatts) {
    *averagewatts = -1;
    return nosensors;
}

void gpurelease(gpudevice* d) {
    if (!session.cl) return;
    for (const buffer& b : d->buffers) session.cl->ReleaseMemObject(b.mem);
    d->buffers.clear();
    for (cl_kernel& k : d->kernels) {
        if (k) session.cl->ReleaseKernel(k);
        k = nullptr;
    }
    if (d->program) session.cl->ReleaseProgram(d->program);
    if (d->queue) session.cl->ReleaseCommandQueue(d->queue);
    if (d->context) session.cl->ReleaseContext(d->context);
    d->program = nullptr;
    d->queue = nullptr;
    d->context = nullptr;
}
