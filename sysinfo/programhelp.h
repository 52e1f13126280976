// The help words every program answers as its first argument: "-h",
// "--help", "help" and "/?" print the usage text, "--version" the build
// banner. No option letter of any program starts with h, - or /, so no
// command line of a run changes meaning.
#pragma once

// Prints usage or version when argv[1] asks for them and returns true: the
// caller then ends with status 0, having run and written nothing.
bool answerhelp(int argc, char** argv, const char* usage, const char* version);
