// What every benchmark run shares about starting and ending safely: the
// standard descriptors, the console's buffering, the run's log (appended,
// locked against a second run, every write checked) and the stop that a
// signal or a log that cannot be written asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first call of every program: opens /dev/null in place of a closed
// standard descriptor, makes the console line-buffered when it is not a
// terminal, and lets a write beyond the file-size limit or into a closed
// pipe fail rather than end the process.
void programstart();

// The run's log: the file, its name for the messages, why it could not be
// opened, and whether a write to it failed (which stops the run, status 1).
struct runlog {
    FILE* file = nullptr;
    char name[64] = "the log";
    char openfailure[160] = "";
    bool broken = false;
};

// Opens the run's log for appending ("a+") and locks it; a second run that
// finds it locked says so and waits for the first. false when it cannot be
// opened (or is no regular file), the reason kept in log->openfailure.
bool openrunlog(const char* name, runlog* log);

// The end of a run whose log cannot be opened: " Cannot open results file ",
// a line naming the log and the reason, the prompt ("Press Enter" or
// "Press any key") and its wait. Returns the exit status, 1.
int cannotopenlog(const runlog& log, bool anykey);

// Flushes the log and checks every write since the last check. The first
// failure is reported on the console with the log's name and the reason, and
// asks the run to stop (status 1). Returns whether the log is intact. A
// console found unwritable is dropped here.
bool flushrunlog(runlog* log);
// Closes the log, checking its last writes as flushrunlog does.
bool closerunlog(runlog* log);

// From here on, the first SIGINT, SIGTERM or SIGHUP asks the run to stop
// after the unit ("row", "report") in progress; a second one ends the
// process at once.
void catchstops(const char* unit);
// The default reactions again, for the final wait of a run.
void releasestops();

// Whether a signal or a failed log write has asked the run to stop.
bool stoprequested();
// The signal that asked, or 0.
int stopsignal();

// After a stop by a signal: " Run stopped by SIGINT (signal 2)" to the
// console and the log; after a log that could not be written, the error end.
// Nothing otherwise.
void writestopline(const runlog& log);

// The exit status of a program that ran nothing because this machine lacks
// what it measures (no GPU device, no AVX): a script must not read it as a
// passed run.
constexpr int statusunavailable = 3;

// The message of a timed run that the clock cannot have measured: a negative
// interval (the clock went back) or, where time must pass, none (it stood
// still).
void clockfaultmessage(char* out, size_t size, double secs);

// After a run ended on its own failure (an array, a thread, the log, the
// device): " Run ended on an error (exit status N)" to the console and the
// log, so that no reader takes it for a run cut short by a kill.
void writeerrorend(FILE* log, int status);

// The exit status of a run that would otherwise end with status: 128 + the
// signal after a stop by a signal, 1 after a log that could not be written.
int runstatus(const runlog& log, int status);

// The end every run shares once its last lines are written: the log closed
// (its last writes checked), the stop handling released, and, unless a
// signal stopped the run, the prompt and the wait for Enter or for any key.
// Returns the exit status that status becomes (runstatus).
enum class endwait { enter, anykey };
int finishrun(runlog* log, int status, const char* prompt, endwait wait);

// The next of a table's sizes: ten times the words, a tenth of the passes
// (at least one).
void nextrowsize(int32_t* words, int32_t* passes);
