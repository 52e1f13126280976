// Fused multiply-adds with one rounding, in plain arithmetic: for C
// libraries whose fmaf and fma round twice (the MinGW-w64 runtime's do).
// Each is correct for finite operands whose product and sum neither
// overflow nor fall below the smallest normal number; others fall back to
// the unfused form.
#pragma once

float roundedfmaf(float a, float b, float c);
double roundedfma(double a, double b, double c);
