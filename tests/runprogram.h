// Helpers for end-to-end tests: run a real program in a directory of its own
// with standard input from /dev/null, and read what it wrote.
#pragma once

#include <string>
#include <vector>

struct runresult {
    int status;       // exit status, or 128 + signal number
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs path with args in cwd; stdin is /dev/null. Environment additions are
// "NAME=value" texts.
runresult runprogram(const std::string& path, const std::vector<std::string>& args,
                     const std::string& cwd, const std::vector<std::string>& env = {});

// A program started in the background, its output going to files in cwd.
struct runningprogram {
    int pid;
    std::string outname, errname;
};
runningprogram startprogram(const std::string& path, const std::vector<std::string>& args,
                            const std::string& cwd, const std::vector<std::string>& env = {});
// Waits for it to end and reads its output.
runresult finishprogram(const runningprogram& p);
// Waits until the file holds text for which ready is true; false after
// timeout seconds (generous: tests must not depend on the machine's speed).
bool waitforfile(const std::string& path, bool (*ready)(const std::string& text), double timeout = 600);
// The same while p runs: false as soon as p has ended (it stays to be
// finished) without the file being ready.
bool waitforfile(const runningprogram& p, const std::string& path, bool (*ready)(const std::string& text),
                 double timeout = 600);

// Makes a tree of fixture files under root: "path=content" writes a file,
// "path/" makes a directory, "path|" a FIFO, "path -> target" a symbolic
// link, "path=content@0400" a file of that mode. false where any failed.
bool maketree(const std::string& root, const std::vector<std::string>& entries);

std::string maketempdir();
void removetree(const std::string& path);
std::string readfile(const std::string& path);
bool fileexists(const std::string& path);
std::vector<std::string> splitlines(const std::string& text);
// The processors this process may run on, those numbered below below
// (Wine's: 64).
std::vector<int> allowedcpus(int below = 1024);

// A directory that is removed when the test ends.
struct tempdir {
    std::string path = maketempdir();
    ~tempdir() { removetree(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};
