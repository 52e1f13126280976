// The pause of a spin-wait loop, as the OpenMP runtime's spin uses it: x86's PAUSE.
#pragma once

inline void spinpause() { __builtin_ia32_pause(); }
