// The CUDA builds' device state: NVML's figures for each device the run uses,
// found by their PCI bus ids (NVML and the CUDA runtime may number devices
// differently).
#include <cuda_runtime_api.h>

#include <map>
#include <mutex>
#include <string>

#include "gpudevice.h"
#include "nvmlsensors.h"

int gpubusid(gpudevice* d, char* busid, int size);

gpusensors gpusensortext(gpudevice* d, char* text, size_t size, double* averagewatts) {
    char busid[32] = "";
    if (gpubusid(d, busid, sizeof busid) != cudaSuccess) busid[0] = 0;
    nvmlreading r;
    *averagewatts = -1;
    {
        // The library is opened and started once, by whichever device's
        // thread comes first; each device's last reading, for its energy
        // since, is kept by its bus id.
        static std::mutex lock;
        static std::map<std::string, nvmlreading> last;
        std::lock_guard<std::mutex> g(lock);
        readnvml(nvmllibrary, busid, &r);
        const auto before = last.find(busid);
        double watts;
        if (before != last.end() && nvmlaverage(before->second, r, &watts)) *averagewatts = watts;
        if (r.opened) last[busid] = r;
    }
    nvmlfigures(r, text, size, *averagewatts);
    return r.opened ? sensorfigures : sensorproblem;
}
