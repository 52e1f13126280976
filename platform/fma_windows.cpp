// The Windows builds' fmaf and fma: the MinGW-w64 runtime's round twice, so
// these take their place at link time (this library comes before it), and
// the host's known answers and the simulated device's fused multiply-adds on
// processors without FMA round once, as a device does.
#include "fusedmuladd.h"

extern "C" float fmaf(float a, float b, float c) { return roundedfmaf(a, b, c); }
extern "C" double fma(double a, double b, double c) { return roundedfma(a, b, c); }
