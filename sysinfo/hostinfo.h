// The block of system-information lines every program prints and logs.
#pragma once

#include <cstdint>

#include "cpuident.h"
#include "platform.h"

constexpr int infolinecount = 10;
constexpr int infolinesize = 200;
extern char infolines[infolinecount][infolinesize];

// Identifies the processor, measures its clock and fills infolines and
// cpuident. Called once, on the main thread, before any benchmark work.
void hostinfo();

// What hostinfo reads from the system, so that tests can supply any machine.
struct hostinputs {
    osversion os;
    systeminfo sys;
    memorystatus mem;
    cpuidfn cpuid;
    int (*clock)();
};
// This machine's values, the real CPUID instruction and the clock measurement.
void gathersystem(hostinputs* in);
void buildinfolines(const hostinputs& in);

// Pure pieces of the block.
void formatosline(const osversion& v, char* out, int size);
const char* architecturetext(uint16_t architecture);
int megabytes(uintptr_t bytes);
