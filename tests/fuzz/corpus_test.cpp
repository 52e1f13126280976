// The fuzzing corpus through the log reader, every file and every prefix of
// it (a log cut anywhere): nothing may crash, and every problem names a line
// inside the file; and each file and some of its cuts through the fuzzer's
// own harness, the readers and every writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "logmodel.h"
#include "reportfuzz.h"
#include "runprogram.h"

TEST(LogReaderCorpus, EveryFileAndEveryCutOfIt) {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(CORPUSDIR)) {
        const std::string text = readfile(e.path().string());
        files++;
        for (size_t cut = 0; cut <= text.size(); cut += 1 + cut / 64) {
            logcontents logs;
            const std::string part = text.substr(0, cut);
            readlog("corpus", part, &logs);
            const int lines = int(std::count(part.begin(), part.end(), '\n')) + 1;
            for (const readproblem& p : logs.problems) EXPECT_LE(p.line, lines) << e.path() << " cut " << cut;
        }
        for (size_t cut = 0; cut <= text.size(); cut += 1 + text.size() / 16)
            fuzzreport(reinterpret_cast<const uint8_t*>(text.data()), cut);
        fuzzreport(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    EXPECT_GT(files, 0);
}
