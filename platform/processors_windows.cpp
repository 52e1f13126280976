// The processors of the first processor group (the ones the process affinity
// mask covers, as the processor count of the information block does).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "processors.h"

constexpr int groupprocessors = int(sizeof(DWORD_PTR) * 8);

std::vector<int> allowedprocessors() {
    std::vector<int> out;
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return out;
    for (int n = 0; n < groupprocessors; n++)
        if (process & (DWORD_PTR(1) << n)) out.push_back(n);
    return out;
}

std::vector<int> onlineprocessors() {
    // The processors of the process's group: those its affinity can name.
    std::vector<int> out;
    const DWORD count = GetActiveProcessorCount(GetActiveProcessorGroupCount() > 1 ? 0 : ALL_PROCESSOR_GROUPS);
    for (int n = 0; n < int(count) && n < groupprocessors; n++) out.push_back(n);
    return out;
}

bool pinthread(int n) {
    if (n < 0 || n >= groupprocessors) return false;
    return SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << n) != 0;
}

void unpinthread(const std::vector<int>& set) {
    DWORD_PTR mask = 0;
    for (int n : set)
        if (n >= 0 && n < groupprocessors) mask |= DWORD_PTR(1) << n;
    if (mask) SetThreadAffinityMask(GetCurrentThread(), mask);
}

int currentprocessor() {
    PROCESSOR_NUMBER p;
    GetCurrentProcessorNumberEx(&p);
    return p.Group * groupprocessors + p.Number;
}

// Whether a relation's group masks hold processor n of group 0; its thread
// place among the mask's processors.
static bool holds(const GROUP_AFFINITY* masks, int count, int n, int* place) {
    for (int i = 0; i < count; i++) {
        if (masks[i].Group != 0 || !(masks[i].Mask & (KAFFINITY(1) << n))) continue;
        *place = __builtin_popcountll(uint64_t(masks[i].Mask & ((KAFFINITY(1) << n) - 1)));
        return true;
    }
    return false;
}

// The revision the registry records for processor n, where it has one.
static void readmicrocode(int n, char* out, unsigned size) {
    char key[80];
    snprintf(key, sizeof key, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\%d", n);
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return;
    unsigned char bytes[8] = {};
    DWORD type = 0, length = sizeof bytes;
    const LONG got = RegQueryValueExA(k, "Update Revision", nullptr, &type, bytes, &length);
    RegCloseKey(k);
    if (got == ERROR_SUCCESS && type == REG_BINARY && length == sizeof bytes) microcoderevisiontext(bytes, out, size);
}

processorplace readprocessorplace(int n) {
    processorplace p;
    if (n >= 0 && n < groupprocessors) readmicrocode(n, p.microcode, sizeof p.microcode);
    DWORD bytes = 0;
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &bytes);
    if (bytes == 0 || n < 0 || n >= groupprocessors) return p;
    std::vector<char> buffer(bytes);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &bytes)) return p;
    // Windows numbers no cores or packages: their order in the list does.
    int cores = 0, packages = 0;
    for (DWORD at = 0; at < bytes;) {
        auto* r = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + at);
        if (r->Size == 0) break;
        int place = 0;
        if (r->Relationship == RelationProcessorCore) {
            if (holds(r->Processor.GroupMask, r->Processor.GroupCount, n, &place)) {
                p.core = cores;
                p.thread = place;
            }
            cores++;
        } else if (r->Relationship == RelationProcessorPackage) {
            if (holds(r->Processor.GroupMask, r->Processor.GroupCount, n, &place)) p.package = packages;
            packages++;
        }
        at += r->Size;
    }
    return p;
}

bool microcodeof(const char*, int, char*, unsigned) { return false; }
