// What distinguishes the GPU benchmark builds: precision (GPU_DOUBLE) and
// host width (the compiler's target).
#pragma once

#include "gpuword.h"

namespace gpubuild {
#ifdef GPU_DOUBLE
typedef double hostreal;  // host arithmetic of MFLOPS, calibration and megabytes
constexpr const char* precision = "Double Precision";
#else
typedef float hostreal;
constexpr const char* precision = "Single Precision";
#endif
#if defined(__x86_64__)
constexpr const char* prefix = "x64";
#else
constexpr const char* prefix = "x86";
#endif
constexpr int wordbytes = int(sizeof(gpuword));
}  // namespace gpubuild
