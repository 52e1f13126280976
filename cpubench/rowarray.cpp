#include "rowarray.h"

#include <cstdlib>

#include "platform.h"
#include "tarnelbuild.h"

static size_t roundedbytes(int words, size_t alignment) {
    size_t bytes = size_t(words) * sizeof(float);
    return (bytes + alignment - 1) / alignment * alignment;
}

size_t wordbytes(int words) { return size_t(words < 1 ? 1 : words) * sizeof(float); }

float* allocwords(int words) {
    if (words < 1) words = 1;
    switch (tarnel::memory) {
    case arraymemory::pages:
        return static_cast<float*>(pagealloc(size_t(words) * sizeof(float)));
    case arraymemory::heap256:
        return static_cast<float*>(alignedalloc(256, roundedbytes(words, 256)));
    case arraymemory::heap64:  // a line: every slice starts on one
    default:
        return static_cast<float*>(alignedalloc(64, roundedbytes(words, 64)));
    }
}

void freewords(float* data, int words) {
    if (words < 1) words = 1;
    if (tarnel::memory == arraymemory::pages)
        pagefree(data, size_t(words) * sizeof(float));
    else
        alignedfree(data);
}
