// A stand-in for the OpenCL loader (its SONAME is libOpenCL.so.1, so a
// program that has it preloaded gets it when it opens the loader): every entry
// goes on to the real loader (REAL_OPENCL names it), but the device query
// FAIL_DEVICE_QUERY (a number such as 0x1004) fails with CL_INVALID_VALUE,
// and where DEVICE_NAME or PLATFORM_NAME is set, the device or the platform
// has that name.
#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#include <CL/cl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

void* entry(const char* name) {
    static void* real = dlopen(getenv("REAL_OPENCL"), RTLD_NOW | RTLD_LOCAL);
    return real ? dlsym(real, name) : nullptr;
}

// A name query answered with text, as a runtime answers it.
cl_int answername(const char* name, size_t size, void* value, size_t* returned) {
    const size_t n = strlen(name) + 1;
    if (returned) *returned = n;
    if (value && size < n) return CL_INVALID_VALUE;
    if (value) memcpy(value, name, n);
    return CL_SUCCESS;
}

}  // namespace

#define FORWARD(result, name, params, args)                                          \
    extern "C" result name params {                                                  \
        return reinterpret_cast<result(*) params>(entry(#name)) args;                \
    }

FORWARD(cl_int, clGetPlatformIDs, (cl_uint n, cl_platform_id* p, cl_uint* c), (n, p, c))
FORWARD(cl_int, clGetDeviceIDs, (cl_platform_id p, cl_device_type t, cl_uint n, cl_device_id* d, cl_uint* c),
        (p, t, n, d, c))
FORWARD(cl_context, clCreateContext,
        (const cl_context_properties* p, cl_uint n, const cl_device_id* d,
         void(CL_CALLBACK* f)(const char*, const void*, size_t, void*), void* u, cl_int* e),
        (p, n, d, f, u, e))
FORWARD(cl_command_queue, clCreateCommandQueue, (cl_context c, cl_device_id d, cl_command_queue_properties p, cl_int* e),
        (c, d, p, e))
FORWARD(cl_program, clCreateProgramWithSource, (cl_context c, cl_uint n, const char** s, const size_t* l, cl_int* e),
        (c, n, s, l, e))
FORWARD(cl_int, clBuildProgram,
        (cl_program p, cl_uint n, const cl_device_id* d, const char* o, void(CL_CALLBACK* f)(cl_program, void*), void* u),
        (p, n, d, o, f, u))
FORWARD(cl_int, clGetProgramBuildInfo, (cl_program p, cl_device_id d, cl_program_build_info i, size_t s, void* v, size_t* r),
        (p, d, i, s, v, r))
FORWARD(cl_kernel, clCreateKernel, (cl_program p, const char* n, cl_int* e), (p, n, e))
FORWARD(cl_int, clGetKernelWorkGroupInfo,
        (cl_kernel k, cl_device_id d, cl_kernel_work_group_info i, size_t s, void* v, size_t* r), (k, d, i, s, v, r))
FORWARD(cl_int, clSetKernelArg, (cl_kernel k, cl_uint i, size_t s, const void* v), (k, i, s, v))
FORWARD(cl_int, clEnqueueNDRangeKernel,
        (cl_command_queue q, cl_kernel k, cl_uint d, const size_t* o, const size_t* g, const size_t* l, cl_uint n,
         const cl_event* w, cl_event* e),
        (q, k, d, o, g, l, n, w, e))
FORWARD(cl_mem, clCreateBuffer, (cl_context c, cl_mem_flags f, size_t s, void* h, cl_int* e), (c, f, s, h, e))
FORWARD(cl_int, clEnqueueWriteBuffer,
        (cl_command_queue q, cl_mem m, cl_bool b, size_t o, size_t s, const void* p, cl_uint n, const cl_event* w,
         cl_event* e),
        (q, m, b, o, s, p, n, w, e))
FORWARD(cl_int, clEnqueueReadBuffer,
        (cl_command_queue q, cl_mem m, cl_bool b, size_t o, size_t s, void* p, cl_uint n, const cl_event* w, cl_event* e),
        (q, m, b, o, s, p, n, w, e))
FORWARD(cl_int, clFinish, (cl_command_queue q), (q))
FORWARD(cl_int, clReleaseMemObject, (cl_mem m), (m))
FORWARD(cl_int, clReleaseKernel, (cl_kernel k), (k))
FORWARD(cl_int, clReleaseProgram, (cl_program p), (p))
FORWARD(cl_int, clReleaseCommandQueue, (cl_command_queue q), (q))
FORWARD(cl_int, clReleaseContext, (cl_context c), (c))

extern "C" cl_int clGetDeviceInfo(cl_device_id d, cl_device_info i, size_t s, void* v, size_t* r) {
    const char* failing = getenv("FAIL_DEVICE_QUERY");
    if (failing && cl_device_info(strtoul(failing, nullptr, 0)) == i) return CL_INVALID_VALUE;
    if (i == CL_DEVICE_NAME && getenv("DEVICE_NAME")) return answername(getenv("DEVICE_NAME"), s, v, r);
    return reinterpret_cast<cl_int (*)(cl_device_id, cl_device_info, size_t, void*, size_t*)>(entry("clGetDeviceInfo"))(
        d, i, s, v, r);
}

extern "C" cl_int clGetPlatformInfo(cl_platform_id p, cl_platform_info i, size_t s, void* v, size_t* r) {
    if (i == CL_PLATFORM_NAME && getenv("PLATFORM_NAME")) return answername(getenv("PLATFORM_NAME"), s, v, r);
    return reinterpret_cast<cl_int (*)(cl_platform_id, cl_platform_info, size_t, void*, size_t*)>(entry("clGetPlatformInfo"))(
        p, i, s, v, r);
}
