#include "runcontrol.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "bothstreams.h"
#include "console.h"
#include "platform.h"

static char logname[64] = "the log";
static char openfailure[160];
static volatile sig_atomic_t stopsig = 0;
static volatile sig_atomic_t stopping = 0;
static bool brokenlog = false;
static char stopnotice[3][160];
static const int* const noticesignals = stopsignals;

void programstart() {
    guardstandarddescriptors();
    lineconsole();
    ignorewritesignals();
}

FILE* openrunlog(const char* name) {
    snprintf(logname, sizeof logname, "%s", name);
    FILE* log = openlogfile(name, openfailure, sizeof openfailure);
    if (!log) return nullptr;
    // Room for everything written between two flushes, so that a failing
    // write shows at the flush with its reason.
    static char buffer[1 << 16];
    setvbuf(log, buffer, _IOFBF, sizeof buffer);
    if (trylockfile(log) == lockbusy) {
        printf(" %s is being written by another run: waiting for it to end\n", name);
        fflush(stdout);
        waitlockfile(log);
    }
    return log;
}

int cannotopenlog(bool anykey) {
    printf(" Cannot open results file \n\n");
    printf("  %s: %s\n\n", logname, openfailure);
    printf(anykey ? " Press any key\n" : " Press Enter\n");
    if (anykey)
        waitkey();
    else
        waitenter();
    return 1;
}

static void logfailure(int error) {
    if (brokenlog) return;
    brokenlog = true;
    stopping = 1;
    fflush(stdout);
    printf("\n ERROR - Cannot write %s: %s - the run stops\n", logname, strerror(error ? error : EIO));
    fflush(stdout);
}

bool flushrunlog(FILE* log) {
    // A console that can no longer be written (a pipe whose reader has gone)
    // is left behind; the log goes on receiving everything.
    if (ferror(stdout)) dropconsole();
    if (!log) return false;
    errno = 0;
    if (fflush(log) != 0 || ferror(log)) logfailure(errno);
    return !brokenlog;
}

bool closerunlog(FILE* log) {
    if (!log) return false;
    errno = 0;
    const bool bad = ferror(log) != 0;
    if (fclose(log) != 0 || bad) logfailure(errno);
    return !brokenlog;
}


static void onstop(int sig) {
    // A second SIGINT or SIGHUP ends the run at once. SIGTERM does not: a
    // scheduler repeats it (Slurm sends one for the step and one for the
    // job within a moment) and ends what outlasts its grace time with SIGKILL.
    if (stopping && stopsig) {
        if (sig == SIGTERM) return;
        endbysignal(sig);
    }
    stopsig = sig;
    stopping = 1;
    for (int i = 0; i < 3; i++)
        if (noticesignals[i] == sig) consolewriteraw(stopnotice[i]);
}

void catchstops(const char* unit) {
    for (int i = 0; i < 3; i++)
        snprintf(stopnotice[i], sizeof stopnotice[i], "\n %s - the run stops after the %s in progress; %s\n",
                 signalname(noticesignals[i]), unit,
                 noticesignals[i] == SIGTERM ? "SIGINT ends it at once" : "a second signal ends it at once");
    catchstopsignals(onstop);
}

void releasestops() { releasestopsignals(); }

bool stoprequested() { return stopping != 0; }

int stopsignal() { return stopsig; }

void clockfaultmessage(char* out, size_t size, double secs) {
    if (secs < 0)
        snprintf(out, size, " ERROR - The clock went back %.6f seconds during a timed run - no result\n", -secs);
    else
        snprintf(out, size, " ERROR - The clock stood still during a timed run - no result\n");
}

void writeerrorend(FILE* log, int status) {
    writeboth(log, order::consolefirst, " Run ended on an error (exit status %d)\n", status & 0xFF);
}

void writestopline(FILE* log) {
    if (!stopsig) {
        if (brokenlog) writeerrorend(log, 1);
        return;
    }
    writeboth(log, order::consolefirst, " Run stopped by %s (signal %d)\n", signalname(stopsig), int(stopsig));
}

int runstatus(int status) {
    if (stopsig) return stopexitstatus(stopsig);
    if (brokenlog) return 1;
    return status;
}
