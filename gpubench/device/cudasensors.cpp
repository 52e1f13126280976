// The CUDA builds' device state: NVML's figures for the device the run uses,
// found by its PCI bus id (NVML and the CUDA runtime may number devices
// differently).
#include <cuda_runtime_api.h>

#include "gpudevice.h"
#include "nvmlsensors.h"

gpusensors gpusensortext(char* text, size_t size) {
    char busid[32] = "";
    if (cudaDeviceGetPCIBusId(busid, sizeof busid, 0) != cudaSuccess) busid[0] = 0;
    nvmlreading r;
    readnvml(nvmllibrary, busid, &r);
    nvmlfigures(r, text, size);
    return r.opened ? sensorfigures : sensorproblem;
}
