#include "rowarray.h"

#include <cstdlib>

#include "platform.h"
#include "tarnelbuild.h"

static size_t roundedbytes(int words, size_t alignment) {
    size_t bytes = size_t(words) * sizeof(tarnel::word);
    return (bytes + alignment - 1) / alignment * alignment;
}

size_t wordbytes(int words) { return size_t(words < 1 ? 1 : words) * sizeof(tarnel::word); }

tarnel::word* allocwords(int words) {
    if (words < 1) words = 1;
    switch (tarnel::memory) {
    case arraymemory::pages:
        return static_cast<tarnel::word*>(pagealloc(size_t(words) * sizeof(tarnel::word)));
    case arraymemory::heap256:
        return static_cast<tarnel::word*>(alignedalloc(256, roundedbytes(words, 256)));
    case arraymemory::heap64:  // a line: every slice starts on one
    default:
        return static_cast<tarnel::word*>(alignedalloc(64, roundedbytes(words, 64)));
    }
}

void freewords(tarnel::word* data, int words) {
    if (words < 1) words = 1;
    if (tarnel::memory == arraymemory::pages)
        pagefree(data, size_t(words) * sizeof(tarnel::word));
    else
        alignedfree(data);
}
