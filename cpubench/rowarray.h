// The array of one row, in the memory each build uses.
#pragma once

#include <cstddef>

#include "tarnelbuild.h"

// nullptr when the array cannot be had, the reason in errno.
tarnel::word* allocwords(int words);
// The bytes an array of words takes (one word at least).
size_t arraybytes(int words);
void freewords(tarnel::word* data, int words);
