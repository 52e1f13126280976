// The logical processors a run's workers are placed on, and what the system
// says about each: where it sits (package, die, cluster, core, thread) and its
// microcode. processors_linux.cpp reads the kernel's affinity calls, sysfs
// and /proc/cpuinfo; processors_windows.cpp the Windows services.
#pragma once

#include <string>
#include <vector>

// The logical processors this process may run on, in increasing order;
// empty where the system cannot say.
std::vector<int> allowedprocessors();
// The logical processors the system has online, in increasing order; empty
// where it cannot say.
std::vector<int> onlineprocessors();

// Binds the calling thread to logical processor n; false where the system
// refuses (n not allowed, or offline).
bool pinthread(int n);
// Lets the calling thread run on every processor of set again.
void unpinthread(const std::vector<int>& set);

// The logical processor the calling thread runs on now; -1 where unknown.
int currentprocessor();

// Where a logical processor sits, -1 for what the system does not show,
// and its microcode revision ("0x8001250"), empty where not shown.
struct processorplace {
    int package = -1;
    int die = -1;
    int cluster = -1;  // the cores that share a cache below the package's (AArch64's clusters); -1 where none is shown
    int core = -1;
    int thread = -1;  // its place among its core's threads, from 0
    char microcode[24] = "";
};
processorplace readprocessorplace(int n);

// A CPU list as sysfs and the reliability test's log write it
// ("0-3,8,10-11", a line end allowed) as its numbers, ascending and each
// once; empty for a damaged one.
std::vector<int> parsecpulist(const char* text);
// Ascending numbers as such a list: "0-7,16-23".
std::string cpulisttext(const std::vector<int>& numbers);
// The Linux reader's piece, for the tests: the microcode of processor n in a
// /proc/cpuinfo text.
bool microcodeof(const char* cpuinfo, int n, char* out, unsigned size);
// The Windows reader's: the revision in the registry's eight bytes of the
// revision register ("Update Revision"); false where there is none.
bool microcoderevisiontext(const unsigned char bytes[8], char* out, unsigned size);
