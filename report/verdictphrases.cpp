#include "verdictphrases.h"

#include <algorithm>
#include <cstdlib>

#include "loglines.h"

// The package and core of a place: what names a part to take out.
static std::string shortplace(const std::string& place) {
    std::string out;
    size_t at = 0;
    while (at < place.size()) {
        size_t end = place.find(", ", at);
        if (end == std::string::npos) end = place.size();
        const std::string part = place.substr(at, end - at);
        if (part.rfind("package ", 0) == 0 || part.rfind("core ", 0) == 0) out += (out.empty() ? "" : ", ") + part;
        at = end + 2;
    }
    return out;
}

std::string verdictphrase(const processorverdict& v) {
    const std::string place = shortplace(v.place);
    const std::string processor = "on processor " + std::to_string(v.processor) + (place.empty() ? "" : " (" + place + ")");
    if (v.kind == "memory") return "in memory " + v.finding.substr(0, v.finding.find(" on ")) + ", not on a processor";
    if (v.kind == "processor") return processor + ", " + v.finding.substr(0, v.finding.find(", right in "));
    if (v.kind == "not reproduced") return processor + ", " + v.finding;
    return processor + ": " + v.finding;
}

std::vector<std::string> verdictphrases(const std::vector<const runrecord*>& runs) {
    std::vector<std::string> out;
    for (const runrecord* r : runs)
        for (const processorverdict& v : r->verdicts) {
            const std::string p = verdictphrase(v);
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    return out;
}

std::vector<int> processorlist(const std::string& text) {
    std::vector<int> out;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        if (*p < '0' || *p > '9') return {};
        const long first = strtol(p, &end, 10);
        long last = first;
        p = end;
        if (*p == '-') {
            if (p[1] < '0' || p[1] > '9') return {};
            last = strtol(p + 1, &end, 10);
            p = end;
        }
        if (last < first || last > 1000000 || out.size() + size_t(last - first) >= 65536) return {};
        for (long n = first; n <= last; n++) out.push_back(int(n));
        if (*p == ',') p++;
        else if (*p) return {};
    }
    return out;
}
