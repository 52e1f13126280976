// The faults a test build injects, named by its first argument.
#pragma once

enum class fault {
    none,
    wordunchanged,   // the last word of the array is never computed
    sliceskipped,    // the last slice (quorv: the last step of eight words) gets no passes
    passtoofew,      // every word gets one pass fewer than the row reports
    arithmeticleft,  // the kernels run in the environment their threads start with
    processorwrong,  // a bit of the words computed on one logical processor flips
    wordwrong,       // a bit of one word flips, whatever processor computes it
    wrongonce,       // that word's bit flips once, in the first row that is checked
};
extern fault injectedfault;
// The processor of processorwrong, and the word of wordwrong and wrongonce.
extern int faultyprocessor;
constexpr int faultyword = 51203;

// "unchanged", "skipped", "toofew", "arithmetic", "processor:N", "word",
// "once"; none for anything else.
fault faultnamed(const char* name);
