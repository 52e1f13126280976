// The help words every program answers as its first argument: "-h",
// "--help", "-help", "help", "-?", "/?", "/h" and "/help" print the usage
// text, "--version" the build banner. No option letter of any program starts with h, - or /, so no
// command line of a run changes meaning.
#pragma once

#include <string>

// Whether word is one of the help words.
bool ishelpword(const char* word);

// Prints usage or version when argv[1] asks for them and returns true: the
// caller then ends with status 0, having run and written nothing.
bool answerhelp(int argc, char** argv, const char* usage, const char* version);

// The name the program was started by: argv[0] without its folder and a
// ".exe"; fallback where there is none.
const char* programname(const char* argv0, const char* fallback);

// The exit-status paragraph of a usage text, wrapped to 79 columns: 0, 1
// with the program's own failures, 2 with what its checks find, 3 with what
// a machine may lack (nullptr where nothing can be), the stop status of
// this system, and 255 for the device errors of the GPU builds.
std::string exitstatuswords(const char* failures, const char* wrong, const char* lacking, bool deviceerrors);
