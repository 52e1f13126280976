#include "check.h"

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

template <class W>
static bool checkwordsof(rowchecks* checks, FILE* log, FILE* console, const char* start, const W* data, int words,
                         int opsword, int passes, W expected) {
    rowchecks& k = *checks;
    const W first = data[0];
    const int size = int(sizeof(W));
    const wordcheck c = checkwords(data, words, W(startvalue), expected, [&](int i, W w) {
        if (k.mismatchcount < maxmismatches)
            k.mismatches[k.mismatchcount++] = {0, i, words, opsword, passes, w, first, size};
    });
    if (c.unchanged) k.firstsame = true;
    if (c.notanswer && k.wronganswercount < maxmismatches)
        k.wronganswers[k.wronganswercount++] = {0, 0, words, opsword, passes, first, expected, size};
    const bool good = c.good();
    char line[256];
    if (good) {
        snprintf(line, sizeof line, size == 8 ? loglines::cpupasseddouble : loglines::cpupassed, start, double(first));
        fputs(line, log);
        fputs(line, console);
    } else {
        k.failedrows++;
        fprintf(log, loglines::cpufailedlog, start);
        fprintf(console, loglines::cpufailedconsole, start);
    }
    return good;
}

bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
              int passes, float expected) {
    return checkwordsof(checks, log, console, start, data, words, opsword, passes, expected);
}

bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const double* data, int words, int opsword,
              int passes, double expected) {
    return checkwordsof(checks, log, console, start, data, words, opsword, passes, expected);
}

void reportchecks(const rowchecks& k, FILE* log, FILE* console) {
    if (k.firstsame) {
        fprintf(log, loglines::nocalculations, "");
        fprintf(console, loglines::nocalculations, "");
    }
    if (k.mismatchcount > 0) {
        fprintf(log, "%s\n", loglines::unexpectedheading);
        for (int i = 0; i < k.mismatchcount; i++) {
            const wrongword& m = k.mismatches[i];
            const int d = m.wordbytes == 8 ? loglines::cpufirstdecimalsdouble : loglines::cpufirstdecimals;
            fprintf(log, loglines::cpuunexpected, testname, m.words, m.opsword, m.passes, m.index, d + 4, d, m.found, d + 4, d,
                    m.expected);
        }
        fprintf(log, "\n");
    }
    if (k.wronganswercount > 0) {
        fprintf(log, "%s\n", loglines::wrongheading);
        for (int i = 0; i < k.wronganswercount; i++) {
            const wrongword& w = k.wronganswers[i];
            if (w.wordbytes == 8)
                fprintf(log, loglines::cpuwrongdouble, testname, w.words, w.opsword, w.passes, w.found, w.expected,
                        (unsigned long long)bitsof(w.found), (unsigned long long)bitsof(w.expected));
            else
                fprintf(log, loglines::cpuwrongsingle, testname, w.words, w.opsword, w.passes, w.found, w.expected,
                        unsigned(bitsof(float(w.found))), unsigned(bitsof(float(w.expected))));
        }
        fprintf(log, "\n");
    }
}
