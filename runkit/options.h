// How an option's value is read, and the note that names a value beyond
// the int range (the reader itself is optiontable.h).
#pragma once

#include <cstddef>
#include <string>

// Leading decimal integer in the manner of "%d", saturated to the int range
// (outofrange, where given, tells). Returns false when the text does not
// start with a number.
bool readinteger(const char* text, int* value, bool* outofrange = nullptr);

// The number a value starts with, as it was typed: its sign and digits, at
// most 40 characters. What the notes echo of a value: what follows the
// number was never read, and may hold anything (a line end among it).
std::string typednumber(const char* text);

// The note that names a value beyond the int range and the value the program
// uses instead, e.g. "  R 99999999999 is out of range: 2147483647 passes
// used\n", appended to notes (a text of notesize bytes).
void noterange(char* notes, size_t notesize, char letter, const char* typed, long long used, const char* unit);
