// The state of an NVIDIA device from the driver's management library
// (NVML), opened at run time, so that a program without it still starts:
// temperature, SM clock, power, the energy since the driver loaded and the
// reasons the driver holds the clocks down. Each figure is read on its own; one the device does not offer is
// named with the library's reason.
#pragma once

#include <cstddef>

// libnvidia-ml.so.1 on Linux, nvml.dll on Windows.
extern const char nvmllibrary[];

struct nvmlreading {
    bool opened;       // the library is open and initialised
    char problem[240]; // why not, where not
    int temperaturerc, clockrc, powerrc, reasonsrc;  // 0 where read, else NVML's code
    unsigned temperature;       // degrees C
    unsigned smclock;           // MHz
    unsigned milliwatts;
    unsigned long long reasons; // bits of the clock throttle reasons
    char errors[4][64];         // the library's words for a failed figure
    // The total energy (Volta and later; the entry is absent from older
    // libraries), and when it was read (seconds on the perfcounter() clock).
    bool hasenergy;
    unsigned long long millijoules;
    double seconds;
};

// Reads the device with the PCI bus id busid ("0000:01:00.0"), or device 0
// where busid is empty, through the library at library. The library stays
// open for the process; a failed start is tried again at the next call.
void readnvml(const char* library, const char* busid, nvmlreading* r);

// The device's power from before to after by its total energy; false where
// either has none, no time passed or the counter went back (a driver reloaded).
bool nvmlaverage(const nvmlreading& before, const nvmlreading& after, double* watts);

// "71 C, SM clock 1755 MHz, power 215.3 W, throttle reasons none" (a failed
// figure: "power not read (Not Supported)"), with "power 215.3 W (212.0 W
// since the last line)" where the average (watts 0 or more) is known; or the
// problem.
void nvmlfigures(const nvmlreading& r, char* text, size_t size, double averagewatts = -1);

// The names of the throttle-reason bits: "SW power cap, HW slowdown";
// "none" for none.
void throttlereasonnames(unsigned long long reasons, char* text, size_t size);
