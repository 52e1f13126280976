#include "outsidetext.h"

#include <cstring>

// The length of the well-formed UTF-8 sequence at s[i], or 0 where there is
// none; *code receives its code point.
static size_t sequenceat(std::string_view s, size_t i, unsigned* code) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    size_t n;
    unsigned u, lowest;
    if ((c & 0xE0) == 0xC0) {
        n = 2, u = c & 0x1F, lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, u = c & 0x0F, lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, u = c & 0x07, lowest = 0x10000;
    } else {
        return 0;  // a continuation byte, or 0xF8-0xFF
    }
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; k++) {
        const unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80) return 0;
        u = (u << 6) | (t & 0x3F);
    }
    if (u < lowest || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
    *code = u;
    return n;
}

bool validutf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned code;
        const size_t n = sequenceat(s, i, &code);
        if (!n) return false;
        i += n;
    }
    return true;
}

static bool controlcode(unsigned code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string printable(std::string_view s) {
    size_t plain = 0;  // most text is printable ASCII throughout
    while (plain < s.size() && (unsigned char)s[plain] >= 0x20 && (unsigned char)s[plain] < 0x7F) plain++;
    if (plain == s.size()) return std::string(s);
    std::string t;
    t.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned code;
        const size_t n = sequenceat(s, i, &code);
        if (!n || controlcode(code)) {
            t += '?';
            i += n ? n : 1;
        } else {
            t.append(s.substr(i, n));
            i += n;
        }
    }
    return t;
}

void makeprintable(char* text) {
    const std::string t = printable(text);
    memcpy(text, t.c_str(), t.size() + 1);
}
