// What the log reader's parts share: finding a line by its start and its
// end, reading it by its declared format (linescan), and naming a damaged
// figure.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "linescan.h"
#include "loglines.h"

// Most lines are tried against many prefixes: their last bytes, which
// differ most, are compared before the rest.
inline bool startswith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && (p.empty() || s[p.size() - 1] == p.back()) && s.substr(0, p.size()) == p;
}
inline bool endswith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// A format's prefix, found once when the reader is compiled.
template <const char* format>
constexpr std::string_view prefix = loglines::prefixof(format);

// s without its leading and trailing blanks.
inline std::string_view trimmedview(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
inline std::string trimmed(std::string_view s) { return std::string(trimmedview(s)); }

// The first word of s, for a damaged line's problem.
inline std::string_view firstword(std::string_view s) {
    s = s.substr(std::min(s.size(), s.find_first_not_of(' ')));
    return s.substr(0, s.find(' '));
}

// The name of a figure and what was found, for a damaged line's problem.
inline std::string damaged(const char* field, std::string_view text) {
    return std::string("damaged figure: ") + field + " \"" + std::string(text.substr(0, 40)) + "\" is not as the programs write it";
}
