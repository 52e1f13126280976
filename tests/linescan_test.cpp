// Every declared line printed with its format and read back by it: the
// fields found are the texts printed, so a declaration the reader could not
// read back (two fields with nothing between them, a field that swallows
// its neighbour) fails here, and so does a scanner that drops or shifts a field.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "linescan.h"
#include "loglines.h"
#include "stateline.h"

namespace {

struct printed {
    std::string text;
    std::vector<std::string> fields;  // what each conversion printed, a number's without its blanks
};

std::string trimmedblanks(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The format printed piece by piece, each conversion given a value of its
// kind that differs from the others (texts with blanks, as labels have).
printed printall(const std::string& format) {
    printed p;
    int k = 0;
    for (size_t at = 0; at < format.size();) {
        if (format[at] != '%') {
            p.text += format[at++];
            continue;
        }
        if (format[at + 1] == '%') {
            p.text += '%';
            at += 2;
            continue;
        }
        const size_t end = format.find_first_not_of("-+ #0123456789.*hlLjzt", at + 1);
        std::string conversion = format.substr(at, end - at + 1);
        const char c = format[end];
        at = end + 1;
        k++;
        // A width or precision from an argument: 12 and 4.
        for (size_t star; (star = conversion.find('*')) != std::string::npos;) conversion.replace(star, 1, conversion.find('.') > star ? "12" : "4");
        char buffer[200];
        if (c == 's')
            snprintf(buffer, sizeof buffer, conversion.c_str(), ("Label " + std::to_string(k) + " x").c_str());
        else if (c == 'c')
            snprintf(buffer, sizeof buffer, conversion.c_str(), 'q');
        else if (c == 'f')
            snprintf(buffer, sizeof buffer, conversion.c_str(), k * 37.25 + 0.125);
        else if (conversion.find("ll") != std::string::npos)
            snprintf(buffer, sizeof buffer, conversion.c_str(), (unsigned long long)k * 100003);
        else
            snprintf(buffer, sizeof buffer, conversion.c_str(), k * 1009);
        p.text += buffer;
        p.fields.push_back(c == 's' ? buffer : trimmedblanks(buffer));
    }
    return p;
}

void roundtrip(const std::string& name, const std::string& format) {
    const printed p = printall(format);
    // A format of several lines is read line by line, as the reader meets it.
    std::vector<std::string> found;
    std::string text = p.text;
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (int n = 0;; n++) {
        const std::string_view formatline = linescan::lineof(format, n);
        const size_t end = text.find('\n');
        const std::string line = text.substr(0, end);
        if (formatline.empty() && line.empty() && end == std::string::npos) break;
        linescan::fields f;
        ASSERT_TRUE(linescan::scan(line, formatline, &f)) << name << ": [" << line << "] not read by [" << formatline << "]";
        for (int i = 0; i < f.n; i++) found.emplace_back(f[i]);
        if (end == std::string::npos) break;
        text.erase(0, end + 1);
    }
    EXPECT_EQ(found, p.fields) << name;
}

}  // namespace

TEST(LineScan, EveryDeclarationReadsBackWhatItPrinted) {
    for (const auto& d : loglines::declared) roundtrip(d.name, d.format);
    for (const auto& d : stateline::declared) roundtrip(d.name, d.format);
    // The rows, printed in two steps.
    for (const char* end : {loglines::cpupassed, loglines::cpupasseddouble, loglines::cpufailedlog, loglines::cpufailedconsole})
        roundtrip(end, linescan::nested(end, loglines::cpurow));
    for (const char* end : {loglines::gpupassed, loglines::gpufailedlog, loglines::gpufailedconsole})
        roundtrip(end, linescan::nested(end, loglines::gpurow));
}

TEST(LineScan, FixedTextMustStandAsWritten) {
    struct {
        const char* line;
        const char* format;
        bool read;
        std::vector<std::string> fields;
    } cases[] = {
        {"  Memory 16000 MB, Free 9000 MB", loglines::infomemory, true, {"16000", "9000"}},
        {"  Memory 16000 MB Free 9000 MB", loglines::infomemory, false, {}},
        {"  Memory 16000 MB, Free 9000 MB ", loglines::infomemory, false, {}},  // nothing may follow
        {"  Memory  MB, Free 9000 MB", loglines::infomemory, false, {}},        // a number is never empty
        {"  Memory 1O000 MB, Free 9000 MB", loglines::infomemory, false, {}},  // no number holds an O
        {"  Memory 66e25 MB, Free 9000 MB", loglines::infomemory, true, {"66e25", "9000"}},  // judged by the reader
        {"steal 0.4%", stateline::stealitem, true, {"0.4"}},
        {"words 12800-89600", "words %d-%d", true, {"12800", "89600"}},
        // A text field is the longest that lets the rest stand: a brand
        // holding the line's own word.
        {"  Brand Measured by Measured 3000 MHz", loglines::infomeasured, true, {"Brand Measured by", " 3000 MHz"}},
    };
    for (const auto& c : cases) {
        linescan::fields f;
        EXPECT_EQ(linescan::scan(c.line, c.format, &f), c.read) << c.line;
        std::vector<std::string> got;
        for (int i = 0; i < f.n; i++) got.emplace_back(f[i]);
        EXPECT_EQ(got, c.fields) << c.line;
    }
}

TEST(LineScan, LongDamagedLineEndsUnread) {
    // Blanks everywhere give a text field many places to end: the work is bounded.
    const std::string line = " x" + std::string(60000, ' ') + "y";
    linescan::fields f;
    EXPECT_FALSE(linescan::scan(line, loglines::cpuunexpected, &f));
}
