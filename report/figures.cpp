#include "figures.h"

#include <cstdlib>

bool unsignedin(std::string_view s, long long low, long long high, long long* v) {
    if (s.empty() || s.size() > 18 || (s[0] == '0' && s.size() > 1)) return false;  // printf writes no leading zero
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    *v = n;
    return true;
}

bool seedfigure(std::string_view s) {
    if (s.empty() || s.size() > 20 || (s[0] == '0' && s.size() > 1)) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return s.size() < 20 || s <= "18446744073709551615";
}

bool fixeddecimal(std::string_view s, int decimals, double* v) {
    const size_t point = s.find('.');
    if (point == std::string_view::npos || point == 0 || point > 16 || s.size() - point - 1 != size_t(decimals)) return false;
    if (s[0] == '0' && point > 1) return false;  // printf writes no leading zero
    // Digits as one integer over a power of ten (at most 18 digits, which a
    // long long holds); when both are exact the one division rounds as strtod
    // does, and longer integers go to strtod itself.
    if (s.size() > 19 || decimals > 22) return false;
    long long n = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (i == point) continue;
        if (s[i] < '0' || s[i] > '9') return false;
        n = n * 10 + (s[i] - '0');
    }
    if (n > (1LL << 53)) {
        *v = strtod(std::string(s).c_str(), nullptr);
        return true;
    }
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    *v = double(n) / tens[decimals];
    return true;
}

bool wordvalue(std::string_view s, int decimals) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    if (s == "nan" || s == "inf") return true;
    double v;
    return fixeddecimal(s, decimals, &v);
}

std::string windowstoutf8(std::string_view s) {
    // Windows-1252's 0x80-0x9F (0xFFFD where it has none); above, Latin-1's.
    static const unsigned short high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                            0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string t;
    t.reserve(s.size() + 16);
    for (unsigned char c : s) {
        const unsigned u = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
        if (u < 0x80) {
            t += char(u);
        } else if (u < 0x800) {
            t += char(0xC0 | (u >> 6));
            t += char(0x80 | (u & 0x3F));
        } else {
            t += char(0xE0 | (u >> 12));
            t += char(0x80 | ((u >> 6) & 0x3F));
            t += char(0x80 | (u & 0x3F));
        }
    }
    return t;
}

const char* textencodingproblem(std::string_view s) {
    static const char* const utf16 =
        "UTF-16 text (a log saved as \"Unicode\"): the programs write ASCII; convert it first, "
        "e.g. iconv -f UTF-16 -t UTF-8";
    if (s.size() >= 2 && ((s[0] == '\xFF' && s[1] == '\xFE') || (s[0] == '\xFE' && s[1] == '\xFF'))) return utf16;
    // Without the mark: text in every other byte, NUL bytes between.
    const size_t n = s.size() < 64 ? s.size() & ~size_t(1) : 64;
    if (n < 8) return nullptr;
    size_t zeros[2] = {0, 0};
    for (size_t i = 0; i < n; i++) zeros[i % 2] += s[i] == 0;
    const bool le = zeros[1] == n / 2 && zeros[0] == 0, be = zeros[0] == n / 2 && zeros[1] == 0;
    return le || be ? utf16 : nullptr;
}
