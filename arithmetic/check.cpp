#include "check.h"

#include <cstdarg>

#include <cstdint>
#include <cstring>

#include "loglines.h"

const char testname[] = "Data in & out ";

void fillstart(float* data, int words) {
    for (int i = 0; i < words; i++) data[i] = startvalue;
}

void fillstart(double* data, int words) {
    for (int i = 0; i < words; i++) data[i] = startvalue;
}

// The row's line: its figures and the first word, or that it failed.
template <class W>
static bool writerowline(const wordcheck& c, FILE* log, FILE* console, const char* start, const W* data) {
    const bool good = c.good();
    char line[256];
    if (good) {
        snprintf(line, sizeof line, sizeof(W) == 8 ? loglines::cpupasseddouble : loglines::cpupassed, start, double(data[0]));
        fputs(line, log);
        fputs(line, console);
    } else {
        fprintf(log, loglines::cpufailedlog, start);
        fprintf(console, loglines::cpufailedconsole, start);
    }
    return good;
}

template <class W>
static bool checkwordsof(rowchecks* checks, FILE* log, FILE* console, const char* start, const W* data, int words,
                         int opsword, int passes, W expected) {
    return writerowline(checkrowinto(checks, 0, data, words, opsword, passes, W(startvalue), expected), log, console, start, data);
}

bool checkvariedrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
                    int passes, const float* starts, const float* answers, const float* other, int size, int offset, int first) {
    return writerowline(checkvariedinto(checks, data, words, opsword, passes, starts, answers, other, size, offset, first), log, console,
                        start, data);
}
bool checkvariedrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const double* data, int words, int opsword,
                    int passes, const double* starts, const double* answers, const double* other, int size, int offset, int first) {
    return writerowline(checkvariedinto(checks, data, words, opsword, passes, starts, answers, other, size, offset, first), log, console,
                        start, data);
}

bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
              int passes, float expected) {
    return checkwordsof(checks, log, console, start, data, words, opsword, passes, expected);
}

bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const double* data, int words, int opsword,
              int passes, double expected) {
    return checkwordsof(checks, log, console, start, data, words, opsword, passes, expected);
}

// printf-style text added to the end of out.
static void appendf(std::string* out, const char* format, ...) __attribute__((format(SUITE_PRINTF, 2, 3)));
static void appendf(std::string* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[600];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *out += text;
}

void reportcheckstext(const rowchecks& k, std::string* log, std::string* console, checkform form, const char* const* testnames) {
    const bool gpu = form == checkform::gpu;
    if (k.firstsame) {
        char word[40] = "";
        if (gpu) snprintf(word, sizeof word, loglines::nocalculationsword, double(startvalue));
        appendf(log, loglines::nocalculations, word);
        appendf(console, loglines::nocalculations, "");
    }
    if (k.mismatchcount > 0) {
        appendf(log, "%s\n", gpu ? loglines::unexpectedheadinggpu : loglines::unexpectedheading);
        for (int i = 0; i < k.mismatchcount; i++) {
            const wrongword& m = k.mismatches[i];
            const int d = m.wordbytes == 8 ? loglines::cpufirstdecimalsdouble : loglines::cpufirstdecimals;
            if (gpu)
                appendf(log, loglines::gpuunexpected, testnames[m.testid], m.words, m.opsword, m.passes, m.index, m.found, m.expected);
            else if (m.varied)
                appendf(log, loglines::cpuunexpectedvaried, testname, m.words, m.opsword, m.passes, m.index, d + 4, d, m.found, d + 4, d,
                        m.expected, m.start);
            else
                appendf(log, loglines::cpuunexpected, testname, m.words, m.opsword, m.passes, m.index, d + 4, d, m.found, d + 4, d,
                        m.expected);
        }
        appendf(log, "\n");
    }
    if (k.wronganswercount > 0) {
        appendf(log, "%s\n", loglines::wrongheading);
        for (int i = 0; i < k.wronganswercount; i++) {
            const wrongword& w = k.wronganswers[i];
            if (gpu)
                appendf(log, loglines::gpuwrong, testnames[w.testid], w.words, w.opsword, w.passes, w.found, w.expected);
            else if (w.wordbytes == 8)
                appendf(log, loglines::cpuwrongdouble, testname, w.words, w.opsword, w.passes, w.found, w.expected,
                        (unsigned long long)bitsof(w.found), (unsigned long long)bitsof(w.expected));
            else
                appendf(log, loglines::cpuwrongsingle, testname, w.words, w.opsword, w.passes, w.found, w.expected,
                        unsigned(bitsof(float(w.found))), unsigned(bitsof(float(w.expected))));
        }
        appendf(log, "\n");
    }
}

void failedchecktext(const rowchecks& k, const char* unit, const char* logname, int status, std::string* log,
                     std::string* console) {
    if (k.failedrows == 0) return;
    std::string what;
    auto add = [&](int rows, const char* kind) {
        if (rows == 0) return;
        if (!what.empty()) what += ", ";
        appendf(&what, loglines::failedcheckkind, rows, kind);
    };
    add(k.unlikerows, loglines::failedunlike);
    add(k.wrongfirstrows, loglines::failedwrongfirst);
    add(k.notanswerrows, loglines::failednotanswer);
    const std::string units = std::string(unit) + (k.checkedrows == 1 ? "" : "s");
    appendf(log, loglines::failedcheck, k.failedrows, k.checkedrows, units.c_str(), what.c_str(), loglines::failedlistedabove, status);
    const std::string where = std::string("in ") + logname;
    appendf(console, loglines::failedcheck, k.failedrows, k.checkedrows, units.c_str(), what.c_str(), where.c_str(), status);
}

void reportchecks(const rowchecks& k, FILE* log, FILE* console, checkform form, const char* const* testnames) {
    std::string logtext, consoletext;
    reportcheckstext(k, &logtext, &consoletext, form, testnames);
    fputs(logtext.c_str(), log);
    fputs(consoletext.c_str(), console);
}

void reportfailedcheck(const rowchecks& k, FILE* log, FILE* console, const char* unit, const char* logname, int status) {
    std::string logtext, consoletext;
    failedchecktext(k, unit, logname, status, &logtext, &consoletext);
    if (logtext.empty()) return;
    fputs(logtext.c_str(), log);
    fflush(log);
    fputs(consoletext.c_str(), console);
}
