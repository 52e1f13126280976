#include "openclapi.h"

#include <cstdio>

#include "platform.h"

// The ICD loader's library, which every OpenCL runtime registers with
// (OPENCL_LOADER: libOpenCL.so.1, or OpenCL.dll on Windows).
static const char* const loadername = OPENCL_LOADER;

const openclapi* openclentries(char* error, size_t errorsize) {
    static openclapi api;
    static int state = 0;  // 0 not tried, 1 loaded, -1 missing
    static char reason[300];
    if (state == 0) {
        state = -1;
        void* library = openlibrary(loadername, reason, sizeof reason);
        bool complete = library != nullptr;
        // Each entry by its name; the first missing one is the reason.
#define ENTRY(name)                                                                                     \
    if (complete) {                                                                                     \
        api.name = reinterpret_cast<decltype(api.name)>(libraryentry(library, "cl" #name));             \
        if (!api.name) {                                                                                \
            snprintf(reason, sizeof reason, "%s has no entry cl%s", loadername, #name);                 \
            complete = false;                                                                           \
        }                                                                                               \
    }
        ENTRY(GetPlatformIDs)
        ENTRY(GetPlatformInfo)
        ENTRY(GetDeviceIDs)
        ENTRY(GetDeviceInfo)
        ENTRY(CreateContext)
        ENTRY(CreateCommandQueue)
        ENTRY(CreateProgramWithSource)
        ENTRY(BuildProgram)
        ENTRY(GetProgramBuildInfo)
        ENTRY(CreateKernel)
        ENTRY(GetKernelWorkGroupInfo)
        ENTRY(SetKernelArg)
        ENTRY(EnqueueNDRangeKernel)
        ENTRY(CreateBuffer)
        ENTRY(EnqueueWriteBuffer)
        ENTRY(EnqueueReadBuffer)
        ENTRY(Finish)
        ENTRY(ReleaseMemObject)
        ENTRY(ReleaseKernel)
        ENTRY(ReleaseProgram)
        ENTRY(ReleaseCommandQueue)
        ENTRY(ReleaseContext)
#undef ENTRY
        if (complete) state = 1;
    }
    if (state < 0) {
        snprintf(error, errorsize, "%s", reason);
        return nullptr;
    }
    return &api;
}

const char* openclerrorname(int code) {
    switch (code) {
    case CL_DEVICE_NOT_FOUND: return "CL_DEVICE_NOT_FOUND";
    case CL_DEVICE_NOT_AVAILABLE: return "CL_DEVICE_NOT_AVAILABLE";
    case CL_COMPILER_NOT_AVAILABLE: return "CL_COMPILER_NOT_AVAILABLE";
    case CL_MEM_OBJECT_ALLOCATION_FAILURE: return "CL_MEM_OBJECT_ALLOCATION_FAILURE";
    case CL_OUT_OF_RESOURCES: return "CL_OUT_OF_RESOURCES";
    case CL_OUT_OF_HOST_MEMORY: return "CL_OUT_OF_HOST_MEMORY";
    case CL_BUILD_PROGRAM_FAILURE: return "CL_BUILD_PROGRAM_FAILURE";
    case CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST: return "CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST";
    case CL_INVALID_VALUE: return "CL_INVALID_VALUE";
    case CL_INVALID_DEVICE: return "CL_INVALID_DEVICE";
    case CL_INVALID_CONTEXT: return "CL_INVALID_CONTEXT";
    case CL_INVALID_COMMAND_QUEUE: return "CL_INVALID_COMMAND_QUEUE";
    case CL_INVALID_MEM_OBJECT: return "CL_INVALID_MEM_OBJECT";
    case CL_INVALID_BUILD_OPTIONS: return "CL_INVALID_BUILD_OPTIONS";
    case CL_INVALID_PROGRAM_EXECUTABLE: return "CL_INVALID_PROGRAM_EXECUTABLE";
    case CL_INVALID_KERNEL_NAME: return "CL_INVALID_KERNEL_NAME";
    case CL_INVALID_KERNEL: return "CL_INVALID_KERNEL";
    case CL_INVALID_ARG_INDEX: return "CL_INVALID_ARG_INDEX";
    case CL_INVALID_ARG_VALUE: return "CL_INVALID_ARG_VALUE";
    case CL_INVALID_ARG_SIZE: return "CL_INVALID_ARG_SIZE";
    case CL_INVALID_KERNEL_ARGS: return "CL_INVALID_KERNEL_ARGS";
    case CL_INVALID_WORK_DIMENSION: return "CL_INVALID_WORK_DIMENSION";
    case CL_INVALID_WORK_GROUP_SIZE: return "CL_INVALID_WORK_GROUP_SIZE";
    case CL_INVALID_WORK_ITEM_SIZE: return "CL_INVALID_WORK_ITEM_SIZE";
    case CL_INVALID_GLOBAL_WORK_SIZE: return "CL_INVALID_GLOBAL_WORK_SIZE";
    case CL_INVALID_BUFFER_SIZE: return "CL_INVALID_BUFFER_SIZE";
    case CL_INVALID_OPERATION: return "CL_INVALID_OPERATION";
    case -1001: return "CL_PLATFORM_NOT_FOUND_KHR";
    default: {
        static char text[40];
        snprintf(text, sizeof text, "OpenCL error %d", code);
        return text;
    }
    }
}
