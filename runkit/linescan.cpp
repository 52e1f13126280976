#include "linescan.h"

namespace linescan {
namespace {

// One piece of a format: fixed text, or a conversion and its letter.
struct piece {
    std::string_view text;  // fixed text; empty for a conversion
    char conversion = 0;
    bool leftaligned = false;
    size_t width = 0;  // a text's least width, where the format gives one
};

// What printf writes for a number: digits, signs, a point, an exponent, a
// hexadecimal's letters and the names of infinity and NaN.
bool numberchar(char c) {
    // (A control character in a figure's place makes it a damaged figure, not
    // a line of another shape.)
    return (c >= '0' && c <= '9') || (unsigned char)c < ' ' || std::string_view("+-.xXpPabcdefABCDEFinIN").find(c) != std::string_view::npos;
}

// The next piece of format from at (at moves past it). "%%" is fixed text.
piece nextpiece(std::string_view format, size_t* at) {
    piece p;
    const size_t start = *at;
    if (format[start] != '%') {
        size_t end = start;
        while (end < format.size() && format[end] != '%') end++;
        p.text = format.substr(start, end - start);
        *at = end;
        return p;
    }
    if (start + 1 < format.size() && format[start + 1] == '%') {
        p.text = format.substr(start, 1);
        *at = start + 2;
        return p;
    }
    size_t i = start + 1;
    for (; i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos; i++)
        if (format[i] == '-') p.leftaligned = true;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; i++) p.width = p.width * 10 + size_t(format[i] - '0');
    while (i < format.size() && std::string_view("0123456789.*hlLjzt").find(format[i]) != std::string_view::npos) i++;
    p.conversion = i < format.size() ? format[i] : 's';
    *at = i + 1;
    return p;
}

// The matching itself, piece by piece; a text field and a number's digits
// try their longest extent first and give back what the rest needs. steps
// bounds the work a long damaged line can cost.
struct matcher {
    std::string_view line, format;
    fields* out;
    long steps = 0;
    static constexpr long steplimit = 1L << 15;

    // At the line's end, a format's end of blanks and text fields stands for
    // the blanks a reader took off the line: the fields are empty.
    bool emptyend(size_t fat) {
        const int n = out->n;
        for (size_t at = fat; at < format.size();) {
            const piece p = nextpiece(format, &at);
            if (p.conversion == 's' && p.width == 0 && out->n < maxfields) {
                out->field[out->n++] = {};
            } else if (p.conversion || p.text.find_first_not_of(' ') != std::string_view::npos) {
                out->n = n;
                return false;
            }
        }
        return true;
    }

    bool match(size_t at, size_t fat) {
        if (++steps > steplimit) return false;
        if (fat >= format.size()) return at == line.size();
        if (at == line.size() && emptyend(fat)) return true;
        size_t next = fat;
        const piece p = nextpiece(format, &next);
        if (!p.conversion) {
            // A run of blanks stands for a run of blanks of any length (the
            // reader has always read the fields between blanks, not their
            // columns); the line may end inside the text's trailing blanks.
            size_t i = 0, j = at;
            while (i < p.text.size()) {
                if (p.text[i] == ' ') {
                    if (j == line.size()) return p.text.find_first_not_of(' ', i) == std::string_view::npos && emptyend(next);
                    if (line[j] != ' ') return false;
                    while (i < p.text.size() && p.text[i] == ' ') i++;
                    const size_t from = j;
                    while (j < line.size() && line[j] == ' ') j++;
                    // Blanks before a text field may be its width's: fewer are tried too.
                    size_t peek = next;
                    if (i == p.text.size() && next < format.size() && nextpiece(format, &peek).conversion == 's') {
                        for (size_t end = j; end > from; end--)
                            if (match(end, next)) return true;
                        return false;
                    }
                } else {
                    if (j == line.size() || line[j] != p.text[i]) return false;
                    i++;
                    j++;
                }
            }
            return match(j, next);
        }
        if (out->n >= maxfields) return false;
        const int index = out->n++;
        if (p.conversion == 's') {
            // The next fixed text, if any, says where the field may end: at
            // a blank where it begins with one, else where its first word stands.
            size_t peek = next;
            const std::string_view after = next < format.size() ? nextpiece(format, &peek).text : std::string_view();
            const bool blankafter = !after.empty() && after[0] == ' ';
            const std::string_view word = after.substr(0, after.find(' '));
            // Its blanks at the end go to what follows where the rest can
            // take them (a number's width): ends after a blank are tried last.
            for (int pass = 0; pass < 2; pass++)
                for (size_t end = line.size() + 1; end-- > at;) {
                    if (++steps > steplimit) return false;
                    if (blankafter ? end < line.size() && line[end] != ' ' : line.compare(end, word.size(), word) != 0) continue;
                    const bool blankend = end > at && line[end - 1] == ' ';
                    if (blankend == (pass == 1) && end - at >= p.width) {
                        out->field[index] = line.substr(at, end - at);
                        if (match(end, next)) return true;
                    }
                }
        } else if (p.conversion == 'c') {
            if (at < line.size()) {
                out->field[index] = line.substr(at, 1);
                if (match(at + 1, next)) return true;
            }
        } else {
            size_t from = at;
            while (from < line.size() && line[from] == ' ') from++;
            size_t end = from;
            while (end < line.size() && numberchar(line[end])) end++;
            for (size_t stop = end; stop > from; stop--) {
                out->field[index] = line.substr(from, stop - from);
                size_t resume = stop;
                if (p.leftaligned)
                    while (resume < line.size() && line[resume] == ' ') resume++;
                if (match(resume, next)) return true;
            }
        }
        out->n = index;
        return false;
    }
};

std::string_view withoutlineends(std::string_view format) {
    while (!format.empty() && format.front() == '\n') format.remove_prefix(1);
    while (!format.empty() && format.back() == '\n') format.remove_suffix(1);
    return format;
}

}  // namespace

bool scan(std::string_view line, std::string_view format, fields* out) {
    *out = {};
    matcher m{line, withoutlineends(format), out};
    if (m.match(0, 0)) return true;
    *out = {};
    return false;
}

std::string_view lineof(std::string_view format, int n) {
    while (!format.empty() && format.front() == '\n') format.remove_prefix(1);
    for (int i = 0; i < n; i++) {
        const size_t end = format.find('\n');
        if (end == std::string_view::npos) return {};
        format.remove_prefix(end + 1);
    }
    return format.substr(0, format.find('\n'));
}

std::string astext(std::string_view format) {
    std::string text;
    for (size_t at = 0; at < format.size();) {
        const size_t from = at;
        const piece p = nextpiece(format, &at);
        if (p.conversion)
            text += "%s";
        else
            text += format.substr(from, at - from);
    }
    return text;
}

std::string nested(std::string_view outer, std::string_view inner) {
    const size_t at = outer.find("%s");
    if (at == std::string_view::npos) return std::string(outer);
    return std::string(outer.substr(0, at)) + std::string(inner) + std::string(outer.substr(at + 2));
}

}  // namespace linescan
