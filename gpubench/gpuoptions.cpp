#include "gpuoptions.h"

#include <strings.h>

#include <climits>

#include "optiontable.h"

// The GPU benchmark's options; a value that is no number reads as 0. M alone
// selects the reliability test of one minute; after any R with a value, the
// request is at least 100 passes.
static const optiondef optiontable[gpuoptioncount] = {
    {'M', "minutes", 0, 0, 0, 1, INT_MAX, nullptr, 0, nonnumber::readszero, true,
     "a reliability test of that many minutes instead of the table"},
    {'R', "passes", 0, 0, 0, 100, INT_MAX, nullptr, 0, nonnumber::readszero, false,
     "passes at the smallest size, at least 100 (default 2500)"},
    {'S', "seconds", 15, 0, 0, INT_MIN, INT_MAX, nullptr, 0, nonnumber::readszero, false,
     "reliability report interval (default 15)"},
    {'T', "threads", 256, 0, 0, INT_MIN, INT_MAX, nullptr, 0, nonnumber::readszero, false,
     "threads per block, at most 512 (default 256)"},
    {'W', "words", 0, 0, 0, INT_MIN, INT_MAX, nullptr, 0, nonnumber::readszero, false,
     "words of the smallest array (default 100000; 10000000 in the\nreliability test)"},
};

const optiondef* gpuoptiontable() { return optiontable; }

gpurequests readgpuoptions(int argc, char** argv) {
    optionvalue v[gpuoptioncount];
    readoptiontable(argc, argv, 4, optiontable, gpuoptioncount, v);
    gpurequests r = {v[0].given, v[0].value, v[1].value, v[2].value, v[3].value, v[4].value, 7,
                     v[0].ranged, v[1].ranged, v[2].ranged, v[3].ranged, v[4].ranged};
    // Any argument beginning with FC, wherever it stands, picks the shared-memory test.
    for (int i = 1; i < argc; i++)
        if (strncasecmp(argv[i], "FC", 2) == 0) r.reltest = 8;
    return r;
}
