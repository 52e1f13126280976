#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "processors.h"
#include "systemfile.h"

// Affinity sets sized for this machine's processor numbers, whatever they are.
constexpr int mostprocessors = 8192;

std::vector<int> allowedprocessors() {
    std::vector<int> out;
    cpu_set_t* set = CPU_ALLOC(mostprocessors);
    const size_t size = CPU_ALLOC_SIZE(mostprocessors);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0)
        for (int n = 0; n < mostprocessors; n++)
            if (CPU_ISSET_S(n, size, set)) out.push_back(n);
    CPU_FREE(set);
    return out;
}

std::vector<int> onlineprocessors() {
    std::string text;
    if (!readsystemtext("/sys/devices/system/cpu/online", &text, 65536)) return {};
    return parsecpulist(text.c_str());
}

static bool setaffinity(const std::vector<int>& numbers) {
    cpu_set_t* set = CPU_ALLOC(mostprocessors);
    const size_t size = CPU_ALLOC_SIZE(mostprocessors);
    CPU_ZERO_S(size, set);
    for (int n : numbers)
        if (n >= 0 && n < mostprocessors) CPU_SET_S(n, size, set);
    const bool done = pthread_setaffinity_np(pthread_self(), size, set) == 0;
    CPU_FREE(set);
    return done;
}

bool pinthread(int n) { return setaffinity({n}); }
void unpinthread(const std::vector<int>& set) { setaffinity(set); }

int currentprocessor() { return sched_getcpu(); }

// A file holding one integer (its line end allowed); false for anything else.
static bool readnumber(const char* path, int* value) {
    char text[32];
    if (!readsystemfile(path, text, sizeof text)) return false;
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || (*end && *end != '\n') || v < -1 || v > 1000000) return false;
    *value = int(v);
    return true;
}

bool microcodeof(const char* cpuinfo, int n, char* out, unsigned size) {
    // Blocks of "name\t: value" lines, each opened by "processor\t: N".
    bool inblock = false;
    for (const char* line = cpuinfo; line && *line; line = strchr(line, '\n'), line = line ? line + 1 : nullptr) {
        const char* colon = strchr(line, ':');
        const char* eol = strchr(line, '\n');
        if (!colon || (eol && colon > eol)) continue;
        std::string name(line, colon);
        while (!name.empty() && isspace((unsigned char)name.back())) name.pop_back();
        const char* value = colon + 1;
        while (*value == ' ' || *value == '\t') value++;
        if (name == "processor") inblock = atoi(value) == n && isdigit((unsigned char)*value);
        if (!inblock || name != "microcode") continue;
        // Only a revision in hexadecimal is taken: "0x8001250".
        size_t len = 0;
        if (value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return false;
        for (len = 2; isxdigit((unsigned char)value[len]); len++) {
        }
        if (len == 2 || len + 1 > size || (value[len] && value[len] != '\n')) return false;
        memcpy(out, value, len);
        out[len] = 0;
        return true;
    }
    return false;
}

processorplace readprocessorplace(int n) {
    processorplace p;
    char path[128], text[4096];
    const char* root = "/sys/devices/system/cpu";
    snprintf(path, sizeof path, "%s/cpu%d/topology/physical_package_id", root, n);
    readnumber(path, &p.package);
    snprintf(path, sizeof path, "%s/cpu%d/topology/die_id", root, n);
    readnumber(path, &p.die);
    // x86 shows 65535 where no cluster is known, AArch64 -1.
    snprintf(path, sizeof path, "%s/cpu%d/topology/cluster_id", root, n);
    if (!readnumber(path, &p.cluster) || p.cluster == 65535) p.cluster = -1;
    snprintf(path, sizeof path, "%s/cpu%d/topology/core_id", root, n);
    readnumber(path, &p.core);
    snprintf(path, sizeof path, "%s/cpu%d/topology/thread_siblings_list", root, n);
    if (readsystemfile(path, text, sizeof text)) {
        const std::vector<int> siblings = parsecpulist(text);
        for (size_t i = 0; i < siblings.size(); i++)
            if (siblings[i] == n) p.thread = int(i);
    }
    // /proc/cpuinfo of a large machine runs to megabytes: read it whole.
    std::string info;
    readsystemtext("/proc/cpuinfo", &info, 64u << 20);
    microcodeof(info.c_str(), n, p.microcode, sizeof p.microcode);
    return p;
}
