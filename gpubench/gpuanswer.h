// The known answer of a GPU row: the word that passes passes of the kernel's
// formula give from the start value, evaluated on the host in the build's
// word type with the multiply-adds the formulas name fused, as on the device,
// in the kernels' floating-point environment.
#pragma once

#include "gpuword.h"

// ops is 2, 8 or 32. The last answer is remembered (by each thread), so that reports of the
// same passes pay for it once; a word the formula no longer changes ends the
// evaluation.
gpuword gpuknownword(int ops, long long passes);
// The same from the start value start (varied words), not remembered.
gpuword gpuknownfrom(gpuword start, int ops, long long passes);
// answers[j] = gpuknownfrom(starts[j], ops, passes) for j below size, on
// as many host threads as there are processors.
void gpuknownanswers(const gpuword* starts, gpuword* answers, int size, int ops, long long passes);
