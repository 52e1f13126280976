#include "check.h"

#include <cstdint>
#include <cstring>

#include "loglines.h"

const char testname[] = "Data in & out ";

void fillstart(float* data, int words) {
    for (int i = 0; i < words; i++) data[i] = startvalue;
}

bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
              int passes, float expected) {
    rowchecks& k = *checks;
    const float first = data[0];
    const wordcheck c = checkwords(data, words, startvalue, expected, [&](int i, float w) {
        if (k.mismatchcount < maxmismatches) k.mismatches[k.mismatchcount++] = {0, i, words, opsword, passes, w, first};
    });
    if (c.unchanged) k.firstsame = true;
    if (c.notanswer && k.wronganswercount < maxmismatches)
        k.wronganswers[k.wronganswercount++] = {0, 0, words, opsword, passes, first, expected};
    const bool good = c.good();
    char line[256];
    if (good) {
        snprintf(line, sizeof line, loglines::cpupassed, start, first);
        fputs(line, log);
        fputs(line, console);
    } else {
        k.failedrows++;
        fprintf(log, loglines::cpufailedlog, start);
        fprintf(console, loglines::cpufailedconsole, start);
    }
    return good;
}

void reportchecks(const rowchecks& k, FILE* log, FILE* console) {
    if (k.firstsame) {
        const char* text = " ERROR - At least one first result of 0.999999 - no calculations?\n\n";
        fputs(text, log);
        fputs(text, console);
    }
    if (k.mismatchcount > 0) {
        fprintf(log, "%s\n", loglines::unexpectedheading);
        for (int i = 0; i < k.mismatchcount; i++) {
            const wrongword& m = k.mismatches[i];
            fprintf(log, "%15s %9d %5d %8d word %9d was %10.6f not %10.6f\n", testname, m.words, m.opsword,
                    m.passes, m.index, m.found, m.expected);
        }
        fprintf(log, "\n");
    }
    if (k.wronganswercount > 0) {
        fprintf(log, "%s\n", loglines::wrongheading);
        for (int i = 0; i < k.wronganswercount; i++) {
            const wrongword& w = k.wronganswers[i];
            fprintf(log, "%15s %9d %5d %8d word         0 was %10.6f not %10.6f, bits %08X not %08X\n", testname,
                    w.words, w.opsword, w.passes, w.found, w.expected, unsigned(bitsof(float(w.found))),
                    unsigned(bitsof(float(w.expected))));
        }
        fprintf(log, "\n");
    }
}
