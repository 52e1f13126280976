#include "fpenvironment.h"

// FPCR: RMode (bits 22-23) 0 rounds to nearest, FZ (24) and FZ16 (19) flush
// nothing, DN (25) keeps NaNs' payloads, AH and FIZ (1, 0) keep the IEEE
// behaviour, and no exception traps (bits 8-15).
fpenvironment currentfpenvironment() {
    fpenvironment e = {0, 0, 0};
    __asm__ volatile("mrs %0, fpcr" : "=r"(e.fpcr));
    return e;
}

void setfpenvironment(const fpenvironment& e) {
    const uint64_t fpcr = e.fpcr;
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
}

fpenvironment enterkernelarithmetic() {
    const fpenvironment saved = currentfpenvironment();
    setfpenvironment({0, 0, kernelfpcr});
    return saved;
}

void leavekernelarithmetic(const fpenvironment& saved) { setfpenvironment(saved); }
