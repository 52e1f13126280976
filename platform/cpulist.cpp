// CPU lists as sysfs and the reliability test's log write them.
#include <cctype>
#include <cstdlib>
#include <string>

#include "processors.h"

// Numbers above this are no processor of any machine the lists describe.
constexpr long mostlisted = 8192;

std::vector<int> parsecpulist(const char* text) {
    // Each number once, in order, however often the ranges repeat it: a list
    // of any length gives at most mostlisted numbers.
    std::vector<bool> listed(mostlisted);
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
        for (long n = first; n <= last; n++) listed[size_t(n)] = true;
        if (*p == ',') p++;
        else if (*p && *p != '\n') return {};
    }
    std::vector<int> out;
    for (long n = 0; n < mostlisted; n++)
        if (listed[size_t(n)]) out.push_back(int(n));
    return out;
}


std::string cpulisttext(const std::vector<int>& numbers) {
    std::string list;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) j++;
        if (!list.empty()) list += ",";
        list += std::to_string(numbers[i]);
        if (j > i) {
            list += '-';
            list += std::to_string(numbers[j]);
        }
        i = j + 1;
    }
    return list;
}
