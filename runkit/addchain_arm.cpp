#include "clockprobe.h"

void dependentadditions(int64_t n) {
    // Register-to-register additions, each waiting on the one before: one a
    // cycle on every AArch64 core. The loop's own counter runs beside them.
    uint32_t x = 0, one = 1;
    for (int64_t i = 0; i < n; i += 16) {
        __asm__ volatile(
            "add %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\t"
            "add %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\t"
            "add %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\t"
            "add %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1\n\tadd %w0, %w0, %w1"
            : "+r"(x)
            : "r"(one));
    }
}
