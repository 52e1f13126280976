// What the outputs say of a CPU reliability run's verdicts in a few words:
// the comparison's columns, the check, the fleet job's node lines and the
// results page's grid of processors.
#pragma once

#include <string>
#include <vector>

#include "logmodel.h"

// "on processor 5 (package 0, core 5), again in 9 of 10 retests", "in
// memory at words 51200-51215, not on a processor", "on processor 5
// (package 0, core 5), not reproduced (0 of 10)".
std::string verdictphrase(const processorverdict& v);

// A CPU reliability run's words in a few words: "varied words from seed 7
// (2048 start values a report)", "replay of seed 7"; empty for the uniform
// words and a table.
std::string wordsphrase(const runrecord& r);

// The distinct phrases of the runs' verdicts, in the order they come.
std::vector<std::string> verdictphrases(const std::vector<const runrecord*>& runs);

// The processors command's lines: the phrases of every run's verdicts, then
// each run that did not pass without a verdict to say where: "no processor
// named in CudaLog.txt:1 (TITLE): failed: ...".
std::vector<std::string> processorlines(const logcontents& logs);
