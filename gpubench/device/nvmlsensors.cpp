#include "nvmlsensors.h"

#include <cstdio>
#include <cstring>

#include "outsidetext.h"
#include "platform.h"

namespace {

// The entries of NVML's C interface this reader calls.
using nvmldevice = void*;
using initfn = int (*)();
using byindexfn = int (*)(unsigned, nvmldevice*);
using bybusfn = int (*)(const char*, nvmldevice*);
using unsignedfn = int (*)(nvmldevice, int, unsigned*);
using powerfn = int (*)(nvmldevice, unsigned*);
using reasonsfn = int (*)(nvmldevice, unsigned long long*);
using energyfn = int (*)(nvmldevice, unsigned long long*);
using errorfn = const char* (*)(int);

constexpr int temperaturegpu = 0;  // NVML_TEMPERATURE_GPU
constexpr int clocksm = 1;         // NVML_CLOCK_SM

struct nvmlentries {
    void* library;
    bool initialised;
    initfn init;
    byindexfn byindex;
    bybusfn bybus;
    unsignedfn temperature, clock;
    powerfn power;
    reasonsfn reasons;
    energyfn energy;  // may be absent
    errorfn errortext;
};
// The library, opened once, and its entries: the record of the loaded
// library outlives the calls that read it.
nvmlentries nvml = {};

template <class F>
F entry(const char* name) {
    return reinterpret_cast<F>(libraryentry(nvml.library, name));
}

bool openentries(const char* library, char* problem, size_t size) {
    if (!nvml.library) {
        char reason[200];
        nvml.library = openlibrary(library, reason, sizeof reason);
        if (!nvml.library) {
            snprintf(problem, size, "%s cannot be opened: %s", library, reason);
            makeprintable(problem);
            return false;
        }
        nvml.init = entry<initfn>("nvmlInit_v2");
        nvml.byindex = entry<byindexfn>("nvmlDeviceGetHandleByIndex_v2");
        nvml.bybus = entry<bybusfn>("nvmlDeviceGetHandleByPciBusId_v2");
        nvml.temperature = entry<unsignedfn>("nvmlDeviceGetTemperature");
        nvml.clock = entry<unsignedfn>("nvmlDeviceGetClockInfo");
        nvml.power = entry<powerfn>("nvmlDeviceGetPowerUsage");
        nvml.reasons = entry<reasonsfn>("nvmlDeviceGetCurrentClocksEventReasons");
        if (!nvml.reasons) nvml.reasons = entry<reasonsfn>("nvmlDeviceGetCurrentClocksThrottleReasons");
        nvml.energy = entry<energyfn>("nvmlDeviceGetTotalEnergyConsumption");
        nvml.errortext = entry<errorfn>("nvmlErrorString");
    }
    if (!nvml.init || !nvml.byindex || !nvml.temperature || !nvml.clock || !nvml.power || !nvml.reasons) {
        snprintf(problem, size, "%s lacks the entries this program reads", library);
        return false;
    }
    return true;
}

void errorwords(int rc, char* text, size_t size) {
    const char* words = nvml.errortext ? nvml.errortext(rc) : nullptr;
    if (words)
        snprintf(text, size, "%s", words);
    else
        snprintf(text, size, "error %d", rc);
    makeprintable(text);  // the library's own words
}

}  // namespace

const char nvmllibrary[] = NVML_LIBRARY;

void readnvml(const char* library, const char* busid, nvmlreading* r) {
    memset(r, 0, sizeof *r);
    if (!openentries(library, r->problem, sizeof r->problem)) return;
    if (!nvml.initialised) {
        const int rc = nvml.init();
        char words[64];
        if (rc != 0) {
            errorwords(rc, words, sizeof words);
            snprintf(r->problem, sizeof r->problem, "NVML did not start: %s", words);
            return;
        }
        nvml.initialised = true;
    }
    nvmldevice device = nullptr;
    const int rc = busid[0] && nvml.bybus ? nvml.bybus(busid, &device) : nvml.byindex(0, &device);
    if (rc != 0) {
        char words[64];
        errorwords(rc, words, sizeof words);
        snprintf(r->problem, sizeof r->problem, "NVML does not know the device %s: %s", busid[0] ? busid : "0", words);
        makeprintable(r->problem);
        return;
    }
    r->opened = true;
    r->temperaturerc = nvml.temperature(device, temperaturegpu, &r->temperature);
    r->clockrc = nvml.clock(device, clocksm, &r->smclock);
    r->powerrc = nvml.power(device, &r->milliwatts);
    r->reasonsrc = nvml.reasons(device, &r->reasons);
    r->hasenergy = nvml.energy && nvml.energy(device, &r->millijoules) == 0;
    r->seconds = double(perfcounter()) / double(perffrequency());
    const int codes[4] = {r->temperaturerc, r->clockrc, r->powerrc, r->reasonsrc};
    for (int i = 0; i < 4; i++)
        if (codes[i]) errorwords(codes[i], r->errors[i], sizeof r->errors[i]);
}

void throttlereasonnames(unsigned long long reasons, char* text, size_t size) {
    static const char* const names[] = {"GPU idle",     "applications clocks setting", "SW power cap",
                                        "HW slowdown",  "sync boost",                  "SW thermal slowdown",
                                        "HW thermal slowdown", "HW power brake slowdown", "display clock setting"};
    int at = snprintf(text, size, "%s", reasons ? "" : "none");
    for (int bit = 0; bit < 64 && at >= 0 && size_t(at) < size; bit++) {
        if (!(reasons >> bit & 1)) continue;
        const char* comma = at ? ", " : "";
        if (bit < 9)
            at += snprintf(text + at, size - at, "%s%s", comma, names[bit]);
        else
            at += snprintf(text + at, size - at, "%sbit %d", comma, bit);
    }
}

bool nvmlaverage(const nvmlreading& before, const nvmlreading& after, double* watts) {
    if (!before.hasenergy || !after.hasenergy || !(after.seconds > before.seconds) || after.millijoules < before.millijoules)
        return false;
    *watts = double(after.millijoules - before.millijoules) / 1000.0 / (after.seconds - before.seconds);
    return true;
}

void nvmlfigures(const nvmlreading& r, char* text, size_t size, double averagewatts) {
    if (!r.opened) {
        snprintf(text, size, "%s", r.problem);
        return;
    }
    char parts[4][200];
    if (r.temperaturerc == 0)
        snprintf(parts[0], sizeof parts[0], "%u C", r.temperature);
    else
        snprintf(parts[0], sizeof parts[0], "temperature not read (%s)", r.errors[0]);
    if (r.clockrc == 0)
        snprintf(parts[1], sizeof parts[1], "SM clock %u MHz", r.smclock);
    else
        snprintf(parts[1], sizeof parts[1], "SM clock not read (%s)", r.errors[1]);
    if (r.powerrc == 0 && averagewatts >= 0)
        snprintf(parts[2], sizeof parts[2], "power %.1f W (%.1f W since the last line)", r.milliwatts / 1000.0, averagewatts);
    else if (r.powerrc == 0)
        snprintf(parts[2], sizeof parts[2], "power %.1f W", r.milliwatts / 1000.0);
    else
        snprintf(parts[2], sizeof parts[2], "power not read (%s)", r.errors[2]);
    if (r.reasonsrc == 0) {
        char names[140];
        throttlereasonnames(r.reasons, names, sizeof names);
        snprintf(parts[3], sizeof parts[3], "throttle reasons %s", names);
    } else {
        snprintf(parts[3], sizeof parts[3], "throttle reasons not read (%s)", r.errors[3]);
    }
    snprintf(text, size, "%s, %s, %s, %s", parts[0], parts[1], parts[2], parts[3]);
}
