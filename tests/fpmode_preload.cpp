// Preloaded into a program by the tests (LD_PRELOAD), it leaves another
// floating-point environment wherever a program's code could start: in its
// constructor and at the start of every thread, as some libraries do.
// PRELOAD_FPMODE "upward": fesetround(FE_UPWARD), x87 and SSE alike;
// "mxcsr": only the SSE control register, rounding upward with flush to zero
// and denormals-are-zero; "fpcr" on AArch64: its control register, rounding
// upward with flush to zero and default NaNs.
#include <dlfcn.h>
#include <pthread.h>

#include <cfenv>
#include <cstdlib>
#include <cstring>

namespace {

void setmode() {
    const char* mode = getenv("PRELOAD_FPMODE");
#if defined(__aarch64__)
    if (mode && strcmp(mode, "fpcr") == 0) {
        unsigned long f;
        __asm__ volatile("mrs %0, fpcr" : "=r"(f));
        f = (f & ~(3ul << 22)) | 1ul << 22 | 1ul << 24 | 1ul << 25;  // rounding up, FZ, DN
        __asm__ volatile("msr fpcr, %0" : : "r"(f));
    } else {
#else
    if (mode && strcmp(mode, "mxcsr") == 0) {
        unsigned m;
        __asm__ volatile("stmxcsr %0" : "=m"(m));
        m = (m & ~0x6000u) | 0x4000u | 0x8040u;  // rounding up, FTZ, DAZ
        __asm__ volatile("ldmxcsr %0" : : "m"(m));
    } else {
#endif
        fesetround(FE_UPWARD);
    }
}

__attribute__((constructor)) void atload() { setmode(); }

struct start {
    void* (*body)(void*);
    void* arg;
};

void* startthread(void* p) {
    const start s = *static_cast<start*>(p);
    free(p);
    setmode();
    return s.body(s.arg);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg) {
    typedef int (*createfn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const createfn real = reinterpret_cast<createfn>(dlsym(RTLD_NEXT, "pthread_create"));
    start* s = static_cast<start*>(malloc(sizeof *s));
    if (!s) return real(thread, attr, body, arg);
    *s = {body, arg};
    const int error = real(thread, attr, startthread, s);
    if (error) free(s);
    return error;
}
