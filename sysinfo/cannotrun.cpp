#include "cannotrun.h"

#include <cstdio>

#include "bothstreams.h"
#include "console.h"
#include "hostinfo.h"
#include "loglines.h"
#include "runcontrol.h"

void writeinfoblock(FILE* log, const hostrecord& host) {
    for (int i = 0; i < infolinecount; i++) printf("%s\n", host.lines[i]);
    printf("\n");
    fprintf(log, "\n%s\n\n", loglines::runseparator);
    for (int i = infocpu; i < infolinecount; i++) fprintf(log, "%s \n", host.lines[i]);
}

int cannotrunrecord(const hostrecord& host, const char* title, int threads, const char* what, const char* missing) {
    printf("\n\n");
    runlog run;
    if (!openrunlog("TarnelLog.txt", &run)) return cannotopenlog(run, false);
    FILE* log = run.file;
    char date[26];
    datetext(date);
    writeinfoblock(log, host);
    writeboth(log, order::consolefirst, loglines::cputitle, title, threads, date);
    writeboth(log, order::consolefirst, loglines::cannotrun, what);
    if (missing) writeboth(log, order::consolefirst, loglines::missing, missing);
    writeboth(log, order::consolefirst, "\n");
    const bool written = closerunlog(&run);
    printf("\n Press Enter\n");
    waitenter();
    return written ? statusunavailable : 1;
}
