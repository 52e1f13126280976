// The log files a file argument names, as the reader expands them itself
// (cmd.exe passes patterns on unexpanded, and a node list can be longer than
// any command line): the argument itself where it names a file; the files a
// pattern with * or ? in any of its parts matches ("run/fn*/TarnelLog.txt"),
// in sorted order, joined with the separator the pattern uses; and @LIST,
// the lines of the file LIST (one path or pattern a line; blank lines and a
// line end's CR left out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// At most this many files from one argument, from a list of at most so
// many bytes.
constexpr size_t mostexpandedfiles = 100000;
constexpr size_t mostlistbytes = 16u << 20;

struct expandedfiles {
    std::vector<std::string> files;
    std::string error;  // why the argument names no file; empty where it does
};
expandedfiles expandfileargument(const std::string& argument);

// A name against one part of a pattern: * stands for any run of characters,
// ? for one.
bool wildcardmatch(std::string_view pattern, std::string_view name);

// A file the command line names, whole up to most bytes (a fleet's status
// file, a list); false with the reason in error where it cannot be read.
bool readboundedfile(const std::string& path, size_t most, std::string* text, int* error);
