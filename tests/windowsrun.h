// Running the Windows programs under Wine beside the Linux builds, and
// comparing what the two print and log.
#pragma once

#include <string>
#include <vector>

#include "runprogram.h"

// A Linux program of the build, and the Windows one of the same name.
std::string linuxprogram(const std::string& name);
std::string windowsprogram(const std::string& name);

// Text without its carriage returns (Wine writes text-mode CRLF line ends).
std::string withoutcr(std::string text);

// Runs path under Wine in dir, with env added to the environment; its
// output without carriage returns.
runresult runwindows(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                     std::vector<std::string> env = {});

// Each table row with its timing columns left out: the test, words, ops,
// passes, first result and verdict.
std::vector<std::string> rows(const std::string& text);

// A line with what differs between two runs and two systems masked.
std::string masked(std::string l);

// The same lines, one by one, but for what masked() hides.
void expectsamelayout(const std::string& linuxtext, const std::string& windowstext, const std::string& what);

// The Linux process of the Windows program exe that Wine runs in dir,
// waited for up to 10 seconds; 0 for none.
int waitwindowsprocess(const std::string& dir, const std::string& exe);
