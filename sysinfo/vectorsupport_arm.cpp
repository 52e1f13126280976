#include <cstdio>

#include "armident.h"
#include "vectorsupport.h"

uint64_t xgetbvinstruction() { return 0; }

// Advanced SIMD (NEON) is part of every AArch64 processor Linux runs on;
// SVE is the kernel's to report, with a vector length it lets programs use.
bool vectorsmissing(unsigned needs, cpuidfn, xgetbvfn, char* why, size_t size) {
    if (!(needs & needssve)) return false;
    const armidentity id = armfeaturesofthismachine();
    if (!(id.hwcap & hwcapsve)) {
        snprintf(why, size, "the processor reports no SVE (AT_HWCAP bit 22)");
        return true;
    }
    if (id.svebytes < 16) {
        snprintf(why, size, "the system gives no SVE vector length (PR_SVE_GET_VL)");
        return true;
    }
    return false;
}
