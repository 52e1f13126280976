#include "readinfo.h"

#include <climits>

#include "figures.h"
#include "linereading.h"

namespace {

// The processors line without what follows its CPUs: "  ARCH processor
// architecture, 8 CPUs" (its trailing blank taken off), "... 1 CPU".
std::string cpusformat(std::string_view cpus) {
    std::string f = std::string("  %s") + loglines::infoarchitecture + std::string(cpus);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    return f;
}
const std::string cpusline = cpusformat(loglines::infocpus);
const std::string onecpuline = cpusformat(loglines::infoonecpu);

// The tail a line may end with (the binding, the quota), taken off *s and
// read by its format; false where *s does not end so.
bool taketail(std::string_view* s, std::string_view format, linescan::fields* f) {
    const size_t at = s->rfind(loglines::prefixof(format));
    if (at == std::string_view::npos || !linescan::scan(s->substr(at), format, f)) return false;
    s->remove_suffix(s->size() - at);
    return true;
}

}  // namespace

bool readinfoline(std::string_view s, inforeading* at, machinerecord* m, bool* last, std::string* problem) {
    long long v;
    linescan::fields f;
    if (at->afterarchitecture) {
        at->afterarchitecture = false;
        // Anything else is read as itself.
        if (linescan::scan(s, loglines::infoversion, &f)) {
            m->os = trimmed(s);
            return true;
        }
    }
    for (const char* heading :
         {loglines::infocpuidhead, loglines::infoarmhead, loglines::infohardwarehead, loglines::infowindowshead, loglines::infosystemhead})
        if (s == heading) return true;
    // The feature words: x86's from MMX on, AArch64's after its name.
    if (startswith(s, std::string("  ") + loglines::infohasmmx) || startswith(s, std::string("  ") + loglines::infonommx) ||
        startswith(s, loglines::prefixof(loglines::infoarmfeatures)))
        return true;
    if (startswith(s, loglines::infocpuprefix)) {
        m->cpuline = trimmed(s);
        return true;
    }
    linescan::fields clock;
    if (startswith(s, "  ") && endswith(s, loglines::betweenfields(loglines::infoclock, 0)) &&
        linescan::scan(s, loglines::infomeasured, &f)) {
        const std::string_view figure = f[1].substr(1, f[1].size() > 4 ? f[1].size() - 5 : 0);
        if (!linescan::scan(f[1], loglines::infoclock, &clock) || !unsignedin(clock[0], 0, 1000000, &v)) {
            *problem = damaged("MHz", figure);
            return true;
        }
        m->mhz = int(v);
        m->processor = trimmed(f[0]);
        return true;
    }
    // (Searched only in a line that ends as the processors line can.)
    const bool processorsend = endswith(s, "CPUs") || endswith(s, "CPU") || endswith(s, loglines::betweenfields(loglines::infobound, 2)) ||
                               endswith(s, loglines::betweenfields(loglines::infoquota, 0));
    if (processorsend && s.find(loglines::infoarchitecture) != std::string_view::npos) {
        // "8 CPUs", or "1 CPU" on one processor; "13 CPUs, limited to 2.00
        // by the cgroup quota" under a quota; "2 CPUs, bound to processors
        // 0-1 (2 of 16 online)" where the process may use fewer.
        std::string_view cpus = s;
        if (endswith(cpus, loglines::betweenfields(loglines::infoquota, 0))) {
            double processors;
            if (!taketail(&cpus, loglines::infoquota, &f) || !fixeddecimal(f[0], 2, &processors)) {
                *problem = damaged("quota", f[0]);
                return true;
            }
            m->quotaprocessors = processors;
        }
        const std::string_view before = cpus;
        if (endswith(cpus, loglines::betweenfields(loglines::infobound, 2)) && taketail(&cpus, loglines::infobound, &f))
            m->bound = "processors " + std::string(before.substr(cpus.size() + prefix<loglines::infobound>.size()));
        const bool one = linescan::scan(cpus, onecpuline, &f);
        if (one || linescan::scan(cpus, cpusline, &f)) {
            at->afterarchitecture = true;
            if (one)
                m->cpus = 1;
            else if (unsignedin(f[1], 0, 1 << 20, &v))
                m->cpus = int(v);
            else
                *problem = damaged("CPUs", f[1]);
            return true;
        }
        if (endswith(cpus, " CPUs") || endswith(cpus, " CPU")) {
            at->afterarchitecture = true;
            const std::string_view after = cpus.substr(cpus.find(loglines::infoarchitecture) + std::string_view(loglines::infoarchitecture).size());
            *problem = damaged("CPUs", firstword(after));
            return true;
        }
        return false;
    }
    if (startswith(s, prefix<loglines::infomemory>)) {
        if (!linescan::scan(s, loglines::infomemory, &f) || !unsignedin(f[0], 0, 1LL << 40, &v)) {
            *problem = damaged("memory", firstword(s.substr(prefix<loglines::infomemory>.size())));
            return true;
        }
        m->memorymb = int(v > INT_MAX ? INT_MAX : v);
        return true;
    }
    if (startswith(s, prefix<loglines::infovirtual>)) {
        *last = true;
        return true;
    }
    return false;
}
