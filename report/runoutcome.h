// How a run came out, as every output of zorbin-report judges it: passed
// only where every row it should have written is there and passed, and no
// error, stop or cut ended it. A run that failed a check or met an error
// is failed; one that could not measure (no device, instructions the
// processor lacks) did not run; one stopped or cut before its end, or with
// rows missing from its table, is unfinished.
#pragma once

#include <string>

#include <string>

#include "logmodel.h"

enum class outcome { passed, failed, unfinished, notrun };

struct runoutcome {
    outcome kind = outcome::passed;
    // Why it did not pass, every reason in one text: "4 of 4 reports failed
    // their check; ERROR - Not the known answer ...", "2 of 9 rows were never
    // measured: the run was stopped by SIGTERM"; empty for a passed run.
    std::string reason;
    int expectedrows = 0;  // the rows of a whole table; 0 for a reliability run or one that did not run
    int missingrows = 0;   // of those, the rows the log does not hold
};

runoutcome outcomeof(const runrecord& r);
// "passed", "failed", "unfinished", "not run".
const char* outcomename(outcome k);
// "passed", or the name and the reason: "unfinished: 2 of 9 rows were never measured: ...".
std::string outcometext(const runoutcome& o);

// The run's title as its lines name it: a device of a run of several
// devices adds its number ("x64 Single Precision Zorbin 1.31, GPU 2").
std::string runtitle(const runrecord& r);
