#include "gpuoptions.h"

#include <strings.h>

#include <cctype>

#include "options.h"

gpurequests readgpuoptions(int argc, char** argv) {
    gpurequests r = {false, 0, 0, 15, 256, 0, 7, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int word = 1; word <= 7 && word < argc; word += 2) {
        const bool hasvalue = word + 1 < argc;
        int v = 0;
        bool outofrange = false;
        if (hasvalue && !readinteger(argv[word + 1], &v, &outofrange)) v = 0;  // unreadable text reads as 0
        const char* ranged = outofrange ? argv[word + 1] : nullptr;
        switch (toupper((unsigned char)argv[word][0])) {
        case 'M':
            r.relmode = true;
            r.minutes = hasvalue && v >= 1 ? v : 1;
            r.rangedminutes = ranged;
            break;
        case 'R':
            if (!hasvalue) break;
            if (v > 0) r.passes = v;
            if (r.passes < 100) r.passes = 100;
            r.rangedpasses = ranged;
            break;
        case 'S':
            if (hasvalue && v > 0) r.seconds = v;
            if (hasvalue) r.rangedseconds = ranged;
            break;
        case 'T':
            if (hasvalue && v > 0) r.threads = v;
            if (hasvalue) r.rangedthreads = ranged;
            break;
        case 'W':
            if (hasvalue && v > 0) r.words = v;
            if (hasvalue) r.rangedwords = ranged;
            break;
        default:
            break;
        }
    }
    for (int i = 1; i < argc; i++)
        if (strncasecmp(argv[i], "FC", 2) == 0) r.reltest = 8;
    return r;
}
