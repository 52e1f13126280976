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
    datawrong,       // on one processor, a product whose multiplicand's low fraction bits match a trigger gets a bit flipped
    loadedwrong,     // processorwrong, but only while at least loadedcount computations run at once
    longwrong,       // processorwrong, but only in computations of at least longwords words (a report's slices, never a retest's)
    stuckwrong,      // a bit of every word at index 1203 mod 16384 flips, whatever processor computes it
    movingwrong,     // a bit of one word of every computation flips, another word each time, whatever processor computes it
};
extern fault injectedfault;
// The processor of processorwrong and datawrong, and the word of wordwrong and wrongonce.
extern int faultyprocessor;
// processorwrong and its kinds: every processor named ("processor:5,7").
bool faultyon(int processor);
extern int loadedcount;
constexpr int longwords = 1024;
// datawrong's trigger: the multiplicand's fraction bits under triggermask
// equal trigger.
extern unsigned triggermask, trigger;
// The product of a faulty multiplier: a x b, with fraction bit 20 flipped
// where a's fraction matches the trigger.
float faultyproduct(float a, float b);
constexpr int faultyword = 51203;

// "unchanged", "skipped", "toofew", "arithmetic", "processor:N[,M...]",
// "loaded:N:COUNT", "long:N", "stuck", "moving", "word", "once", "data:N:BITS:VALUE" (the low BITS fraction bits equal to VALUE, on
// processor N; a model of the unfused single-precision formulas, so for the
// builds that compute them); none for anything else.
fault faultnamed(const char* name);
