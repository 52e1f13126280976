// Figures and text as the suite's programs write them: unsigned decimals
// with the format's digits, and text that is UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "outsidetext.h"  // validutf8, printable

// The largest figures the programs print: threads of a run, MFLOPS of a row.
constexpr long long maxthreads = 1024, maxmflops = 999999999999999LL;
// Devices a GPU run names, numbered from 0.
constexpr long long maxdevices = 1024;

// Digits only (no sign, blank, exponent or base), value within [low, high].
bool unsignedin(std::string_view s, long long low, long long high, long long* v);
// A seed as the CPU benchmark writes it: the digits of a 64-bit number.
bool seedfigure(std::string_view s);
// Digits, a point and exactly `decimals` digits, as printf's %.Nf writes a
// value that is not negative.
bool fixeddecimal(std::string_view s, int decimals, double* v);
// A word's value as printed with `decimals` decimals: any sign, or the
// names printf gives the values that are not numbers.
bool wordvalue(std::string_view s, int decimals);

// Bytes of a Windows code page (1252, Latin-1 above 0x9F), written as UTF-8.
std::string windowstoutf8(std::string_view s);
// Why the start of a file shows it is no text the programs write (UTF-16,
// with or without its byte-order mark), or nullptr.
const char* textencodingproblem(std::string_view start);
