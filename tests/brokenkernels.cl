// Kernel source that does not compile: the OpenCL device's fault build shows
// how a compilation failure is reported.
__kernel void calc2(int n, float a, float b, __global float* x) { x[0] = notdeclared; }
