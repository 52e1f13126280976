// Files as zorbin-report writes them, and the tools it runs: the parts that
// differ between the systems (the rest goes through std::filesystem).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Creates path, which must not exist yet, for writing in binary, with the
// permissions a new file gets (the umask's on Linux). nullptr when it
// cannot, with errno set (EEXIST when it exists).
FILE* createnewfile(const std::string& path);

// Renames from to to, replacing a file that is there. False with errno set
// when it cannot.
bool replacefile(const std::string& from, const std::string& to);

// The length of the folder part of path, up to and with its last separator
// ('/', and on Windows also '\\' and a drive's ':'); 0 for a bare name.
size_t folderlength(const std::string& path);

// Whether a and b name one regular file (by any link).
bool sameregularfile(const std::string& a, const std::string& b);
// What names a regular file whatever its path (its device and number);
// empty for a path that is no regular file.
std::string regularfileidentity(const std::string& path);

// Letters and digits, hard to foresee, for names of temporary files.
std::string randomletters(int count);

// Makes a new folder for temporary files, for its owner alone, in the
// system's folder for them (/tmp; the user's temporary folder on Windows).
// Returns its name (without a separator at the end), or empty with the
// reason in *error.
std::string newtemporaryfolder(const std::string& prefix, std::string* error);

// Writes f's buffers out and has the system put them on the disk.
bool flushtodisk(FILE* f);

// Runs program, found on the PATH (on Windows also as program.exe), with
// args, and waits for it. Empty when it ended with status 0; else "cannot
// start PROGRAM: " and the system's words, or "PROGRAM failed".
std::string runfrompath(const std::string& program, const std::vector<std::string>& args);
