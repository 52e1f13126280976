// The array of one row, in the memory each build uses.
#pragma once

// nullptr when the array cannot be had.
float* allocwords(int words);
void freewords(float* data, int words);
