// CPU lists as sysfs and the reliability test's log write them.
#include <cctype>
#include <cstdlib>

#include "processors.h"

// Numbers above this are no processor of any machine the lists describe.
constexpr long mostlisted = 8192;

std::vector<int> parsecpulist(const char* text) {
    std::vector<int> out;
    const char* p = text;
    while (*p && *p != '\n') {
        char* end = nullptr;
        if (!isdigit((unsigned char)*p)) return {};
        long first = strtol(p, &end, 10), last = first;
        p = end;
        if (*p == '-') {
            if (!isdigit((unsigned char)p[1])) return {};
            last = strtol(p + 1, &end, 10);
            p = end;
        }
        if (last < first || last >= mostlisted) return {};
        for (long n = first; n <= last; n++) out.push_back(int(n));
        if (*p == ',') p++;
        else if (*p && *p != '\n') return {};
    }
    return out;
}

