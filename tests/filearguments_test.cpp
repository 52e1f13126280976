// The reader's own expansion of its file arguments: patterns part by part,
// sorted, with the pattern's separator; @LIST files; what names no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "filearguments.h"
#include "runprogram.h"

namespace {

TEST(FileArguments, WildcardsMatchAsTheShellDoes) {
    const struct {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"*", "TarnelLog.txt", true},       {"*.txt", "TarnelLog.txt", true},   {"*.txt", "TarnelLog.txt.1", false},
        {"fn?", "fn1", true},               {"fn?", "fn12", false},             {"fn*1", "fn0101", true},
        {"fn*1", "fn0110", false},          {"*a*b*", "xaybz", true},           {"*a*b", "ab", true},
        {"?", "", false},                   {"", "", true},                     {"Tarnel", "tarnel", false},
    };
    for (const auto& c : cases) EXPECT_EQ(wildcardmatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

void touch(const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    fputs("x\n", f);
    fclose(f);
}

TEST(FileArguments, PatternsListsAndWhatNamesNothing) {
    tempdir dir;
    const std::string d = dir.path + "/";
    for (const char* node : {"fn10", "fn02", "fn01", "gn01", ".fn03"}) {
        mkdir((d + node).c_str(), 0755);
        touch(d + node + "/TarnelLog.txt");
    }
    touch(d + "fn*");  // a file whose name holds a star is that file
    mkdir((d + "fn04").c_str(), 0755);  // a node without a log
    const std::vector<std::string> nodes = {d + "fn01/TarnelLog.txt", d + "fn02/TarnelLog.txt", d + "fn10/TarnelLog.txt"};
    EXPECT_EQ(expandfileargument(d + "fn*/TarnelLog.txt").files, nodes);
    EXPECT_EQ(expandfileargument(d + "fn*/Tarnel?og.txt").files, nodes);
    EXPECT_EQ(expandfileargument(d + "fn*").files, std::vector<std::string>{d + "fn*"});
    // A backslash parts a pattern too (cmd's form); the files are joined with
    // the pattern's separator, a slash where it has both.
    EXPECT_EQ(expandfileargument(d + "fn0?\\TarnelLog.txt").files, (std::vector<std::string>{nodes[0], nodes[1]}));
    EXPECT_EQ(expandfileargument(d + "hn*/TarnelLog.txt").error, "matches no file");
    EXPECT_EQ(expandfileargument(d + "fn*/QuorvLog.txt").error, "matches no file");
    // A list: CR line ends, blank lines, a pattern, a plain path kept as given.
    FILE* f = fopen((d + "nodes.txt").c_str(), "wb");
    fputs("gn01/TarnelLog.txt\r\n\r\n", f);
    fputs((d + "fn0*/TarnelLog.txt\r\n").c_str(), f);
    fputs("missing.txt", f);
    fclose(f);
    EXPECT_EQ(expandfileargument("@" + d + "nodes.txt").files,
              (std::vector<std::string>{"gn01/TarnelLog.txt", d + "fn01/TarnelLog.txt", d + "fn02/TarnelLog.txt", "missing.txt"}));
    EXPECT_EQ(expandfileargument("@" + d + "none.txt").error, "the list of files cannot be read: No such file or directory");
    touch(d + "empty.txt");
    FILE* e = fopen((d + "empty.txt").c_str(), "w");
    fclose(e);
    EXPECT_EQ(expandfileargument("@" + d + "empty.txt").error, "the list of files names no file");
}

}  // namespace
