#include "runoutcome.h"

#include <algorithm>
#include <cstdio>

#include "loglines.h"

// "2 of 9 rows were never measured", "1 of 9 rows was ...", "1 of 1 row was ...".
static std::string counted(long long n, long long of, const char* noun, const char* one, const char* many) {
    return std::to_string(n) + " of " + std::to_string(of) + " " + noun + (of == 1 ? "" : "s") + " " + (n == 1 ? one : many);
}

// Why a run ended before its end, where it did: its stop, or a log that
// stops before the run's last line.
static std::string endedearly(const runrecord& r) {
    if (!r.stoppedby.empty()) return "the run was stopped by " + r.stoppedby;
    if (!r.ended) return "the log ends before the run's end";
    return "";
}

runoutcome outcomeof(const runrecord& r) {
    runoutcome o;
    long long rows = 0, failedrows = 0, reports = 0, failedreports = 0;
    const rowrecord* lastreport = nullptr;
    for (const rowrecord& row : r.rows) {
        if (row.report > 0) {
            reports++;
            failedreports += !row.passed;
            lastreport = &row;
        } else {
            rows++;
            failedrows += !row.passed;
        }
    }
    std::string failures, notrun, unmeasured;
    auto add = [](std::string* to, const std::string& what) { *to += (to->empty() ? "" : "; ") + what; };
    if (failedrows) add(&failures, counted(failedrows, rows, "row", "failed its check", "failed their check"));
    if (failedreports) add(&failures, counted(failedreports, reports, "report", "failed its check", "failed their check"));
    if (r.cannotrun) {
        for (const std::string& e : r.errors) add(&notrun, e);
    } else {
        for (const std::string& e : r.errors) add(&failures, e);
    }
    // Varied words' known answers computed wrong: a processor's fault even where every report passed.
    for (const std::string& a : r.answerfaults) add(&failures, a);
    if (r.answerfaults.empty() && r.answerreports)
        add(&failures, "known answers differed between processors in " + std::to_string(r.answerreports) + " report" +
                           (r.answerreports == 1 ? "" : "s"));
    if (r.endedonerror) add(&failures, "the run ended on an error (exit status " + std::to_string(r.errorstatus) + ")");
    if (!r.nodevice.empty()) add(&notrun, "no device: " + r.nodevice);
    const std::string early = endedearly(r);
    if (!r.reliability && notrun.empty()) {
        o.expectedrows = r.kind == runkind::gpu ? loglines::gputablerows - (r.extratestsnotrun ? loglines::gpuextrarows : 0)
                                                : loglines::cputablerows;
        o.missingrows = int(std::max<long long>(0, o.expectedrows - rows));
        // Rows after an early end (a stop, a cut, an error end) were never
        // measured; rows of a run that ended are in the log no more (a
        // damaged or a lost line).
        if (o.missingrows && early.empty() && !r.endedonerror)
            add(&unmeasured, counted(o.missingrows, o.expectedrows, "row", "is missing from the log", "are missing from the log"));
        else if (o.missingrows)
            add(&unmeasured, counted(o.missingrows, o.expectedrows, "row", "was never measured", "were never measured") +
                                 (early.empty() ? "" : ": " + early));
        else if (!early.empty())
            add(&unmeasured, early + " after its last row");
    } else if (r.reliability && notrun.empty()) {
        if (!lastreport) {
            add(&unmeasured, early.empty() ? "no report was written" : early + " before its first report");
        } else if (!early.empty()) {
            char at[160];
            snprintf(at, sizeof at, " after %lld report%s, at %.1f of its %d minutes", reports, reports == 1 ? "" : "s",
                     lastreport->minutes, r.reliabilityminutes);
            add(&unmeasured, early + at);
        }
    }
    o.kind = !failures.empty() ? outcome::failed : !notrun.empty() ? outcome::notrun : !unmeasured.empty() ? outcome::unfinished : outcome::passed;
    for (const std::string* part : {&failures, &notrun, &unmeasured})
        if (!part->empty()) add(&o.reason, *part);
    return o;
}

const char* outcomename(outcome k) {
    switch (k) {
    case outcome::passed: return "passed";
    case outcome::failed: return "failed";
    case outcome::unfinished: return "unfinished";
    default: return "not run";
    }
}

std::string outcometext(const runoutcome& o) {
    return o.kind == outcome::passed ? "passed" : std::string(outcomename(o.kind)) + ": " + o.reason;
}

std::string runtitle(const runrecord& r) {
    const std::string title = r.title.empty() ? "(no title)" : r.title;
    return r.device >= 0 ? title + ", GPU " + std::to_string(r.device) : title;
}
