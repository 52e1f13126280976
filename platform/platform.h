// Operating-system services the suite relies on, reduced to the values its
// callers read: platform_linux.cpp builds each one from the kernel's own
// interfaces, platform_windows.cpp from the Windows services; the build
// chooses one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// High-resolution counter: CLOCK_MONOTONIC in nanoseconds on Linux,
// QueryPerformanceCounter on Windows.
int64_t perfcounter();
// Counts per second of perfcounter(): 1 000 000 000 on Linux,
// QueryPerformanceFrequency on Windows.
int64_t perffrequency();
// Where perfcounter() reads from: the system's counter, from a file of its
// own in the platform library (clocksource_linux.cpp, clocksource_windows.cpp),
// so that a test program that defines this function drives a clock of its
// own and the programs link the system's.
int64_t perfcountersource();
int64_t monotonicnanoseconds();

// Platform ids of the version record. 0, 1 and 2 are the classic Windows
// families; Linux reports its own id.
enum : uint32_t {
    platformwin32s = 0,
    platformwin9x = 1,
    platformnt = 2,
    platformlinux = 100,
};

struct osversion {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformid;
    char csdversion[128];  // service-pack text, at most 127 characters
    char sysname[65];      // system name (platformlinux only)
};

struct systeminfo {
    uint16_t architecture;   // 0 Intel, 6 IA64, 9 AMD64, 0xFFFF unknown
    uint32_t processors;     // logical processors this process may use
    uint32_t processortype;  // 386 and 486 mark the pre-CPUID processors
};

// Byte counts as wide as an address of the build.
struct memorystatus {
    uintptr_t totalphys;
    uintptr_t availphys;
    uintptr_t totalvirtual;
    uintptr_t availvirtual;
};

void getversion(osversion* v);
void getsysteminfo(systeminfo* s);
void getmemorystatus(memorystatus* m);

// Heap memory aligned to alignment (a power of two) and freed by
// alignedfree; nullptr when none can be had.
void* alignedalloc(size_t alignment, size_t bytes);
void alignedfree(void* p);

// Whole pages, committed, readable and writable; nullptr when none can be had.
void* pagealloc(size_t bytes);
void pagefree(void* region, size_t bytes);

// Opens /dev/null on standard input, output or error where one is closed, so
// that no file the program opens later becomes one of them.
void guardstandarddescriptors();
// A write beyond the file-size limit, or to a pipe whose reader has gone
// (a console piped into head), fails with an error instead of ending the
// process.
void ignorewritesignals();
// Sends everything still written to the console to the null device: the
// console can no longer be written, and the run goes on without it.
void dropconsole();
// Makes a console that is no terminal (a file, a pipe) receive every line as
// it ends: line buffering on Linux; on Windows, whose C runtime treats line
// buffering as full buffering, no buffering (each formatted write is one).
void lineconsole();
// Writes text to standard output at once; safe inside a signal handler.
void consolewriteraw(const char* text);

// Opens a log for appending and reading ("a+"), creating it where missing;
// anything but a regular file (a directory, a FIFO, a device) is refused.
// nullptr on failure, with the reason in reason ("Is a directory", "not a
// regular file", "Permission denied", ...).
FILE* openlogfile(const char* name, char* reason, size_t reasonsize);

// An exclusive advisory lock on an open file, released when it is closed.
enum lockresult { lockheld, lockbusy, lockunsupported };
lockresult trylockfile(FILE* f);
lockresult waitlockfile(FILE* f);

// The signals that ask a run to stop: SIGINT, SIGTERM and SIGHUP on Linux;
// on Windows the console's Ctrl-C, Ctrl-Break and close events, numbered
// as SIGINT (2), SIGBREAK (21) and SIGHUP (1).
extern const int stopsignals[3];
// The handler is called from signal context (Windows: the console control
// thread) with the signal's number. Restored to the defaults by
// releasestopsignals.
void catchstopsignals(void (*handler)(int sig));
void releasestopsignals();
// Ends the process by sig as if it had not been caught.
[[noreturn]] void endbysignal(int sig);
// "SIGINT", "SIGTERM", "SIGHUP", "SIGBREAK", or "signal".
const char* signalname(int sig);
// The exit status of a run that a stop signal ended: 128 + sig on Linux;
// on Windows the status of a program ended by Ctrl-C (0xC000013A).
int stopexitstatus(int sig);
// That status in the usage texts' words.
extern const char stopstatuswords[];

// Waits for one key and reads it without echo (a terminal in raw mode on
// Linux, _getch on Windows); where standard input is not a console, reads
// one byte or ends at its end.
void readkey();

// Processors the calling thread may run on.
int threadprocessors();

// A program started beside this one, in the directory this program lies in.
// Linux returns only when the program cannot be found or started; Windows
// also when the child has ended (exited) or could not be waited for (lost).
enum childoutcome { childexited, childnotfound, childnotstarted, childlost };
struct childrun {
    childoutcome outcome;
    int status;         // the exit status
    char reason[256];   // the system's words for a failure
    char path[4160];    // the file tried (UTF-8): a path and a name of up to 63 characters
};
// Runs name from this program's own directory, directly (no shell, never the
// current directory or the PATH), with argv and this environment. On Linux
// the program becomes it (exec): one process, so a signal to the process
// group acts once, nothing outlives a kill, and its status is the status;
// the call returns only when it cannot be started. On Windows it runs as a
// child in a job that ends with this process; Ctrl-C and Ctrl-Break, which
// reach both through their console, are left to it, and this process waits
// for it and returns its status.
void runbeside(const char* name, char* const argv[], childrun* r);

// The environment's "NAME=value" entries, and changes to them.
char** environmententries();
void unsetenvironment(const char* name);
void setenvironment(const char* name, const char* value);

// A shared library loaded at run time, so that a program whose optional
// runtime is missing still starts. nullptr when it cannot be loaded, with the
// system's reason in error.
void* openlibrary(const char* name, char* error, size_t errorsize);
// The address of an entry of an open library, or nullptr.
void* libraryentry(void* library, const char* name);
