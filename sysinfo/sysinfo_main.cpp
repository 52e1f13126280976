// sysinfo: prints the system-information block and waits for a key.
#include <cstdio>

#include "buildbanner.h"
#include "console.h"
#include "hostinfo.h"
#include "programhelp.h"

static const char usage[] =
    "Usage: sysinfo\n"
    "\n"
    "Prints the block of system information that every log of the suite carries:\n"
    "the processor with its measured clock, the operating system and the memory.\n"
    "Takes no options; waits for one key at the end (standard input not a\n"
    "terminal: one byte, or end of file). Writes no file. About a second.\n"
    "\n"
    "Exit status: 0.\n";

int main(int argc, char** argv) {
    // Comes first so that a help or version request neither measures the clock nor waits for a
    // key.
    if (answerhelp(argc, argv, usage, "sysinfo, built by " BUILDCOMPILER " for " BUILDTARGET)) return 0;
    const hostrecord host = hostinfo(infoform::withavx);
    // Ends at infovirtual, index 8: nine of the ten lines are printed, and the empty tenth adds no
    // blank line.
    for (int i = infohardware; i <= infovirtual; i++) printf("%s\n", host.lines[i]);
    printf(" \n Press a key\n ");
    waitkey();
    return 0;
}
