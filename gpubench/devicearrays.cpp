// The arrays both GPU modes compute on: a host array and the device's of
// one size, filled with the start value and sent, fetched back, released;
// and the device memory probe beside them.
#include "devicearrays.h"

#include <cstdio>
#include <cstring>

#include "dispatcher.h"
#include "gpudevice.h"
#include "platform.h"
#include "runcontrol.h"
#include "runending.h"

// A host or device array that cannot be had.
[[noreturn]] static void allocationfailure(const char* where, size_t bytes, const char* why) {
    char message[200];
    snprintf(message, sizeof message, " ERROR - cannot allocate %zu bytes of %s memory: %s\n", bytes, where, why);
    resourcefailure(message);
}

void setuparrays(gpustaterecord& gpustate) {
    const int64_t padded = int64_t(gpustate.threads) * ((int64_t(gpustate.words) + gpustate.threads - 1) / gpustate.threads);
    gpustate.bufbytes = size_t(padded) * gpubuild::wordbytes;
    gpustate.blocks = int32_t(padded / gpustate.threads);
    gpustate.sharedbytes = gpustate.threads * gpubuild::wordbytes;
    gpustate.hostbuf = static_cast<gpuword*>(alignedalloc(64, gpustate.bufbytes));
    if (!gpustate.hostbuf) allocationfailure("host", gpustate.bufbytes, "no memory");
    // The padding words of the last block are computed on by the
    // shared-memory kernels: they must hold values, never garbage.
    memset(gpustate.hostbuf, 0, gpustate.bufbytes);
    int error = gpumalloc(gpustate.device, &gpustate.devbuf, gpustate.bufbytes);
    if (error) allocationfailure("device", gpustate.bufbytes, gpuerrortext(gpustate.device, error));
    cudasafecall(gpustate.device,
                 gpuprepare(gpustate.device, gpustate.blocks, gpustate.threads, gpustate.sharedbytes, gpustate.devbuf),
                 __FILE_NAME__, __LINE__);
}

void setupwhere(gpustaterecord& gpustate, int calls) {
    if (!gpurecordswhere() || calls < 1) return;
    // One 32-bit multiprocessor number per block and launch, for the last 64
    // launches of a report at most, in words of the build's type.
    gpustate.wherecalls = calls < 64 ? calls : 64;
    const size_t numbers = size_t(gpustate.blocks) * size_t(gpustate.wherecalls);
    const size_t bytes = (numbers * sizeof(int32_t) + sizeof(gpuword) - 1) / sizeof(gpuword) * sizeof(gpuword);
    gpustate.wherehost.assign(numbers, -1);
    const int error = gpumalloc(gpustate.device, &gpustate.wherebuf, bytes);
    if (error) allocationfailure("device", bytes, gpuerrortext(gpustate.device, error));
    gpustate.wherebytes = bytes;
}

void fetchwhere(gpustaterecord& gpustate) {
    if (!gpustate.wherebuf) return;
    std::vector<gpuword> words(gpustate.wherebytes / sizeof(gpuword));
    cudasafecall(gpustate.device, gpucopyout(gpustate.device, words.data(), gpustate.wherebuf, gpustate.wherebytes),
                 __FILE_NAME__, __LINE__);
    memcpy(gpustate.wherehost.data(), words.data(), gpustate.wherehost.size() * sizeof(int32_t));
}

void releasearrays(gpustaterecord& gpustate) {
    alignedfree(gpustate.hostbuf);
    gpustate.hostbuf = nullptr;
    if (gpustate.devbuf) gpufree(gpustate.device, gpustate.devbuf);
    gpustate.devbuf = nullptr;
    if (gpustate.wherebuf) gpufree(gpustate.device, gpustate.wherebuf);
    gpustate.wherebuf = nullptr;
}

void fillandsend(gpustaterecord& gpustate) {
    for (int i = 0; i < gpustate.words; i++) gpustate.hostbuf[i] = gpustartvalue;
    cudasafecall(gpustate.device, gpucopyin(gpustate.device, gpustate.devbuf, gpustate.hostbuf, gpustate.bufbytes),
                 __FILE_NAME__, __LINE__);
}

void fillandsendpool(gpustaterecord& gpustate, const gpuword* pool, int size) {
    for (int i = 0; i < gpustate.words; i++) gpustate.hostbuf[i] = pool[i % size];
    cudasafecall(gpustate.device, gpucopyin(gpustate.device, gpustate.devbuf, gpustate.hostbuf, gpustate.bufbytes),
                 __FILE_NAME__, __LINE__);
}

void fetcharray(gpustaterecord& gpustate) {
    cudasafecall(gpustate.device, gpucopyout(gpustate.device, gpustate.hostbuf, gpustate.devbuf, gpustate.bufbytes),
                 __FILE_NAME__, __LINE__);
}

void memprobe(gpustaterecord& gpustate, gpurunrecord& gpurun) {
    const int error = gpumeminfo(gpustate.device, &gpustate.freemem, &gpustate.totalmem);
    if (error) {
        if (!gpurun.memoryerror) gpurun.memoryerror = error;
        return;
    }
    if (gpustate.freemem > gpustate.maxfree) gpustate.maxfree = gpustate.freemem;
    if (gpustate.freemem < gpustate.minfree) gpustate.minfree = gpustate.freemem;
}
