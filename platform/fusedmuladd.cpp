// Round to odd, then to nearest (Boldo and Melquiond): a sum rounded to odd
// in a format of at least two more bits, then rounded to nearest in the
// target format, is the sum rounded once.
#include "fusedmuladd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// s + e exactly, with s the rounded sum.
static void twosum(double a, double b, double* s, double* e) {
    const double sum = a + b;
    const double bb = sum - a;
    *e = (a - (sum - bb)) + (b - bb);
    *s = sum;
}

// a + b rounded to odd: the rounded sum, moved one step toward the exact sum
// when it is inexact and its last bit even.
static double oddsum(double a, double b) {
    double s, e;
    twosum(a, b, &s, &e);
    if (e == 0) return s;
    uint64_t bits;
    memcpy(&bits, &s, sizeof bits);
    if (bits & 1) return s;
    return std::nextafter(s, e > 0 ? INFINITY : -INFINITY);
}

static bool ordinary(double x) { return std::isfinite(x) && (x == 0 || std::fabs(x) >= 0x1p-960); }

float roundedfmaf(float a, float b, float c) {
    const double product = double(a) * double(b);  // exact: 48 bits
    if (!ordinary(product) || !std::isfinite(c)) return a * b + c;
    return float(oddsum(product, double(c)));
}

// a * b = high + low exactly (Dekker's product without a fused operation).
static void twoproduct(double a, double b, double* high, double* low) {
    const double split = 134217729.0;  // 2^27 + 1
    const double ta = split * a, tb = split * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    *high = a * b;
    *low = ((ah * bh - *high) + ah * bl + al * bh) + al * bl;
}

double roundedfma(double a, double b, double c) {
    double high, low;
    twoproduct(a, b, &high, &low);
    if (!ordinary(high) || !ordinary(c) || std::fabs(a) > 0x1p995 || std::fabs(b) > 0x1p995) return a * b + c;
    double th, tl;
    twosum(c, high, &th, &tl);
    return th + oddsum(tl, low);
}
