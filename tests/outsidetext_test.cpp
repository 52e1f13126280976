// Text from outside the programs made printable: every control character and
// every byte that is not well-formed UTF-8 becomes '?', the rest stays.
#include <gtest/gtest.h>

#include <string>

#include "outsidetext.h"

namespace {

TEST(OutsideText, ControlCharactersAndMalformedUtf8BecomeMarks) {
    const struct {
        std::string in, out;
        bool utf8;
    } cases[] = {
        {"Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz", "Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz", true},
        {"a\nb\rc\td", "a?b?c?d", true},
        {std::string("nul\0x", 5), "nul?x", true},
        {"\x1b]0;title\x07\x1b[2J", "?]0;title??[2J", true},
        {"del\x7f", "del?", true},
        {"C1 \xc2\x85 \xc2\x9b \xc2\x9f, then \xc2\xa0", "C1 ? ? ?, then \xc2\xa0", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", true},
        // overlong forms
        {"a\xc0\xbcz", "a??z", false},
        {"a\xe0\x80\xbcz", "a???z", false},
        {"a\xf0\x80\x80\xbcz", "a????z", false},
        // surrogates; beyond U+10FFFF; bytes no UTF-8 has
        {"\xed\xa0\x80", "???", false},
        {"\xf4\x90\x80\x80", "????", false},
        {"\xf5\x80\x80\x80 \xff", "???? ?", false},
        // a stray continuation byte, a sequence cut short (also at the end)
        {"a\x80z", "a?z", false},
        {"\xe2\x82z", "??z", false},
        {"end\xe2\x82", "end??", false},
        // Windows-1252 bytes
        {"Intel\x99 Core\xae", "Intel? Core?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.in), c.out) << c.in;
        EXPECT_EQ(validutf8(c.in), c.utf8) << c.in;
        EXPECT_TRUE(validutf8(printable(c.in))) << c.in;
        std::string buffer = c.in.c_str();  // in place, to the first zero byte
        buffer.push_back(0);
        makeprintable(buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), printable(c.in.c_str())) << c.in;
    }
}

}  // namespace
