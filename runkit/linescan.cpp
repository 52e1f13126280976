#include "linescan.h"

#include <cstdint>
#include <cstring>

namespace linescan {
namespace {

// What printf writes for a number: digits, signs, a point, an exponent, a
// hexadecimal's letters and the names of infinity and NaN. (A control
// character in a figure's place makes it a damaged figure, not a line of
// another shape.)
struct numbercharacters {
    bool is[256] = {};
    constexpr numbercharacters() {
        for (int c = 0; c < ' '; c++) is[c] = true;
        for (const char c : std::string_view("0123456789+-.xXpPabcdefABCDEFinIN")) is[(unsigned char)c] = true;
    }
};
constexpr numbercharacters numberchars;
bool numberchar(char c) { return numberchars.is[(unsigned char)c]; }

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
    matcher(std::string_view l, const pattern& f, fields* o) : line(l), format(f), out(o) {}
    std::string_view line;
    const pattern& format;
    fields* out;
    long steps = 0;
    static constexpr long steplimit = 1L << 15;

    // At the line's end, a format's end of blanks and text fields stands for
    // the blanks a reader took off the line: the fields are empty.
    bool emptyend(int k) {
        const int n = out->n;
        for (; k < format.n; k++) {
            const piece& p = format.p[k];
            if (p.conversion == 's' && p.width == 0 && out->n < maxfields) {
                out->field[out->n++] = {};
            } else if (p.conversion || p.text.find_first_not_of(' ') != std::string_view::npos) {
                out->n = n;
                return false;
            }
        }
        return true;
    }

    // The places already found not to match (the rest of the format from
    // piece k at byte at): whether the rest matches does not depend on how
    // the line before was read, so each is tried once (lines up to memolimit).
    // It is cleared and kept only once a line has cost more than a few
    // tries: most lines match, or fail, at once.
    static constexpr size_t memolimit = 256;
    static constexpr int memopieces = 32;
    static constexpr long memofrom = 24;
    uint64_t failed[memolimit * memopieces / 64];
    bool memo = false;

    bool match(size_t at, int k) {
        const size_t bit = at * memopieces + size_t(k);
        if (!memo && steps == memofrom && line.size() < memolimit && format.n <= memopieces) {
            std::memset(failed, 0, sizeof failed);
            memo = true;
        }
        if (memo && (failed[bit / 64] >> (bit % 64) & 1)) return false;
        if (tryat(at, k)) return true;
        if (memo) failed[bit / 64] |= uint64_t(1) << (bit % 64);
        return false;
    }

    bool tryat(size_t at, int k) {
        if (++steps > steplimit) return false;
        if (k >= format.n) return at == line.size();
        if (at == line.size() && emptyend(k)) return true;
        const piece& p = format.p[k];
        const int next = k + 1;
        const piece* following = next < format.n ? &format.p[next] : nullptr;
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
                    if (i == p.text.size() && following && following->conversion == 's') {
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
            const std::string_view after = following ? following->text : std::string_view();
            const bool blankafter = !after.empty() && after[0] == ' ';
            const std::string_view word = after.substr(0, after.find(' '));
            auto canend = [&](size_t end) {
                return blankafter ? end == line.size() || line[end] == ' ' : line.compare(end, word.size(), word) == 0;
            };
            // A field with a width is tried first at its width, as printf
            // writes a text no wider than it ("%15s" of a test's name).
            const size_t atwidth = at + p.width;
            if (p.width > 0 && atwidth <= line.size() && canend(atwidth)) {
                out->field[index] = line.substr(at, p.width);
                if (match(atwidth, next)) return true;
            }
            // Its blanks at the end go to what follows where the rest can
            // take them (a number's width): ends after a blank are tried last.
            for (int pass = 0; pass < 2; pass++)
                for (size_t end = line.size() + 1; end-- > at;) {
                    if (!canend(end) || (p.width > 0 && end == atwidth)) continue;
                    if (++steps > steplimit) return false;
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
            // Shorter extents are tried only where what follows could take a
            // number's characters ("%d-%d", "%d.%d", a field right after).
            const bool shorter = following && (following->conversion || numberchar(following->text[0]));
            for (size_t stop = end; stop > from && (stop == end || shorter); stop--) {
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

// Whether the line can be the format at all: its first word of fixed text,
// where the format begins with one, stands first in the line too (most
// lines a reader tries against a format are of another shape).
static bool samefirstword(std::string_view line, std::string_view format) {
    if (format.empty() || format[0] == '%') return true;
    size_t i = 0, j = 0;
    while (i < format.size() && format[i] == ' ') i++;
    while (j < line.size() && line[j] == ' ') j++;
    if ((i == 0) != (j == 0)) return false;  // blanks before it, or none, in both
    for (; i < format.size() && format[i] != ' ' && format[i] != '%'; i++, j++)
        if (j == line.size() || line[j] != format[i]) return false;
    return true;
}

pattern::pattern(std::string_view text) : format(withoutlineends(text)) {
    for (size_t at = 0; at < format.size();) {
        if (n == maxpieces) {
            whole = false;
            return;
        }
        p[n++] = nextpiece(format, &at);
    }
}

bool scan(std::string_view line, const pattern& format, fields* out) {
    out->n = 0;
    if (!format.whole || !samefirstword(line, format.format)) return false;
    matcher m(line, format, out);
    if (m.match(0, 0)) return true;
    out->n = 0;
    return false;
}

bool scan(std::string_view line, std::string_view format, fields* out) {
    out->n = 0;
    if (!samefirstword(line, withoutlineends(format))) return false;
    return scan(line, pattern(format), out);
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
