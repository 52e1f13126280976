// Reading the small files the system shows its state in (sysfs, /proc,
// cgroup files) so that no read can stop a run: opened without waiting,
// only a regular file read, and at most a bounded number of bytes. Linux
// only; the Windows side asks the system's own calls.
#pragma once

#include <cstddef>
#include <string>

// The text of the file at path, at most size - 1 bytes, ended by 0; false
// where it cannot be opened, is not a regular file (a FIFO, a device, a
// directory) or holds nothing.
bool readsystemfile(const char* path, char* text, size_t size);

// The text of a file that may run to megabytes (/proc/cpuinfo of a large
// machine), at most most bytes, by the same rules.
bool readsystemtext(const char* path, std::string* text, size_t most);

// Its first line, without the line end.
bool readsystemline(const char* path, char* text, size_t size);
