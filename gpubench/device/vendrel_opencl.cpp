// The nine kernels on an OpenCL device: the first GPU of any platform, else
// the first device of any kind (in the double-precision builds only devices
// with double precision count). The kernel source is built into the program
// and compiled by the runtime in gpupreload, before any timing. Every launch
// is checked against the device's limits first: some runtimes abort, and a
// real device may hang, on a launch beyond them.
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// The loaded runtime and what this process holds of it: the device
// interface's calls are free functions, so the library's record outlives
// each of them, as the library does.
struct openclsession {
    const openclapi* cl = nullptr;
    bool looked = false;  // the platforms were searched once
    bool chosen = false;
    int usable = 0;
    cl_platform_id platform = nullptr;
    cl_device_id device = nullptr;
    char nodevice[400] = "";
    // The first query of the chosen device that failed: its limits are then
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
    // The pending launch error, and the text of the last error recorded.
    int pending = 0;
    int detailcode = 0;
    char detail[700] = "";
};
openclsession session;

int fail(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[600];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    snprintf(session.detail, sizeof session.detail, "%s (%s)", openclerrorname(code), text);
    makeprintable(session.detail);  // it may quote the runtime's or the loader's words
    session.detailcode = code;
    return code;
}

bool hasdouble(cl_device_id d) {
    cl_device_fp_config config = 0;
    if (session.cl->GetDeviceInfo(d, CL_DEVICE_DOUBLE_FP_CONFIG, sizeof config, &config, nullptr) == CL_SUCCESS && config)
        return true;
    char extensions[4096] = "";
    session.cl->GetDeviceInfo(d, CL_DEVICE_EXTENSIONS, sizeof extensions - 1, extensions, nullptr);
    return strstr(extensions, "cl_khr_fp64") != nullptr;
}

cl_device_type devicetype(cl_device_id d) {
    cl_device_type type = 0;
    session.cl->GetDeviceInfo(d, CL_DEVICE_TYPE, sizeof type, &type, nullptr);
    return type;
}

// One query of the chosen device; the first that fails is kept, by name.
void query(cl_device_info what, const char* name, size_t size, void* value) {
    const cl_int e = session.cl->GetDeviceInfo(session.device, what, size, value, nullptr);
    if (e != CL_SUCCESS && !session.queryerror) {
        session.queryerror = e;
        snprintf(session.failedquery, sizeof session.failedquery, "the device query %s failed", name);
    }
}

// Looks once through every platform's devices and picks the one to use.
void choosedevice() {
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
    cl_platform_id firstplatform = nullptr;
    cl_device_id first = nullptr;
    for (cl_platform_id pl : platforms) {
        cl_uint n = 0;
        if (session.cl->GetDeviceIDs(pl, CL_DEVICE_TYPE_ALL, 0, nullptr, &n) != CL_SUCCESS || n == 0) continue;
        std::vector<cl_device_id> devices(n);
        session.cl->GetDeviceIDs(pl, CL_DEVICE_TYPE_ALL, n, devices.data(), nullptr);
        for (cl_device_id d : devices) {
            total++;
            if (sizeof(gpuword) == 8 && !hasdouble(d)) continue;
            session.usable++;
            if (!first) {
                first = d;
                firstplatform = pl;
            }
            if (!session.chosen && (devicetype(d) & CL_DEVICE_TYPE_GPU)) {
                session.device = d;
                session.platform = pl;
                session.chosen = true;
            }
        }
    }
    if (!session.chosen && first) {
        session.device = first;
        session.platform = firstplatform;
        session.chosen = true;
    }
    if (!session.chosen) {
        if (total == 0)
            snprintf(session.nodevice, sizeof session.nodevice, "%s", loglines::gpunodevicenone);
        else
            snprintf(session.nodevice, sizeof session.nodevice, loglines::gpunodevicefp64,
                     total);
        return;
    }
    size_t items[3] = {0, 0, 0};
    query(CL_DEVICE_MAX_WORK_GROUP_SIZE, "CL_DEVICE_MAX_WORK_GROUP_SIZE", sizeof session.limits.maxgroup, &session.limits.maxgroup);
    query(CL_DEVICE_MAX_WORK_ITEM_SIZES, "CL_DEVICE_MAX_WORK_ITEM_SIZES", sizeof items, items);
    session.limits.maxitems = items[0];
    query(CL_DEVICE_LOCAL_MEM_SIZE, "CL_DEVICE_LOCAL_MEM_SIZE", sizeof session.limits.localmem, &session.limits.localmem);
    query(CL_DEVICE_MAX_MEM_ALLOC_SIZE, "CL_DEVICE_MAX_MEM_ALLOC_SIZE", sizeof session.limits.maxalloc, &session.limits.maxalloc);
    query(CL_DEVICE_GLOBAL_MEM_SIZE, "CL_DEVICE_GLOBAL_MEM_SIZE", sizeof session.limits.globalmem, &session.limits.globalmem);
}

int ensurecontext() {
    choosedevice();
    if (!session.chosen) return fail(CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    if (session.queryerror) return fail(session.queryerror, "%s", session.failedquery);
    if (session.context) return 0;
    cl_int e = CL_SUCCESS;
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(session.platform), 0};
    session.context = session.cl->CreateContext(properties, 1, &session.device, nullptr, nullptr, &e);
    if (!session.context) return fail(e, "the context cannot be created");
    session.queue = session.cl->CreateCommandQueue(session.context, session.device, 0, &e);
    if (!session.queue) return fail(e, "the command queue cannot be created");
    return 0;
}

size_t grouplimit(int k) {
    size_t limit = session.limits.maxgroup;
    if (session.limits.maxitems && session.limits.maxitems < limit) limit = session.limits.maxitems;
    if (session.kernelgroup[k] && session.kernelgroup[k] < limit) limit = session.kernelgroup[k];
    return limit;
}

bool sharekernel(int k) { return k >= ksharecalc2; }

cl_int setarguments(int k, int sharedbytes, int n, int rep, const gpuword* c, cl_mem x) {
    cl_kernel kernel = session.kernels[k];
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

int buildkernels() {
    cl_int e = CL_SUCCESS;
    const char* source = vendrelclsource;
    session.program = session.cl->CreateProgramWithSource(session.context, 1, &source, nullptr, &e);
    if (!session.program) return fail(e, "the kernel source cannot be loaded");
    const char* options = sizeof(gpuword) == 8 ? "-DGPU_DOUBLE" : "";
    e = session.cl->BuildProgram(session.program, 1, &session.device, options, nullptr, nullptr);
    if (e != CL_SUCCESS) {
        size_t size = 0;
        session.cl->GetProgramBuildInfo(session.program, session.device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
        std::vector<char> log(size + 1, '\0');
        session.cl->GetProgramBuildInfo(session.program, session.device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
        fprintf(stderr, "The OpenCL compiler's build log of the kernels:\n");
        for (const char* line = log.data(); *line;) {
            const char* end = strchr(line, '\n');
            const size_t n = end ? size_t(end - line) : strlen(line);
            fprintf(stderr, "%s\n", printable(std::string_view(line, n)).c_str());
            line += n + (end ? 1 : 0);
        }
        return fail(e, "the kernels do not compile; the build log is on standard error");
    }
    for (int k = 0; k < 9; k++) {
        session.kernels[k] = session.cl->CreateKernel(session.program, kernelnames[k], &e);
        if (!session.kernels[k]) return fail(e, "kernel %s cannot be created", kernelnames[k]);
        session.cl->GetKernelWorkGroupInfo(session.kernels[k], session.device, CL_KERNEL_WORK_GROUP_SIZE, sizeof session.kernelgroup[k],
                                   &session.kernelgroup[k], nullptr);
        session.cl->GetKernelWorkGroupInfo(session.kernels[k], session.device, CL_KERNEL_LOCAL_MEM_SIZE, sizeof session.kernellocal[k],
                                   &session.kernellocal[k], nullptr);
    }
    return 0;
}

}  // namespace

const char* gpudevicekind() { return "an OpenCL device"; }
const char* gpuruntimename() { return "OpenCL"; }

int gpudevicecount() {
    choosedevice();
    return session.usable;
}

const char* gpunodevicereason() {
    choosedevice();
    return session.chosen ? nullptr : session.nodevice;
}

int gpudeviceproperties(gpuproperties* p) {
    memset(p, 0, sizeof *p);
    choosedevice();
    if (!session.chosen) return fail(CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    char name[128] = "", platformname[128] = "";
    query(CL_DEVICE_NAME, "CL_DEVICE_NAME", sizeof name - 1, name);
    cl_uint units = 0;
    query(CL_DEVICE_MAX_COMPUTE_UNITS, "CL_DEVICE_MAX_COMPUTE_UNITS", sizeof units, &units);
    if (session.queryerror) return fail(session.queryerror, "%s", session.failedquery);
    const cl_int e = session.cl->GetPlatformInfo(session.platform, CL_PLATFORM_NAME, sizeof platformname - 1, platformname, nullptr);
    if (e != CL_SUCCESS) return fail(e, "the platform query CL_PLATFORM_NAME failed");
    const cl_device_type type = devicetype(session.device);
    const char* kind = (type & CL_DEVICE_TYPE_GPU)           ? "GPU"
                       : (type & CL_DEVICE_TYPE_CPU)         ? "CPU"
                       : (type & CL_DEVICE_TYPE_ACCELERATOR) ? "accelerator"
                                                             : "other";
    // The runtime's names may hold anything, a line end among it.
    snprintf(p->name, sizeof p->name, "%s (%s device of %s)", printable(name).c_str(), kind, printable(platformname).c_str());
    p->totalglobalmem = session.limits.globalmem;
    p->sharedmemperblock = session.limits.localmem > 0x7fffffff ? 0x7fffffff : int(session.limits.localmem);
    p->maxthreadsperblock = session.limits.maxgroup > 0x7fffffff ? 0x7fffffff : int(session.limits.maxgroup);
    p->multiprocessors = int(units);
    // An NVIDIA device names its compute capability, which gives its cores
    // per multiprocessor; on other devices a compute unit counts as a core.
    cl_uint major = 0, minor = 0;
    if ((type & CL_DEVICE_TYPE_GPU) &&
        session.cl->GetDeviceInfo(session.device, 0x4000 /* CL_DEVICE_COMPUTE_CAPABILITY_MAJOR_NV */, sizeof major, &major, nullptr) ==
            CL_SUCCESS &&
        session.cl->GetDeviceInfo(session.device, 0x4001 /* CL_DEVICE_COMPUTE_CAPABILITY_MINOR_NV */, sizeof minor, &minor, nullptr) ==
            CL_SUCCESS) {
        p->major = int(major);
        p->minor = int(minor);
    } else {
        p->cores = int(units);
    }
    p->simulated = false;
    return 0;
}

const char* gpupreloadnotice() { return "Compiling the OpenCL kernels"; }

int gpupreload() {
    const int e = ensurecontext();
    if (e) return e;
    return session.program ? 0 : buildkernels();
}

// Runtimes finish a kernel for its work-group size and grid at its first
// launch (PoCL compiles one variant per work-group size, and another for
// large grids): one launch of each kernel that changes no word does that
// here. The repeating kernels with rep 0 and the others with n 0 touch no
// word; the shared-memory kernels with rep 0 write back what they read.
int gpuprepare(int grid, int block, int sharedbytes, gpuword* x) {
    if (!session.program) return 0;
    const gpuword constants[22] = {};
    for (int k = 0; k < 9; k++) {
        const int shared = sharekernel(k) ? sharedbytes : 0;
        if (grid <= 0 || block <= 0 || size_t(block) > grouplimit(k) || shared < 0 ||
            cl_ulong(shared) + session.kernellocal[k] > session.limits.localmem)
            continue;
        if (gpulaunch(gpukernel(k), grid, block, shared, 0, 0, constants, x)) return gpulasterror();
    }
    return gpusynchronize();
}

int gpumalloc(gpuword** p, size_t bytes) {
    *p = nullptr;
    int e = ensurecontext();
    if (e) return e;
    if (bytes > session.limits.maxalloc)
        return fail(CL_INVALID_BUFFER_SIZE, "a buffer of %zu bytes, above the device's %llu", bytes,
                    (unsigned long long)session.limits.maxalloc);
    cl_int error = CL_SUCCESS;
    cl_mem mem = session.cl->CreateBuffer(session.context, CL_MEM_READ_WRITE, bytes, nullptr, &error);
    if (!mem) return fail(error, "a buffer of %zu bytes", bytes);
    session.buffers.push_back({mem, bytes});
    *p = reinterpret_cast<gpuword*>(mem);
    return 0;
}

int gpufree(gpuword* p) {
    cl_mem mem = reinterpret_cast<cl_mem>(p);
    for (size_t i = 0; i < session.buffers.size(); i++) {
        if (session.buffers[i].mem == mem) {
            session.buffers.erase(session.buffers.begin() + long(i));
            const cl_int e = session.cl->ReleaseMemObject(mem);
            return e == CL_SUCCESS ? 0 : fail(e, "the buffer cannot be released");
        }
    }
    return fail(CL_INVALID_MEM_OBJECT, "not a buffer of this program");
}

int gpucopyin(gpuword* devicebuffer, const gpuword* host, size_t bytes) {
    const cl_int e = session.cl->EnqueueWriteBuffer(session.queue, reinterpret_cast<cl_mem>(devicebuffer), CL_TRUE, 0, bytes, host, 0,
                                            nullptr, nullptr);
    return e == CL_SUCCESS ? 0 : fail(e, "copying %zu bytes to the device", bytes);
}

int gpucopyout(gpuword* host, const gpuword* devicebuffer, size_t bytes) {
    const cl_int e = session.cl->EnqueueReadBuffer(session.queue, reinterpret_cast<cl_mem>(const_cast<gpuword*>(devicebuffer)),
                                           CL_TRUE, 0, bytes, host, 0, nullptr, nullptr);
    return e == CL_SUCCESS ? 0 : fail(e, "copying %zu bytes from the device", bytes);
}

// Checks the launch against the device's limits, then queues it. An error
// becomes the pending launch error as well as the result.
int gpulaunch(gpukernel kernel, int grid, int block, int sharedbytes, int n, int rep, const gpuword* c,
              gpuword* x) {
    const int k = int(kernel);
    int e = 0;
    if (!session.program)
        e = fail(CL_INVALID_PROGRAM_EXECUTABLE, "the kernels are not built");
    else if (block <= 0 || size_t(block) > grouplimit(k))
        e = fail(CL_INVALID_WORK_GROUP_SIZE, "%d threads per block; %s takes at most %zu on this device", block,
                 kernelnames[k], grouplimit(k));
    else if (grid <= 0)
        e = fail(CL_INVALID_GLOBAL_WORK_SIZE, "a grid of %d blocks", grid);
    else if (sharedbytes < 0 || cl_ulong(sharedbytes) + session.kernellocal[k] > session.limits.localmem)
        e = fail(CL_OUT_OF_RESOURCES, "%d bytes of shared memory per block; the device has %llu", sharedbytes,
                 (unsigned long long)(session.limits.localmem - session.kernellocal[k]));
    else if (cl_int a = setarguments(k, sharedbytes, n, rep, c, reinterpret_cast<cl_mem>(x)); a != CL_SUCCESS)
        e = fail(a, "the arguments of %s", kernelnames[k]);
    else {
        const size_t local = size_t(block), global = size_t(grid) * local;
        const cl_int q = session.cl->EnqueueNDRangeKernel(session.queue, session.kernels[k], 1, nullptr, &global, &local, 0, nullptr, nullptr);
        if (q != CL_SUCCESS) e = fail(q, "launching %s", kernelnames[k]);
    }
    if (e && !session.pending) session.pending = e;
    return e;
}

int gpusynchronize() {
    if (!session.queue) return 0;
    const cl_int e = session.cl->Finish(session.queue);
    return e == CL_SUCCESS ? 0 : fail(e, "waiting for the device");
}

int gpulasterror() {
    const int e = session.pending;
    session.pending = 0;
    return e;
}

const char* gpuerrortext(int code) {
    if (code == session.detailcode && session.detail[0]) return session.detail;
    return openclerrorname(code);
}

// OpenCL has no query of free device memory: what this program holds is
// counted as used.
int gpumeminfo(uint64_t* freebytes, uint64_t* totalbytes) {
    choosedevice();
    *freebytes = 0;
    *totalbytes = 0;
    if (!session.chosen) return fail(CL_DEVICE_NOT_FOUND, "%s", session.nodevice);
    uint64_t held = 0;
    for (const buffer& b : session.buffers) held += b.bytes;
    *totalbytes = session.limits.globalmem;
    *freebytes = held < session.limits.globalmem ? session.limits.globalmem - held : 0;
    return 0;
}

// The host's state stands for the device's.
gpusensors gpusensortext(char*, size_t) { return nosensors; }

void gpurelease() {
    if (!session.cl) return;
    for (const buffer& b : session.buffers) session.cl->ReleaseMemObject(b.mem);
    session.buffers.clear();
    for (cl_kernel& k : session.kernels) {
        if (k) session.cl->ReleaseKernel(k);
        k = nullptr;
    }
    if (session.program) session.cl->ReleaseProgram(session.program);
    if (session.queue) session.cl->ReleaseCommandQueue(session.queue);
    if (session.context) session.cl->ReleaseContext(session.context);
    session.program = nullptr;
    session.queue = nullptr;
    session.context = nullptr;
}
