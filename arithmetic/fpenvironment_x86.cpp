#include "fpenvironment.h"

// Every x86-64 processor has SSE; a 32-bit program asks the processor.
static bool hasmxcsr() {
#if defined(__x86_64__)
    return true;
#else
    static const bool sse = __builtin_cpu_supports("sse");
    return sse;
#endif
}

fpenvironment currentfpenvironment() {
    fpenvironment e = {0, 0, 0};
    if (hasmxcsr()) __asm__ volatile("stmxcsr %0" : "=m"(e.mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(e.x87control));
    return e;
}

void setfpenvironment(const fpenvironment& e) {
    if (hasmxcsr()) {
        uint32_t m = e.mxcsr;
        __asm__ volatile("ldmxcsr %0" : : "m"(m));
    }
    uint16_t c = e.x87control;
    __asm__ volatile("fldcw %0" : : "m"(c));
}

fpenvironment enterkernelarithmetic() {
    const fpenvironment saved = currentfpenvironment();
    setfpenvironment({kernelmxcsr, kernelx87control, 0});
    return saved;
}

void leavekernelarithmetic(const fpenvironment& saved) { setfpenvironment(saved); }
