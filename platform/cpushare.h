// The processor time a run gets: its own (all its threads together), the
// system's processor pressure (the time some runnable task waited for a
// processor) and the cgroup quota it runs under with the time the quota held
// it back. cpushare_linux.cpp reads them from the system's clocks, /proc and
// the cgroup files (v1 and v2); on Windows only the run's own time is read.
#pragma once

#include <cstdint>
#include <string>

// The process's processor time, user and system, of all its threads.
bool readprocesscputime(double* seconds);

// The processor pressure's "some" total (microseconds) since boot; false
// where the system does not keep it.
bool readcpupressure(uint64_t* microseconds);

// The tightest processor quota on the run's cgroup and its ancestors, in
// processors (quota / period), and the time it has held the cgroup's tasks
// back since it was made (microseconds), where the system counts it.
struct cpuquota {
    double processors;
    bool hasthrottled;
    uint64_t throttledmicroseconds;
    std::string cgroup;  // the directory whose quota it is (for reading throttled again)
    int version;         // 1 or 2
};
bool readcpuquota(cpuquota* q);
// The throttled time of the quota's cgroup now.
bool readthrottled(const cpuquota& q, uint64_t* microseconds);

// Pieces the readers are made of, for the tests.
// "some avg10=0.00 avg60=0.00 avg300=0.00 total=123\n..." -> 123.
bool parsepressuretotal(const char* text, uint64_t* microseconds);
// cgroup v2's cpu.max ("200000 100000", or "max 100000") as processors;
// false where there is no limit or the text is not a limit.
bool parsecpumax(const char* text, double* processors);
// cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us ("-1": no limit).
bool parsecfsquota(const char* quota, const char* period, double* processors);
// A cpu.stat key's value: "throttled_usec" (v2) or "throttled_time" (v1,
// nanoseconds).
bool parsestatvalue(const char* text, const char* key, uint64_t* value);
// The run's cgroup path for the processor controller from /proc/self/cgroup:
// the v1 line naming "cpu" among its controllers, else the v2 "0::" line.
// version says which.
bool parsecgroupline(const char* text, std::string* path, int* version);
// Where that cgroup lives: the mount of /proc/self/mountinfo that holds it
// (a v1 cgroup mount with the cpu option, or the cgroup2 mount), its root
// taken off the path. false where none does.
bool parsecgroupmount(const char* mountinfo, const std::string& path, int version, std::string* directory);
