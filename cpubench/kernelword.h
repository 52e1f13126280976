// The word of the kernel form being compiled: float, or double where the
// form is built with KERNEL_DOUBLE.
#pragma once

#ifdef KERNEL_DOUBLE
typedef double kernelword;
#else
typedef float kernelword;
#endif
