#include "gpuoptions.h"

#include <strings.h>

#include <cctype>
#include <climits>

#include "optiontable.h"

// The GPU benchmark's options; a value that is no number reads as 0. M alone
// selects the reliability test of one minute; after any R with a value, the
// request is at least 100 passes.
static const optiondef optiontable[gpuoptioncount] = {
    {.letter = 'M', .name = "minutes", .start = 0, .lowest = 1, .unreadable = nonnumber::readszero, .flag = true,
     .usage = "a reliability test of that many minutes instead of the table"},
    {.letter = 'R', .name = "passes", .start = 0, .lowest = 100, .unreadable = nonnumber::readszero,
     .usage = "passes at the smallest size, at least 100 (default 2500)"},
    {.letter = 'S', .name = "seconds", .start = 15, .unreadable = nonnumber::readszero,
     .usage = "reliability report interval (default 15)"},
    {.letter = 'T', .name = "threads", .start = 256, .unreadable = nonnumber::readszero,
     .usage = "threads per block, at most 512 (default 256)"},
    {.letter = 'W', .name = "words", .start = 0, .unreadable = nonnumber::readszero,
     .usage = "words of the smallest array (default 100000; 10000000 in the\nreliability test)"},
    {.letter = 'G', .name = "device", .start = -1, .above = -1, .unreadable = nonnumber::keeps, .flag = true,
     .usage = "the device of that number (0, 1, ...), or all (G all, or G alone):\nevery device at once, each judged on its own"},
    {.letter = 'D', .name = "seed", .start = 0, .flag = true,
     .usage = "the reliability test with varied words from that seed (D new, or D\nalone: a new one), each word checked against its own known answer"},
};

const optiondef* gpuoptiontable() { return optiontable; }

gpurequests readgpuoptions(int argc, char** argv) {
    optionvalue v[gpuoptioncount];
    readoptiontable(argc, argv, 4, optiontable, gpuoptioncount, v);
    gpurequests r = {.relmode = v[0].given,
                     .minutes = v[0].value,
                     .passes = v[1].value,
                     .seconds = v[2].value,
                     .threads = v[3].value,
                     .words = v[4].value,
                     .reltest = 7,
                     .seed = readseedoption(v[6].given, v[6].text),
                     .seedtyped = v[6].text,
                     .choosedevices = v[5].given,
                     .device = v[5].value,
                     .devicebad = false,
                     .devicetext = v[5].text,
                     .rangedminutes = v[0].ranged,
                     .rangedpasses = v[1].ranged,
                     .rangedseconds = v[2].ranged,
                     .rangedthreads = v[3].ranged,
                     .rangedwords = v[4].ranged};
    // "all" (any case, or any word that begins with a) is every device; a
    // number below 0 or another word names none.
    if (r.choosedevices && v[5].text && !(r.device >= 0 && v[5].read >= 0)) {
        const bool all = tolower((unsigned char)v[5].text[0]) == 'a';
        r.device = -1;
        r.devicebad = !all;
    }
    // Any argument beginning with FC, wherever it stands, picks the shared-memory test.
    for (int i = 1; i < argc; i++)
        if (strncasecmp(argv[i], "FC", 2) == 0) r.reltest = 8;
    return r;
}
