#include "textformat.h"

#include <cstdio>

std::string vtextf(const char* format, va_list ap) {
    va_list again;
    va_copy(again, ap);
    char line[512];
    const int n = vsnprintf(line, sizeof line, format, ap);
    std::string out;
    if (n >= 0 && size_t(n) < sizeof line) {
        out.assign(line, size_t(n));
    } else if (n >= 0) {
        out.resize(size_t(n) + 1);
        vsnprintf(out.data(), out.size(), format, again);
        out.pop_back();
    }
    va_end(again);
    return out;
}

std::string textf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string out = vtextf(format, ap);
    va_end(ap);
    return out;
}
