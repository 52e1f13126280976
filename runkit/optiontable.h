// A program's options as data: for each letter the rule that reads its
// value and the words the usage text gives it. One reader applies every
// program's table; the same table writes the options part of its usage.
// Arguments come in pairs, a word whose first character names the option
// (any case) and a value read as a leading decimal integer ("%d").
#pragma once

#include <string>

#include <climits>
#include <cstddef>

// What a value that does not start with a number does.
enum class nonnumber {
    keeps,      // nothing is read: the value held stays
    readszero,  // it is read as 0, and the rule applies to that
};

// Written with designated initializers: a rule names what it sets, and what
// it leaves out keeps the defaults here.
struct optiondef {
    char letter;                 // upper case
    const char* name;            // the value's name in the usage, "passes"
    int start = 0;               // the value before any option
    int noread = 0;              // the "last value read" before any was read
    int above = 0;               // a value read above this one replaces the value held
    int lowest = INT_MIN;        // after each pair of the letter the value held is raised
    int highest = INT_MAX;       // to lowest and lowered to highest
    const int* choices = nullptr;  // where given, only these values replace the value held;
    int nchoices = 0;              // any other marks the option invalid
    nonnumber unreadable = nonnumber::keeps;
    bool flag = false;           // the letter counts even without a value after it, as its start value
    const char* usage = "";      // its text in the usage; lines after the first start with '\n'
};

struct optionvalue {
    int value;           // after the rule
    int read;            // the last value read, noread where none was
    bool given;          // the letter came with a value (or, for a flag, at all)
    bool invalid;        // a value outside the choices was read
    const char* ranged;  // the last value typed beyond the int range, as typed, or nullptr
    const char* text;    // the last value word as typed, nullptr where the letter came without one
};

// Reads at most maxpairs pairs from argv[1..] (the option words at positions
// 1, 3, 5, ...) by table; out receives one value for each of its count
// entries. Letters not in the table are skipped with their value.
void readoptiontable(int argc, char** argv, int maxpairs, const optiondef* table, int count, optionvalue* out);

// The entry of table for letter, or nullptr.
const optiondef* optionnamed(const optiondef* table, int count, char letter);

// The options part of a usage text: "  R passes   text" for each entry, the
// text's further lines under its first.
std::string optionusage(const optiondef* table, int count);
