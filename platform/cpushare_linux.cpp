#include <ctime>

#include "cpushare.h"
#include "systemfile.h"

bool readprocesscputime(double* seconds) {
    timespec t;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return false;
    *seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    return true;
}

bool readcpupressure(uint64_t* microseconds) {
    char text[512];
    return readsystemfile("/proc/pressure/cpu", text, sizeof text) && parsepressuretotal(text, microseconds);
}

// The quota of one cgroup directory, false where it sets none.
static bool quotaof(const std::string& directory, int version, double* processors) {
    char a[64], b[64];
    if (version == 2) return readsystemfile((directory + "/cpu.max").c_str(), a, sizeof a) && parsecpumax(a, processors);
    return readsystemfile((directory + "/cpu.cfs_quota_us").c_str(), a, sizeof a) &&
           readsystemfile((directory + "/cpu.cfs_period_us").c_str(), b, sizeof b) && parsecfsquota(a, b, processors);
}

bool readthrottled(const cpuquota& q, uint64_t* microseconds) {
    char text[2048];
    if (!readsystemfile((q.cgroup + "/cpu.stat").c_str(), text, sizeof text)) return false;
    if (q.version == 2) return parsestatvalue(text, "throttled_usec", microseconds);
    uint64_t nanoseconds;
    if (!parsestatvalue(text, "throttled_time", &nanoseconds)) return false;
    *microseconds = nanoseconds / 1000;
    return true;
}

bool readcpuquota(cpuquota* q) {
    std::string text(65536, '\0');  // the mountinfo of a busy container host runs long
    std::string path, directory;
    int version;
    if (!readsystemfile("/proc/self/cgroup", text.data(), text.size()) || !parsecgroupline(text.c_str(), &path, &version))
        return false;
    if (!readsystemfile("/proc/self/mountinfo", text.data(), text.size()) ||
        !parsecgroupmount(text.c_str(), path, version, &directory))
        return false;
    // The run's cgroup and each above it up to the mount: the tightest quota holds.
    const size_t top = directory.size() - (path == "/" ? 0 : path.size());
    bool found = false;
    for (std::string d = directory;;) {
        double processors;
        if (quotaof(d, version, &processors) && (!found || processors < q->processors)) {
            q->processors = processors;
            q->cgroup = d;
            found = true;
        }
        const size_t slash = d.rfind('/');
        if (d.size() <= top || slash == std::string::npos || slash < top) break;
        d.resize(slash);
    }
    if (!found) return false;
    q->version = version;
    q->hasthrottled = readthrottled(*q, &q->throttledmicroseconds);
    return true;
}
