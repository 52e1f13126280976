// Reading the small files the system shows its state in (sysfs, /proc,
// cgroup files) so that no read can stop a run: opened without waiting,
// only a regular file read, and at most a bounded number of bytes. Linux
// only; the Windows side asks the system's own calls.
#pragma once

#include <cstddef>

// The text of the file at path, at most size - 1 bytes, ended by 0; false
// where it cannot be opened, is not a regular file (a FIFO, a device, a
// directory) or holds nothing.
bool readsystemfile(const char* path, char* text, size_t size);

// Its first line, without the line end.
bool readsystemline(const char* path, char* text, size_t size);
