// The CPU reliability test's lines about its processors: where its workers
// were bound, each report's wrong words and retests (their figures are in
// the verdicts), and one verdict per processor.
#pragma once

#include <string>
#include <string_view>

#include "logmodel.h"

// True where s is one of them, its figures into run; problem names a
// damaged line.
bool readprocessorline(std::string_view s, int line, runrecord* run, std::string* problem);

// A run that ended without its verdicts (killed, cut short) gets one for
// each processor its reports named, made from their lines and marked so.
void verdictsfromreports(runrecord* run);
