#include "readrows.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "figures.h"
#include "linereading.h"

namespace {

const char* const testnames[] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ", "Shared Memory "};

// A row's formats as the log has them: its figures, then its end; a GPU
// report's, clean or with its wrong words. Taken apart once: rows and
// reports are most of a log.
const std::string cpupassedtext = linescan::nested(loglines::cpupassed, loglines::cpurow);
const std::string cpufailedtext = linescan::nested(loglines::cpufailedlog, loglines::cpurow);
const std::string gpupassedtext = linescan::nested(loglines::gpupassed, loglines::gpurow);
const std::string gpufailedtext = linescan::nested(loglines::gpufailedlog, loglines::gpurow);
const std::string reportnonetext = linescan::nested(loglines::gpureport, loglines::gpureportnone);
const std::string reportwrongtext = linescan::nested(loglines::gpureport, loglines::gpureportwrong);
const linescan::pattern cpupassedrow(cpupassedtext), cpufailedrow(cpufailedtext), gpupassedrow(gpupassedtext),
    gpufailedrow(gpufailedtext), reportnone(reportnonetext), reportwrong(reportwrongtext);
const linescan::pattern listentries[] = {linescan::pattern(loglines::cpuunexpectedvaried), linescan::pattern(loglines::cpuunexpected),
                                         linescan::pattern(loglines::cpuwrongsingle),
                                         linescan::pattern(loglines::cpuwrongdouble), linescan::pattern(loglines::gpuunexpected),
                                         linescan::pattern(loglines::gpuwrong)};

}  // namespace

bool istestname(std::string_view s) {
    if (s.size() < 16 || s[0] != ' ') return false;
    for (const char* n : testnames)
        if (s.substr(1, 14) == n) return true;
    return false;
}

std::string mflopsmismatch(long long ops, long long words, long long passes, double seconds, int decimals, long long mflops) {
    const double half = 0.5 / std::pow(10.0, decimals);
    if (seconds <= half) return "";  // too short for its figure to tell
    const double work = double(ops) * double(words) * double(passes) / 1e6;
    const double low = work / (seconds + half) * (1 - 1e-5) - 1, high = work / (seconds - half) * (1 + 1e-5) + 1;
    if (double(mflops) >= low && double(mflops) <= high) return "";
    char why[200];
    snprintf(why, sizeof why, "damaged figures: MFLOPS %lld is not operations x words x passes / seconds (%.0f to %.0f)", mflops,
             std::ceil(low), std::floor(high));
    return why;
}

std::string readrow(std::string_view s, int line, bool gpu, int firstdecimals, rowrecord* row) {
    linescan::fields f;
    // (A failed row is tried first where it ends as one does.)
    const linescan::pattern& failedrow = gpu ? gpufailedrow : cpufailedrow;
    const bool endsfailed = endswith(s, failedrow.p[failedrow.n - 1].text);
    const bool passed = !endsfailed && linescan::scan(s, gpu ? gpupassedrow : cpupassedrow, &f);
    if (!passed && !linescan::scan(s, failedrow, &f)) return "a row cut off or damaged";
    long long words, ops, passes, mflops;
    double seconds, first;
    if (!unsignedin(f[1], 1, INT_MAX, &words)) return damaged("words", f[1]);
    if (!unsignedin(f[2], 2, 32, &ops) || (ops != 2 && ops != 8 && ops != 32)) return damaged("operations per word", f[2]);
    if (!unsignedin(f[3], 1, INT_MAX, &passes)) return damaged("passes", f[3]);
    if (!fixeddecimal(f[4], loglines::rowsecondsdecimals, &seconds)) return damaged("seconds", f[4]);
    if (!unsignedin(f[5], 0, maxmflops, &mflops)) return damaged("MFLOPS", f[5]);
    const std::string mismatch = mflopsmismatch(ops, words, passes, seconds, loglines::rowsecondsdecimals, mflops);
    if (!mismatch.empty()) return mismatch;
    if (passed && !fixeddecimal(f[6], firstdecimals, &first)) return damaged("first result", f[6]);
    row->line = line;
    row->test = trimmed(f[0]);
    row->words = words;
    row->ops = int(ops);
    row->passes = passes;
    row->seconds = seconds;
    row->mflops = double(mflops);
    row->passed = passed;
    if (passed) row->first = std::string(f[6]);
    return "";
}

bool listentry(std::string_view s) {
    if (!istestname(s)) return false;
    linescan::fields f;
    long long v;
    for (const linescan::pattern& format : listentries)
        if (linescan::scan(s, format, &f)) return unsignedin(f[1], 1, INT_MAX, &v);
    return false;
}

std::string readreport(std::string_view s, int line, reliabilityreport* r) {
    linescan::fields f;
    const bool clean = linescan::scan(s, reportnone, &f);
    if (!clean && !linescan::scan(s, reportwrong, &f)) return "a report cut off or damaged";
    long long n, errors, index, mflops;
    double seconds;
    if (!unsignedin(f[0], 1, INT_MAX, &n)) return damaged("report number", f[0]);
    if (!fixeddecimal(f[1], loglines::reportsecondsdecimals, &seconds)) return damaged("seconds", f[1]);
    if (!unsignedin(f[2], 0, maxmflops, &mflops)) return damaged("MFLOPS", f[2]);
    *r = {};
    r->line = line;
    r->number = int(n);
    r->seconds = seconds;
    r->mflops = double(mflops);
    if (clean) return "";
    if (!unsignedin(f[3], 1, INT_MAX, &errors)) return damaged("errors", f[3]);
    if (!unsignedin(f[4], 0, INT_MAX, &index)) return damaged("first wrong word", f[4]);
    if (!wordvalue(f[5], 16)) return damaged("value", f[5]);
    r->errors = errors;
    r->firstindex = index;
    r->firstvalue = std::string(f[5]);
    return "";
}

std::string readvariedheading(std::string_view s, runrecord* run) {
    linescan::fields f;
    long long v;
    if (!linescan::scan(s, loglines::variedheading, &f) || !seedfigure(f[0]) || !unsignedin(f[2], 1, INT_MAX, &v) ||
        (f[1] != loglines::variednew && f[1] != loglines::variedgiven))
        return "a varied words' heading cut off or damaged";
    if (run->wordsmode != "replay") run->wordsmode = "varied";
    run->seed = std::string(f[0]);
    run->newseed = f[1] == loglines::variednew;
    run->startvalues = int(v);
    return "";
}
