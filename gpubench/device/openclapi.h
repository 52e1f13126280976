// The OpenCL entry points the OpenCL device uses, taken from the ICD loader
// at run time: a machine without an OpenCL runtime still runs the program,
// which then finds no device.
#pragma once

#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#include <CL/cl.h>

#include <cstddef>

struct openclapi {
    decltype(&::clGetPlatformIDs) GetPlatformIDs;
    decltype(&::clGetPlatformInfo) GetPlatformInfo;
    decltype(&::clGetDeviceIDs) GetDeviceIDs;
    decltype(&::clGetDeviceInfo) GetDeviceInfo;
    decltype(&::clCreateContext) CreateContext;
    decltype(&::clCreateCommandQueue) CreateCommandQueue;
    decltype(&::clCreateProgramWithSource) CreateProgramWithSource;
    decltype(&::clBuildProgram) BuildProgram;
    decltype(&::clGetProgramBuildInfo) GetProgramBuildInfo;
    decltype(&::clCreateKernel) CreateKernel;
    decltype(&::clGetKernelWorkGroupInfo) GetKernelWorkGroupInfo;
    decltype(&::clSetKernelArg) SetKernelArg;
    decltype(&::clEnqueueNDRangeKernel) EnqueueNDRangeKernel;
    decltype(&::clCreateBuffer) CreateBuffer;
    decltype(&::clEnqueueWriteBuffer) EnqueueWriteBuffer;
    decltype(&::clEnqueueReadBuffer) EnqueueReadBuffer;
    decltype(&::clFinish) Finish;
    decltype(&::clReleaseMemObject) ReleaseMemObject;
    decltype(&::clReleaseKernel) ReleaseKernel;
    decltype(&::clReleaseProgram) ReleaseProgram;
    decltype(&::clReleaseCommandQueue) ReleaseCommandQueue;
    decltype(&::clReleaseContext) ReleaseContext;
};

// The entry points, loaded on the first call; nullptr when the loader or
// one of them is missing, with the reason in error.
const openclapi* openclentries(char* error, size_t errorsize);

// "CL_INVALID_WORK_GROUP_SIZE" and the like; "OpenCL error N" for others.
const char* openclerrorname(int code);
