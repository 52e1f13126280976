// The word type of a GPU benchmark build: double with GPU_DOUBLE, else float.
#pragma once

#ifdef GPU_DOUBLE
typedef double gpuword;
#else
typedef float gpuword;
#endif
