// One input through zorbin-report's readers and writers, as the fuzzer and
// the corpus test drive it: the bytes as a log read in one piece and
// streamed (64 KiB reads, the 64 KiB line bound), as a JSON baseline, and
// the runs read through every writer (summaries, CSV, JSON, comparison,
// check, page, the processors' lines, and the fleet's text, JSON and page). Aborts where a writer's output is not UTF-8, or holds a
// control character the format does not allow.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzzreport(const uint8_t* data, size_t size);
