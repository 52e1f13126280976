// Faults that test builds inject into the passes of the CPU benchmarks, to
// prove that the checks catch them. Always none in the programs themselves.
#pragma once

enum class passfault {
    none,
    wordunchanged,  // the last word of the array is never computed
    sliceskipped,   // the last slice of the array gets no passes
    passtoofew,     // every word gets one pass fewer than the row reports
};
extern passfault injectedfault;

// The fault that a test build's first argument names ("unchanged",
// "skipped", "toofew"); none for anything else.
passfault passfaultnamed(const char* name);
