// How an option's value is read, and the note that names a value beyond
// the int range (the reader itself is optiontable.h).
#pragma once

#include <cstddef>

// Leading decimal integer in the manner of "%d", saturated to the int range
// (outofrange, where given, tells). Returns false when the text does not
// start with a number.
bool readinteger(const char* text, int* value, bool* outofrange = nullptr);

// The note that names a value beyond the int range and the value the program
// uses instead, e.g. "  R 99999999999 is out of range: 2147483647 passes
// used\n", appended to notes (a text of notesize bytes).
void noterange(char* notes, size_t notesize, char letter, const char* typed, long long used, const char* unit);
