// Every program answers the help words as its first argument with its usage
// text, and --version with its banner, without running or writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>
#include <string>

#include "runprogram.h"

namespace {

// Every program this build makes (PROGRAMS, from the build): a missing one fails.
TEST(HelpWords, EveryProgramAnswersWithoutRunning) {
    std::istringstream list(PROGRAMS);
    std::vector<std::string> programs;
    for (std::string name; list >> name;) programs.push_back(name);
    ASSERT_GE(programs.size(), 8u) << PROGRAMS;
    for (const std::string& program : programs) {
        const char* name = program.c_str();
        const std::string path = std::string(BINDIR) + "/" + name;
        ASSERT_TRUE(fileexists(path)) << path;
        for (const char* word : {"-h", "--help", "-help", "help", "-?", "/?", "/h", "/help", "--version"}) {
            tempdir dir;
            runresult r = runprogram(path, {word, "R", "100"}, dir.path);
            const std::string what = std::string(name) + " " + word;
            EXPECT_EQ(r.status, 0) << what;
            if (std::string(word) == "--version") {
                EXPECT_EQ(splitlines(r.out).size(), 2u) << what << "\n" << r.out;
                EXPECT_GT(r.out.size(), 10u) << what;
            } else {
                // The usage names the program.
                const std::string usage = std::string("Usage: ") + name;
                EXPECT_EQ(r.out.rfind(usage, 0), 0u) << what << "\n" << r.out;
                EXPECT_TRUE(r.out.size() > usage.size() && (r.out[usage.size()] == ' ' || r.out[usage.size()] == '\n'))
                    << what;
                EXPECT_NE(r.out.find("Exit status"), std::string::npos) << what;
            }
            int files = 0;
            for (const auto& e : std::filesystem::directory_iterator(dir.path))
                if (e.path().filename().string().rfind(".std", 0) != 0) files++;
            EXPECT_EQ(files, 0) << what << ": nothing is written";
        }
    }
}

}  // namespace
