// The compiler, its version and the target of the build, from the
// compiler's own macros, for the build banners of the benchmarks.
#pragma once

#if defined(__clang__)
#define BUILDCOMPILER "Clang " __clang_version__
#elif defined(__GNUC__)
#define BUILDCOMPILER "GCC " __VERSION__
#else
#define BUILDCOMPILER "an unknown compiler"
#endif

#if defined(__x86_64__)
#define BUILDARCH "x86-64"
#elif defined(__i386__)
#define BUILDARCH "32-bit x86"
#elif defined(__aarch64__)
#define BUILDARCH "AArch64"
#else
#define BUILDARCH "an unknown processor"
#endif

#if defined(__linux__)
#define BUILDOS " Linux"
#elif defined(_WIN32)
#define BUILDOS " Windows"
#else
#define BUILDOS ""
#endif

#define BUILDTARGET BUILDARCH BUILDOS
