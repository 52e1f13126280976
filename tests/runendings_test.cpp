// How every benchmark run ends, end to end: interrupted by a signal, killed,
// with a log that cannot be written, with standard output closed, and beside
// another run of the same log. Each real program runs in a directory of its
// own with standard input from /dev/null.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <iterator>

#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"

namespace {

struct benchprogram {
    const char* name;
    const char* logname;
    std::vector<std::string> smallrun;  // a whole run in well under a second
    std::vector<std::string> longrun;   // rows of a few seconds each
    int rows;                           // rows of a whole run
    const char* unit;                   // what a stop lets finish
};

const benchprogram programs[] = {
    {"tarnel-sse", "TarnelLog.txt", {"R", "100", "T", "2"}, {"R", "100000", "T", "1"}, 9, "row"},
    {"tarnel-i87", "TarnelLog.txt", {"R", "100", "T", "2"}, {"R", "50000", "T", "1"}, 9, "row"},
    {"quorv", "QuorvLog.txt", {"R", "100", "W", "1000"}, {"R", "100000", "T", "1"}, 9, "row"},
    {"vendrel-sp-sim", "CudaLog.txt", {"R", "100", "W", "1000"}, {"R", "20000"}, 33, "row"},
    {"vendrel-sp-sim", "CudaLog.txt", {"R", "100", "W", "1000"}, {"M", "1", "S", "2"}, 0, "report"},
};

void PrintTo(const benchprogram& p, std::ostream* os) { *os << p.name << " (" << p.unit << "s)"; }

std::string path(const benchprogram& p) { return std::string(BINDIR) + "/" + p.name; }

std::string testname(const ::testing::TestParamInfo<benchprogram>& info) {
    return testnameof(std::string(info.param.name) + "_" + info.param.unit);
}

// A finished row or report: a table row ending with its verdict, or a
// reliability report line.
const std::regex rowline(R"( *(Data in & out|Data out only|Calculate only|Calculate     |Shared Memory ) .*(Yes|No))");
const std::regex reportline(R"( +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+ +(None found|[0-9]+ +[0-9]+ +.*))");

int finished(const std::string& text) {
    int n = 0;
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, rowline) || std::regex_match(l, reportline)) n++;
    return n;
}

bool hasfinishedrow(const std::string& text) { return finished(text) > 0; }

// Every line that starts like a row is a whole row with its verdict.
void expectwholerows(const std::string& text, const std::string& what) {
    static const std::regex rowstart(R"( *(Data in & out|Data out only|Calculate only|Calculate     |Shared Memory ) +[0-9]+ .*)");
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, rowstart)) {
            EXPECT_TRUE(std::regex_match(l, rowline)) << what << ": [" << l << "]";
        }
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// Every program, the GPU benchmark in both modes.
struct endings : ::testing::TestWithParam<benchprogram> {};
INSTANTIATE_TEST_SUITE_P(Programs, endings, ::testing::ValuesIn(programs), testname);

// The programs' tables (the reliability mode shares their log handling).
std::vector<benchprogram> tables() {
    std::vector<benchprogram> t;
    for (const benchprogram& p : programs)
        if (p.rows) t.push_back(p);
    return t;
}
struct tableendings : ::testing::TestWithParam<benchprogram> {};
INSTANTIATE_TEST_SUITE_P(Programs, tableendings, ::testing::ValuesIn(tables()), testname);

// One build of each program.
std::vector<benchprogram> oneofeach() {
    std::vector<benchprogram> t;
    for (const benchprogram& p : tables())
        if (std::string(p.name) != "tarnel-i87") t.push_back(p);
    return t;
}
struct sharedlogs : ::testing::TestWithParam<benchprogram> {};
INSTANTIATE_TEST_SUITE_P(Programs, sharedlogs, ::testing::ValuesIn(oneofeach()), testname);

// The first signal lets the row or report in progress finish, then the run
// ends as a normal run does, with the stop line and 128 + the signal.
TEST_P(endings, ASignalStopsAfterTheRowInProgress) {
    const benchprogram& p = GetParam();
    const int sig = p.rows == 0 ? SIGTERM : p.name[0] == 'q' ? SIGHUP : SIGINT;
    const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGINT";
    tempdir dir;
    runningprogram run = startprogram(path(p), p.longrun, dir.path);
    ASSERT_TRUE(waitforfile(run, dir.file(p.logname), hasfinishedrow));
    kill(run.pid, sig);
    runresult r = finishprogram(run);
    std::string log = readfile(dir.file(p.logname));
    EXPECT_EQ(r.status, 128 + sig) << r.out;
    EXPECT_EQ(count(r.out, "\n " + name + " - the run stops after the " + p.unit + " in progress; " +
                               (sig == SIGTERM ? "SIGINT ends it at once\n" : "a second signal ends it at once\n")),
              1)
        << r.out;
    const std::string stopline = " Run stopped by " + name + " (signal " + std::to_string(sig) + ")";
    for (const std::string* text : {&r.out, &log}) {
        EXPECT_EQ(count(*text, stopline + "\n"), 1) << *text;
        expectwholerows(*text, p.name);
        EXPECT_GE(finished(*text), 1);
        if (p.rows) {
            EXPECT_LT(finished(*text), p.rows) << *text;
        }
    }
    // What a normal end writes comes before the stop line; the wait for a key
    // does not follow it.
    std::vector<std::string> lines = splitlines(log);
    if (std::string(p.logname) == "TarnelLog.txt") {
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[lines.size() - 4], stopline);
        EXPECT_TRUE(std::regex_match(lines[lines.size() - 3], std::regex("               End of test " + datepattern)));
    } else {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], stopline);
        EXPECT_NE(log.find(" Hardware  Information\n"), std::string::npos);
    }
    EXPECT_EQ(r.out.find("Press"), std::string::npos);
}

bool noticeshown(const std::string& text) { return text.find(" in progress; ") != std::string::npos; }

// A second SIGINT ends the run at once, and so does SIGINT after SIGTERM; the
// log already holds every finished row. A scheduler's repeated SIGTERM
// (Slurm sends one for the step and one for the job) is one stop: the row
// in progress finishes and the stop line is written.
TEST(Endings, ASecondSignalEndsAtOnceButARepeatedSigterm) {
    const benchprogram& p = programs[0];
    const struct {
        int first, second;
        bool stopline;
    } cases[] = {{SIGINT, SIGINT, false}, {SIGTERM, SIGINT, false}, {SIGTERM, SIGTERM, true}};
    for (const auto& c : cases) {
        tempdir dir;
        runningprogram run = startprogram(path(p), p.longrun, dir.path);
        ASSERT_TRUE(waitforfile(run, dir.file(p.logname), hasfinishedrow));
        kill(run.pid, c.first);
        ASSERT_TRUE(waitforfile(run, run.outname, noticeshown));
        kill(run.pid, c.second);
        runresult r = finishprogram(run);
        const std::string log = readfile(dir.file(p.logname));
        EXPECT_EQ(r.status, 128 + c.second) << r.out;
        EXPECT_EQ(log.find(" Run stopped by ") != std::string::npos, c.stopline) << log;
        if (c.stopline) {
            EXPECT_NE(log.find(" Run stopped by SIGTERM (signal 15)\n"), std::string::npos) << log;
        }
        expectwholerows(log, p.name);
        EXPECT_GE(finished(log), 1);
    }
}

// SIGKILL cannot be caught: every row finished before it is in the log with
// its verdict, and on the console too when it is a file.
TEST_P(endings, AKilledRunKeepsEveryFinishedRow) {
    const benchprogram& p = GetParam();
    tempdir dir;
    runningprogram run = startprogram(path(p), p.longrun, dir.path);
    ASSERT_TRUE(waitforfile(run, dir.file(p.logname), hasfinishedrow));
    kill(run.pid, SIGKILL);
    runresult r = finishprogram(run);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    std::string log = readfile(dir.file(p.logname));
    EXPECT_GE(finished(log), 1);
    expectwholerows(log, p.name);
    EXPECT_GE(finished(r.out), 1) << "the console is line-buffered when it is a file";
}

// A log that cannot be opened, or is no regular file, is named with the
// reason, nothing runs, and the status is 1. A FIFO would lose every line,
// or block the run once full; a device is no log either.
TEST_P(tableendings, ALogThatCannotBeOpened) {
    const benchprogram& p = GetParam();
    struct kind {
        const char* what;
        const char* reason;
    } kinds[] = {
        {"directory", "Is a directory"},
        {"fifo", "not a regular file"},
        {"device", "not a regular file"},
        {"read-only mount", "Read-only file system"},
    };
    for (const kind& k : kinds) {
        tempdir dir;
        const std::string log = dir.file(p.logname), what = std::string(p.name) + ", " + k.what;
        std::string program = path(p);
        std::vector<std::string> argv = p.smallrun;
        if (std::string(k.what) == "directory") {
            ASSERT_EQ(mkdir(log.c_str(), 0755), 0);
        } else if (std::string(k.what) == "fifo") {
            ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
        } else if (std::string(k.what) == "device") {
            ASSERT_EQ(symlink("/dev/full", log.c_str()), 0);
        } else {
            // The directory mounted read-only over itself, in a mount
            // namespace of the program's own (root only).
            if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) continue;
            program = "/usr/bin/unshare";
            argv = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                    "mount --bind -o ro . . && cd . && exec \"$0\" \"$@\"", path(p)};
            argv.insert(argv.end(), p.smallrun.begin(), p.smallrun.end());
        }
        runresult r = runprogram(program, argv, dir.path);
        EXPECT_EQ(r.status, 1) << what << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(" Cannot open results file \n\n  " + std::string(p.logname) + ": " + k.reason + "\n\n Press "),
                  std::string::npos)
            << what << "\n" << r.out;
        EXPECT_EQ(finished(r.out), 0) << what;
    }
}

// A log that cannot be written is named with the reason; the run stops and
// ends with status 1, never with success.
TEST_P(tableendings, ALogThatCannotBeWritten) {
    const benchprogram& p = GetParam();
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    tempdir dir;
    // The limit holds for the program alone; its console reaches the capture
    // file through a pipe.
    std::vector<std::string> argv = {"-c", "set -o pipefail; /usr/bin/prlimit --fsize=1000 \"$0\" \"$@\" | cat", path(p)};
    argv.insert(argv.end(), p.smallrun.begin(), p.smallrun.end());
    runresult r = runprogram("/bin/bash", argv, dir.path);
    EXPECT_EQ(r.status, 1) << p.name << "\n" << r.out;
    EXPECT_EQ(count(r.out, std::string(" ERROR - Cannot write ") + p.logname + ": File too large - the run stops\n"), 1)
        << p.name << "\n" << r.out;
}

bool reliabilitystarted(const std::string& text) { return text.find("Reliability Test") != std::string::npos; }

// A stop during the reliability test's calibration ends the run after the
// call in progress: no row of 15 seconds, no GPU report, the stop line.
// (The calibrations last a second or more on any machine; the signal comes
// as soon as the run has started it.)
TEST(Endings, AStopDuringTheCalibrationEndsTheRunBeforeAnyRow) {
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* log;
        const char* calibrated;  // what the end of the calibration writes
    } cases[] = {{"tarnel-sse", {"R", "10000", "T", "1", "M", "1"}, "TarnelLog.txt", "Data in & out"},
                 {"vendrel-sp-sim", {"M", "1", "W", "1000000"}, "CudaLog.txt", "Repeat CUDA"}};
    for (const auto& c : cases) {
        tempdir dir;
        runningprogram run = startprogram(std::string(BINDIR) + "/" + c.program, c.args, dir.path);
        ASSERT_TRUE(waitforfile(run, run.outname, reliabilitystarted)) << c.program;
        kill(run.pid, SIGINT);
        runresult r = finishprogram(run);
        EXPECT_EQ(r.status, 128 + SIGINT) << c.program << "\n" << r.out;
        const std::string log = readfile(dir.file(c.log));
        EXPECT_EQ(log.find(c.calibrated), std::string::npos) << c.program << "\n" << log;
        EXPECT_EQ(finished(log), 0) << log;
        EXPECT_EQ(count(log, " Run stopped by SIGINT (signal 2)\n"), 1) << log;
    }
}

// The 32-bit programs append to a log beyond 2 GiB (a sparse file here).
TEST(Endings, The32BitProgramsAppendToALogBeyondTwoGibibytes) {
    const struct {
        const char* program;
        const char* log;
        std::vector<std::string> args;
    } cases[] = {{"tarnel-i87", "TarnelLog.txt", {"R", "100", "T", "2"}},
                 {"vendrel32-sp", "CudaLog.txt", {"R", "100", "W", "1000"}}};
    const off_t size = off_t(3) << 30;
    for (const auto& c : cases) {
        tempdir dir;
        const std::string log = dir.file(c.log);
        ASSERT_EQ(truncate(log.c_str(), 0) == 0 || errno == ENOENT, true);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        runresult r = runprogram(std::string(BINDIR) + "/" + c.program, c.args, dir.path);
        EXPECT_EQ(r.status, 0) << c.program << "\n" << r.out;
        std::ifstream f(log, std::ios::binary);
        f.seekg(size);
        std::string tail((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(finished(tail), finished(r.out)) << c.program;
        EXPECT_GE(finished(tail), 9) << c.program;
    }
}

// A filesystem that fills during the run (a tmpfs of one page in a mount
// namespace of its own, most of it taken by an older log): the message, a log
// that ends where the room ended, and status 1.
TEST(Endings, ANearlyFullFilesystem) {
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare not installed";
    tempdir dir;
    ASSERT_EQ(mkdir(dir.file("full").c_str(), 0755), 0);
    const std::string script =
        "mount -t tmpfs -o size=4k tmpfs \"$0/full\" || exit 99; cd \"$0/full\" || exit 99; "
        "head -c 3000 /dev/zero | tr '\\000' x > TarnelLog.txt; \"$1\" R 100 T 2; s=$?; "
        "cp TarnelLog.txt \"$0/log.copy\"; exit $s";
    runresult r = runprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script,
                                                  dir.path, std::string(BINDIR) + "/tarnel-sse"},
                             dir.path);
    if (r.status == 99 || r.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << "no tmpfs mount here";
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(count(r.out, " ERROR - Cannot write TarnelLog.txt: No space left on device - the run stops\n"), 1) << r.out;
    EXPECT_LT(finished(r.out), 9) << r.out;
    const std::string log = readfile(dir.file("log.copy"));
    EXPECT_EQ(log.size(), 4096u);
}

// A console that its reader closes (a pipe into head) ends neither the run
// nor a row: the log holds every row whole and the run's normal end.
TEST_P(tableendings, AClosedConsoleLosesNoRow) {
    const benchprogram& p = GetParam();
    for (const char* reader : {"head -c 1", "head -n 20"}) {
        tempdir dir;
        std::vector<std::string> argv = {"-c", std::string("set -o pipefail; \"$0\" \"$@\" | ") + reader, path(p)};
        argv.insert(argv.end(), p.smallrun.begin(), p.smallrun.end());
        runresult r = runprogram("/bin/bash", argv, dir.path);
        const std::string what = std::string(p.name) + " | " + reader;
        EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
        const std::string log = readfile(dir.file(p.logname));
        EXPECT_EQ(finished(log), p.rows) << what << "\n" << log;
        expectwholerows(log, what);
        const bool tarnellog = std::string(p.logname) == "TarnelLog.txt";
        EXPECT_NE(log.find(tarnellog ? "               End of test " : " Hardware  Information\n"), std::string::npos) << what;
        EXPECT_EQ(log.find("Run ended on an error"), std::string::npos) << what;
    }
}

// Standard output closed: the log is not opened in its place.
TEST_P(tableendings, ClosedStandardOutputIsNotTheLog) {
    const benchprogram& p = GetParam();
    tempdir dir;
    std::string command = "exec \"$0\"";
    for (const std::string& a : p.smallrun) command += " " + a;
    runresult r = runprogram("/bin/sh", {"-c", command + " >&-", path(p)}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::string log = readfile(dir.file(p.logname));
    EXPECT_EQ(finished(log), p.rows) << log;
    EXPECT_EQ(log.find("Press"), std::string::npos) << log;
    // Lines that only the console gets.
    EXPECT_EQ(log.find("CPUID and RDTSC"), std::string::npos) << log;
}

bool waiting(const std::string& text) { return text.find("is being written by another run: waiting") != std::string::npos; }

// Two runs of one log: the second waits for the first, and the log holds two
// whole runs one after the other.
TEST_P(sharedlogs, TwoRunsOfOneLogFollowEachOther) {
    const benchprogram& p = GetParam();
    tempdir dir;
    // The test holds the lock as a run would, until both runs wait for it.
    // A POSIX record lock on the whole file, as Wine takes one for a Windows run.
    int held = open(dir.file(p.logname).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_SETLKW, &whole), 0);
    runningprogram a = startprogram(path(p), p.smallrun, dir.path);
    runningprogram b = startprogram(path(p), p.smallrun, dir.path);
    ASSERT_TRUE(waitforfile(a, a.outname, waiting));
    ASSERT_TRUE(waitforfile(b, b.outname, waiting));
    // Both have waited past a second: a run's date is when the log became its own.
    usleep(1100000);
    const time_t released = time(nullptr);
    close(held);
    runresult ra = finishprogram(a), rb = finishprogram(b);
    EXPECT_EQ(ra.status, 0);
    EXPECT_EQ(rb.status, 0);
    std::string log = readfile(dir.file(p.logname));
    EXPECT_EQ(finished(log), 2 * p.rows);
    expectwholerows(log, p.name);
    // Each run's rows follow its own title line.
    std::vector<std::string> lines = splitlines(log);
    std::vector<int> rowsafter;
    for (const std::string& l : lines) {
        if (l.find("Zorbin") != std::string::npos) rowsafter.push_back(0);
        else if (std::regex_match(l, rowline) && !rowsafter.empty()) rowsafter.back()++;
    }
    EXPECT_EQ(rowsafter, std::vector<int>({p.rows, p.rows})) << log;
    std::smatch m;
    int dated = 0;
    for (const std::string& l : lines)
        if (l.find("Zorbin") != std::string::npos && std::regex_search(l, m, std::regex(datepattern))) {
            tm t = {};
            ASSERT_TRUE(strptime(m[0].str().c_str(), "%a %b %d %H:%M:%S %Y", &t)) << l;
            t.tm_isdst = -1;
            EXPECT_GE(mktime(&t), released) << l;
            dated++;
        }
    EXPECT_EQ(dated, 2) << log;
}

}  // namespace
