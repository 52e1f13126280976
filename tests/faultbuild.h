// The faults a test build injects, named by its first argument.
#pragma once

enum class fault {
    none,
    wordunchanged,   // the last word of the array is never computed
    sliceskipped,    // the last slice (quorv: the last step of eight words) gets no passes
    passtoofew,      // every word gets one pass fewer than the row reports
    arithmeticleft,  // the kernels run in the environment their threads start with
};
extern fault injectedfault;

// "unchanged", "skipped", "toofew", "arithmetic"; none for anything else.
fault faultnamed(const char* name);
