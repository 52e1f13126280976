// The pause of a spin-wait loop, as the OpenMP runtime's spin uses it: AArch64's YIELD.
#pragma once

inline void spinpause() { __asm__ volatile("yield" ::: "memory"); }
