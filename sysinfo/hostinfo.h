// The block of system-information lines every program prints and logs.
#pragma once

#include <vector>

#include <cstdint>

#include "armident.h"
#include "cpuident.h"
#include "platform.h"

constexpr int infolinecount = 10;
constexpr int infolinesize = 200;

// The lines by what they hold: the hardware group (heading, CPU codes, brand
// and measured clock, feature words), then what the system reports (heading,
// architecture and processors, version, memory, virtual space); the tenth
// stays empty.
enum infoline : int {
    infohardware,
    infocpu,
    infobrand,
    infofeatures,
    infosystem,
    infoprocessors,
    infoversion,
    infomemory,
    infovirtual,
};

// The two forms of the block: with the AVX word and the CPU line's ecx, edx
// and Model (tarnel-sse, kestrel, quorv, avxstart, sysinfo), or the Features
// Code line without AVX (tarnel-sse1, tarnel-i87, the GPU benchmark).
enum class infoform { withavx, featurescode };

// The machine a run describes: the processor's identification and the
// information lines.
struct hostrecord {
    cpuidrecord cpu;
    char lines[infolinecount][infolinesize];
};

// Identifies the processor, measures its clock and gives the record. Called
// once, on the main thread, before any benchmark work.
hostrecord hostinfo(infoform form);

// The headings the quorv and GPU logs carry at their end in place of the
// first line of each group: " Hardware  Information", " Windows  Information".
void useloginfoheadings(hostrecord* host);

// What hostinfo reads from the system, so that tests can supply any machine.
struct hostinputs {
    osversion os;
    systeminfo sys;
    memorystatus mem;
    cpuidfn cpuid;
    int (*clock)();
    // An AArch64 processor (architecture 12) is named by its identity, not by CPUID.
    bool isarm = false;
    armidentity arm;
    double quotaprocessors;  // the cgroup quota the process runs under; 0: none
    // The processors the process may use and those the system has online,
    // where it can say: fewer of the first are named.
    std::vector<int> allowed, online;
};
// This machine's values, the real CPUID instruction and the clock measurement.
void gathersystem(hostinputs* in);
hostrecord buildinfolines(const hostinputs& in, infoform form);

// Pure pieces of the block.
void formatosline(const osversion& v, char* out, int size);
const char* architecturetext(uint16_t architecture);
int megabytes(uintptr_t bytes);
