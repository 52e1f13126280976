#include "clockprobe.h"

void dependentadditions(int64_t n) {
    // Register-to-register additions: some processors fold an addition of an
    // immediate into the renaming of its register, which would break the
    // chain. The loop's own counter is independent and runs beside it.
    uint32_t x = 0, one = 1;
    for (int64_t i = 0; i < n; i += 16) {
        __asm__ volatile(
            "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
            "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
            "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
            "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
            : "+r"(x)
            : "r"(one));
    }
}
