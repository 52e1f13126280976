// The floating-point environment the kernels are specified in: round to
// nearest, no flush to zero, no denormals-are-zero, every exception masked
// (MXCSR 0x1F80), and for x87 arithmetic 64-bit mantissas with round to
// nearest (control word 0x037F); on AArch64 round to nearest, no flush to
// zero, no default NaN, no trap (FPCR 0). A library loaded into the program, or
// whatever starts a thread, may leave another: every thread that runs
// kernels sets this one itself, and every known answer is formed in it.
#pragma once

#include <cstdint>

struct fpenvironment {
    uint32_t mxcsr;       // 0 where the processor has no SSE
    uint16_t x87control;  // 0 on AArch64
    uint64_t fpcr;        // AArch64's control register; 0 on x86
};

constexpr uint32_t kernelmxcsr = 0x1F80;
constexpr uint16_t kernelx87control = 0x037F;
constexpr uint64_t kernelfpcr = 0;

fpenvironment currentfpenvironment();
void setfpenvironment(const fpenvironment& e);

// Sets the kernels' environment in the calling thread and returns the one it
// replaced, for leavekernelarithmetic.
fpenvironment enterkernelarithmetic();
void leavekernelarithmetic(const fpenvironment& saved);

// The same for the threads and passes that run kernels (kernelthreads.cpp;
// a fault build of the tests links one that keeps the thread's environment,
// to show that the checks then fail).
fpenvironment enterkernelthreadarithmetic();

// Runs f in the kernels' environment and restores the caller's: the known
// answers are formed this way, whatever the calling thread holds.
template <class F>
auto inkernelarithmetic(F f) {
    const fpenvironment saved = enterkernelarithmetic();
    auto result = f();
    leavekernelarithmetic(saved);
    return result;
}
