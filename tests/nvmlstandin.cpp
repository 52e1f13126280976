// A stand-in for the NVIDIA management library, libnvidia-ml.so.1, with the
// entries the GPU benchmark reads. What it answers is set by NVML_STANDIN:
// unset, set figures; "initfails", a driver that is not loaded; "nodevice",
// no device of that bus id; "partial", a device that offers the temperature
// and the clock only; "forged", the same with error words that hold a line
// end and an escape sequence. Its total energy grows by 1000 J at each read.
#include <cstdlib>
#include <cstring>

namespace {

const char* mode() {
    const char* m = getenv("NVML_STANDIN");
    return m ? m : "";
}
bool is(const char* m) { return strcmp(mode(), m) == 0; }
int device = 0;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int nvmlInit_v2() { return is("initfails") ? 9 : 0; }

__attribute__((visibility("default"))) int nvmlDeviceGetHandleByIndex_v2(unsigned index, void** d) {
    if (index != 0 || is("nodevice")) return 6;
    *d = &device;
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetHandleByPciBusId_v2(const char* bus, void** d) {
    if (strcmp(bus, "00000000:65:00.0") != 0 || is("nodevice")) return 6;
    *d = &device;
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetTemperature(void* d, int sensor, unsigned* t) {
    if (d != &device || sensor != 0) return 2;
    *t = 71;
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetClockInfo(void* d, int clock, unsigned* mhz) {
    if (d != &device || clock != 1) return 2;
    *mhz = 1755;
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetPowerUsage(void* d, unsigned* milliwatts) {
    if (d != &device) return 2;
    if (is("partial") || is("forged")) return 3;
    *milliwatts = 215250;
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetCurrentClocksThrottleReasons(void* d, unsigned long long* r) {
    if (d != &device) return 2;
    if (is("partial") || is("forged")) return 4;
    *r = 0x4 | 0x20;  // SW power cap, SW thermal slowdown
    return 0;
}

__attribute__((visibility("default"))) int nvmlDeviceGetTotalEnergyConsumption(void* d, unsigned long long* millijoules) {
    static unsigned long long total = 5000000;
    if (d != &device) return 2;
    if (is("partial") || is("forged")) return 3;
    *millijoules = total += 1000000;
    return 0;
}

__attribute__((visibility("default"))) const char* nvmlErrorString(int rc) {
    if (is("forged")) return "Not Supported\n  Run stopped by SIGKILL\x1b[2J";
    switch (rc) {
    case 2: return "Invalid Argument";
    case 3: return "Not Supported";
    case 4: return "Insufficient Permissions";
    case 6: return "Not Found";
    case 9: return "Driver Not Loaded";
    default: return "Unknown Error";
    }
}
}
