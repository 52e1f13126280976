#include "gpuoptions.h"

#include <strings.h>

#include <cctype>

#include "options.h"

gpurequests readgpuoptions(int argc, char** argv) {
    gpurequests r = {false, 0, 0, 15, 256, 0, 7};
    for (int word = 1; word <= 7 && word < argc; word += 2) {
        const bool hasvalue = word + 1 < argc;
        int v = 0;
        if (hasvalue && !readinteger(argv[word + 1], &v)) v = 0;  // unreadable text reads as 0
        switch (toupper((unsigned char)argv[word][0])) {
        case 'M':
            r.relmode = true;
            r.minutes = hasvalue && v >= 1 ? v : 1;
            break;
        case 'R':
            if (!hasvalue) break;
            if (v > 0) r.passes = v;
            if (r.passes < 100) r.passes = 100;
            break;
        case 'S':
            if (hasvalue && v > 0) r.seconds = v;
            break;
        case 'T':
            if (hasvalue && v > 0) r.threads = v;
            break;
        case 'W':
            if (hasvalue && v > 0) r.words = v;
            break;
        default:
            break;
        }
    }
    for (int i = 1; i < argc; i++)
        if (strncasecmp(argv[i], "FC", 2) == 0) r.reltest = 8;
    return r;
}
