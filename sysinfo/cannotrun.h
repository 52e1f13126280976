// The record of a CPU benchmark build that this processor or its operating
// system cannot run, in place of a run: the information block on the console
// and in TarnelLog.txt, the title line, "  Cannot run, WHAT not available"
// and, where known, the line that names what is missing; then the wait for
// Enter. A script reads its status, 3, as "could not run", never as passed.
#pragma once

#include <cstdio>

#include "hostinfo.h"

// The information block on the console and, after the separator, at the
// start of a record of TarnelLog.txt: a run's and this record's alike.
void writeinfoblock(FILE* log, const hostrecord& host);

// Returns statusunavailable, or 1 where the log cannot be opened or written.
int cannotrunrecord(const hostrecord& host, const char* title, int threads, const char* what, const char* missing);
