/*
 * Gets and releases a row's word array, from pages or aligned heap as the build's memory kind
 * selects.
 */
#include "rowarray.h"

#include <cstdlib>

#include "platform.h"
#include "tarnelbuild.h"

size_t arraybytes(int words) { return size_t(words < 1 ? 1 : words) * sizeof(tarnel::word); }

static size_t roundedbytes(int words, size_t alignment) {
    // Rounds up to a whole multiple of alignment: 17 four-byte words, 68 bytes, become 128 at 64.
    return (arraybytes(words) + alignment - 1) / alignment * alignment;
}

tarnel::word* allocwords(int words) {
    switch (tarnel::memory) {
    case arraymemory::pages:
        return static_cast<tarnel::word*>(pagealloc(arraybytes(words)));
    case arraymemory::heap256:
        return static_cast<tarnel::word*>(alignedalloc(256, roundedbytes(words, 256)));
    case arraymemory::heap64:  // a line: every slice starts on one
    default:
        return static_cast<tarnel::word*>(alignedalloc(64, roundedbytes(words, 64)));
    }
}

// words must be the count given to allocwords, as the page branch recomputes the size from it.
void freewords(tarnel::word* data, int words) {
    if (tarnel::memory == arraymemory::pages)
        pagefree(data, arraybytes(words));
    else
        alignedfree(data);
}
