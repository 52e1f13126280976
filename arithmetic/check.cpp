#include "check.h"

#include <cstdint>
#include <cstring>

const char testname[] = "Data in & out ";

wrongword mismatches[maxmismatches];
int mismatchcount = 0;
wrongword wronganswers[maxmismatches];
int wronganswercount = 0;
int firstsame = 0;
int failedrows = 0;

void resetchecks() {
    mismatchcount = 0;
    wronganswercount = 0;
    firstsame = 0;
    failedrows = 0;
}

void fillstart(float* data, int words) {
    for (int i = 0; i < words; i++) data[i] = startvalue;
}

static uint32_t bitsof(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

bool checkrow(FILE* log, FILE* console, const char* start, const float* data, int words, int opsword, int passes,
              float expected) {
    const float first = data[0];
    const wordcheck c = checkwords(data, words, startvalue, expected, [&](int i, float w) {
        if (mismatchcount < maxmismatches) mismatches[mismatchcount++] = {0, i, words, opsword, passes, w, first};
    });
    if (c.unchanged) firstsame = 1;
    if (c.notanswer && wronganswercount < maxmismatches)
        wronganswers[wronganswercount++] = {0, 0, words, opsword, passes, first, expected};
    const bool good = c.good();
    char line[256];
    if (good) {
        snprintf(line, sizeof line, "%s %10.6f   Yes\n", start, first);
        fputs(line, log);
        fputs(line, console);
    } else {
        failedrows++;
        fprintf(log, "%s   See later   No\n", start);
        fprintf(console, "%s   See log     No\n", start);
    }
    return good;
}

void reportchecks(FILE* log, FILE* console) {
    if (firstsame) {
        const char* text = " ERROR - At least one first result of 0.999999 - no calculations?\n\n";
        fputs(text, log);
        fputs(text, console);
    }
    if (mismatchcount > 0) {
        fprintf(log, " First Unexpected Results\n");
        for (int i = 0; i < mismatchcount; i++) {
            const wrongword& m = mismatches[i];
            fprintf(log, "%15s %9d %5d %8d word %9d was %10.6f not %10.6f\n", testname, m.words, m.opsword,
                    m.passes, m.index, m.found, m.expected);
        }
        fprintf(log, "\n");
    }
    if (wronganswercount > 0) {
        fprintf(log, " First Results Not The Known Answer\n");
        for (int i = 0; i < wronganswercount; i++) {
            const wrongword& w = wronganswers[i];
            fprintf(log, "%15s %9d %5d %8d word         0 was %10.6f not %10.6f, bits %08X not %08X\n", testname,
                    w.words, w.opsword, w.passes, w.found, w.expected, unsigned(bitsof(float(w.found))),
                    unsigned(bitsof(float(w.expected))));
        }
        fprintf(log, "\n");
    }
}
