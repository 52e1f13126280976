// The array of one row, in the memory each build uses.
#pragma once

#include <cstddef>

// nullptr when the array cannot be had, the reason in errno.
float* allocwords(int words);
// The bytes an array of words takes.
size_t wordbytes(int words);
void freewords(float* data, int words);
