// libFuzzer target: the log reader on any bytes, as one file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "logmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    logcontents logs;
    readlog("fuzz", std::string(reinterpret_cast<const char*>(data), size), &logs);
    return 0;
}
