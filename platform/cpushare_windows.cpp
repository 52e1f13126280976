#include <windows.h>

#include "cpushare.h"

bool readprocesscputime(double* seconds) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
    auto ticks = [](const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    *seconds = double(ticks(kernel) + ticks(user)) / 1e7;  // 100-nanosecond ticks
    return true;
}

// Windows keeps no processor pressure, and a job object's rate limit is not
// a cgroup quota: neither is read.
bool readcpupressure(uint64_t*) { return false; }
bool readcpuquota(cpuquota*) { return false; }
bool readthrottled(const cpuquota&, uint64_t*) { return false; }
