// libFuzzer target: zorbin-report's readers and writers on any bytes.
#include <cstddef>
#include <cstdint>

#include "reportfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzreport(data, size);
    return 0;
}
