// The CUDA builds' device state: NVML's figures for each device the run uses,
// found by their PCI bus ids (NVML and the CUDA runtime may number devices
// differently).
#include <cuda_runtime_api.h>

#include <mutex>

#include "gpudevice.h"
#include "nvmlsensors.h"

int gpubusid(gpudevice* d, char* busid, int size);

gpusensors gpusensortext(gpudevice* d, char* text, size_t size) {
    char busid[32] = "";
    if (gpubusid(d, busid, sizeof busid) != cudaSuccess) busid[0] = 0;
    nvmlreading r;
    {
        // The library is opened and started once, by whichever device's thread comes first.
        static std::mutex lock;
        std::lock_guard<std::mutex> g(lock);
        readnvml(nvmllibrary, busid, &r);
    }
    nvmlfigures(r, text, size);
    return r.opened ? sensorfigures : sensorproblem;
}
