// What the OpenCL device costs outside the rows: the build of the nine
// kernels in gpupreload (cold or from the runtime's cache, as the caller's
// POCL_CACHE_DIR makes it), and one launch of one block, waited for or
// queued behind others. Prints: build seconds, launch-and-wait ms, queued ms.
#include <chrono>
#include <cstdio>

#include "gpudevice.h"

static double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main() {
    if (gpudevicecount() == 0) {
        printf("no OpenCL device: %s\n", gpunodevicereason() ? gpunodevicereason() : "");
        return 1;
    }
    double t = seconds();
    if (gpupreload()) return 1;
    const double build = seconds() - t;
    const int block = 256, launches = 2000;
    gpuword* x = nullptr;
    gpuword words[256] = {};
    const gpuword c[22] = {};
    if (gpumalloc(&x, sizeof words) || gpucopyin(x, words, sizeof words) || gpuprepare(1, block, sizeof words, x))
        return 1;
    t = seconds();
    for (int i = 0; i < launches; i++) {
        gpulaunch(kcalc2, 1, block, 0, block, 0, c, x);
        gpusynchronize();
    }
    const double waited = (seconds() - t) / launches;
    t = seconds();
    for (int i = 0; i < launches; i++) gpulaunch(kcalc2, 1, block, 0, block, 0, c, x);
    gpusynchronize();
    const double queued = (seconds() - t) / launches;
    if (gpulasterror()) return 1;
    printf("%.2f %.3f %.3f\n", build, waited * 1e3, queued * 1e3);
    gpurelease();
    return 0;
}
