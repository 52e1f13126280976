// The logs named on the command line: each file once, with the label its
// runs carry in a comparison.
#pragma once

#include <string>
#include <vector>

struct logsource {
    std::string path;   // as given; "-" for standard input
    std::string label;  // the user's (NAME=LOG), or the shortest distinct part of the path
    bool labelled = false;
};

// A path as the outputs show it: printable (a file's name may hold a line
// end, or bytes that are not UTF-8).
std::string shownpath(const std::string& path);

// LOG or NAME=LOG (a NAME holds no '/'; an argument that is itself a file is a file).
logsource sourceof(const std::string& argument);
// Labels the sources the user did not: the fewest trailing parts of each path
// (the file name left out where all share it) that no other path ends in.
void labelsources(std::vector<logsource>* sources);
