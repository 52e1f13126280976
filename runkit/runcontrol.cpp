#include "runcontrol.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "bothstreams.h"
#include "console.h"
#include "loglines.h"
#include "platform.h"

// The stop that a signal asks for, set by the handler (which can reach
// nothing else); a log that cannot be written asks for it too. The notices
// are written before the signals are caught.
static struct {
    volatile sig_atomic_t sig;
    volatile sig_atomic_t requested;
    char notice[3][160];
} stop;
static const int* const noticesignals = stopsignals;

void programstart() {
    guardstandarddescriptors();
    lineconsole();
    ignorewritesignals();
}

bool openrunlog(const char* name, runlog* log) {
    snprintf(log->name, sizeof log->name, "%s", name);
    log->file = openlogfile(name, log->openfailure, sizeof log->openfailure);
    if (!log->file) return false;
    // Room for everything written between two flushes, so that a failing
    // write shows at the flush with its reason. One log per process.
    static char buffer[1 << 16];
    setvbuf(log->file, buffer, _IOFBF, sizeof buffer);
    if (trylockfile(log->file) == lockbusy) {
        printf(" %s is being written by another run: waiting for it to end\n", name);
        fflush(stdout);
        waitlockfile(log->file);
    }
    return true;
}

int cannotopenlog(const runlog& log, bool anykey) {
    printf(" Cannot open results file \n\n");
    printf("  %s: %s\n\n", log.name, log.openfailure);
    printf(anykey ? " Press any key\n" : " Press Enter\n");
    if (anykey)
        waitkey();
    else
        waitenter();
    return 1;
}

static void logfailure(runlog* log, int error) {
    if (log->broken) return;
    log->broken = true;
    stop.requested = 1;
    fflush(stdout);
    printf("\n ERROR - Cannot write %s: %s - the run stops\n", log->name, strerror(error ? error : EIO));
    fflush(stdout);
}

bool flushrunlog(runlog* log) {
    // A console that can no longer be written (a pipe whose reader has gone)
    // is left behind; the log goes on receiving everything.
    if (ferror(stdout)) dropconsole();
    if (!log->file) return false;
    errno = 0;
    if (fflush(log->file) != 0 || ferror(log->file)) logfailure(log, errno);
    return !log->broken;
}

bool closerunlog(runlog* log) {
    if (!log->file) return false;
    errno = 0;
    const bool bad = ferror(log->file) != 0;
    if (fclose(log->file) != 0 || bad) logfailure(log, errno);
    log->file = nullptr;
    return !log->broken;
}

static void onstop(int sig) {
    // A second SIGINT or SIGHUP ends the run at once. SIGTERM does not: a
    // scheduler repeats it (Slurm sends one for the step and one for the
    // job within a moment) and ends what outlasts its grace time with SIGKILL.
    if (stop.requested && stop.sig) {
        if (sig == SIGTERM) return;
        endbysignal(sig);
    }
    stop.sig = sig;
    stop.requested = 1;
    for (int i = 0; i < 3; i++)
        if (noticesignals[i] == sig) consolewriteraw(stop.notice[i]);
}

void catchstops(const char* unit) {
    for (int i = 0; i < 3; i++)
        snprintf(stop.notice[i], sizeof stop.notice[i], "\n %s - the run stops after the %s in progress; %s\n",
                 signalname(noticesignals[i]), unit,
                 noticesignals[i] == SIGTERM ? "SIGINT ends it at once" : "a second signal ends it at once");
    catchstopsignals(onstop);
}

void releasestops() { releasestopsignals(); }

bool stoprequested() { return stop.requested != 0; }

int stopsignal() { return stop.sig; }

void clockfaultmessage(char* out, size_t size, double secs) {
    if (secs < 0)
        snprintf(out, size, " ERROR - The clock went back %.6f seconds during a timed run - no result\n", -secs);
    else
        snprintf(out, size, " ERROR - The clock stood still during a timed run - no result\n");
}

void writeerrorend(FILE* log, int status) {
    writeboth(log, order::consolefirst, loglines::errorend, status & 0xFF);
}

void writestopline(const runlog& log) {
    if (!stop.sig) {
        if (log.broken) writeerrorend(log.file, 1);
        return;
    }
    writeboth(log.file, order::consolefirst, loglines::stopline, signalname(stop.sig), int(stop.sig));
}

int finishrun(runlog* log, int status, const char* prompt, endwait wait) {
    closerunlog(log);
    releasestops();
    const int ended = runstatus(*log, status);
    if (stopsignal()) return ended;  // stopped on request: no wait
    printf("%s", prompt);
    if (wait == endwait::anykey)
        waitkey();
    else
        waitenter();
    return ended;
}

void nextrowsize(int32_t* words, int32_t* passes) {
    *words *= 10;
    *passes /= 10;
    if (*passes < 1) *passes = 1;
}

int runstatus(const runlog& log, int status) {
    if (stop.sig) return stopexitstatus(stop.sig);
    if (log.broken) return 1;
    return status;
}
