// Reads a line back by the format it was printed with (loglines.h,
// stateline.h): the format's fixed text must stand in the line as it is, and
// each conversion takes the text printf put in its place. A number's field
// is its digits and signs without the blanks its width added; a run of
// blanks in the fixed text stands for a run of blanks of any length; a text's
// field (%s) is what stands between its neighbours, blanks and all; %c is
// one character. A line's trailing blanks may have been taken off (the log
// reader does): fixed blanks and text fields at the format's end may then
// stand for nothing. The fields are only found here: whether a figure is one
// the programs print (its digits, decimals, range) is the reader's to judge.
#pragma once

#include <string>
#include <string_view>

namespace linescan {

constexpr int maxfields = 16;

struct fields {
    std::string_view field[maxfields];
    int n = 0;
    std::string_view operator[](int i) const { return i < n ? field[i] : std::string_view(); }
};

// True where the line is the format printed, its leading and trailing line
// ends left out of the format; the fields in out. Where a text field could
// end in more than one place, the longest that lets the rest match is taken
// (a brand that holds a word of the line's own, the line's word is the last),
// its blanks at the end left to a number's width after it where they can be;
// a text field with a width is tried at its width first, as printf writes a
// text no wider than it.
bool scan(std::string_view line, std::string_view format, fields* out);

// A format taken apart once, for the lines a reader meets most (a table's
// rows, the reports): the same scan without taking the format apart anew.
// The format's text must outlive the pattern.
struct piece {
    std::string_view text;  // fixed text; empty for a conversion
    char conversion = 0;
    bool leftaligned = false;
    size_t width = 0;  // a text's least width, where the format gives one
};
class pattern {
public:
    explicit pattern(std::string_view format);
    static constexpr int maxpieces = 64;
    piece p[maxpieces];
    int n = 0;
    bool whole = true;  // false where the format had more pieces than a pattern holds
    std::string_view format;
};
bool scan(std::string_view line, const pattern& format, fields* out);

// The format's nth line (from 0), the way a reader meets a heading of
// several lines, its leading line ends left out.
std::string_view lineof(std::string_view format, int n);

// The format of a line printed in two steps: outer's first "%s" holds what
// inner printed ("%s %10.6f   Yes" around a row).
std::string nested(std::string_view outer, std::string_view inner);

// The format with a text field in place of each conversion: the line's
// shape whatever its figures hold, for telling a damaged figure from a line
// of another shape.
std::string astext(std::string_view format);

}  // namespace linescan
