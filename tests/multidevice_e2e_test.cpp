// Runs of several GPU devices at once, end to end: the simulated device as
// four devices (one with a faulty multiprocessor, or one lost), and PoCL's
// CPU device twice over (POCL_DEVICES). Each device runs on a host thread of
// its own, its lines tagged; each is judged on its own, and zorbin-report
// reads every device as a run.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"

namespace {

std::string faultbuild() { return std::string(TESTBINDIR) + "/vendrel-sp-sim-faulty"; }
std::string program(const char* name) { return std::string(BINDIR) + "/" + name; }

// The log's rows (table rows or reliability reports) of device n, by its tag.
int rowsof(const std::string& log, int n) {
    // Matched against the whole line, so headings do not count: after the tag stands either a
    // table row, a known test name up to its closing Yes or No, or a report that begins with a
    // whole number, a number with three decimals and another whole number. The colon right after n
    // keeps GPU 1 from taking the lines of GPU 10.
    const std::regex row("GPU " + std::to_string(n) +
                         R"(: ( (Data in & out |Data out only |Calculate only|Calculate     |Shared Memory ) .*(Yes|No)| +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+ .*))");
    int count = 0;
    for (const std::string& l : splitlines(log)) count += std::regex_match(l, row);
    return count;
}

// Every line of a device is whole and tagged: "GPU n:" alone or "GPU n: TEXT".
void expecttaggedlines(const std::string& log, int devices) {
    // Lines without a tag are passed over, as the run has lines that belong to no device. A tag
    // must carry a number below the device count: with 4 devices, "GPU 4:" fails.
    static const std::regex tagged(R"(GPU ([0-9]+):( .*)?)");
    std::smatch m;
    for (const std::string& l : splitlines(log)) {
        if (std::regex_match(l, m, tagged)) {
            EXPECT_LT(std::stoi(m[1]), devices) << l;
        }
    }
    // The loop above would also pass on a log with no tagged line, so each device must have its
    // UUID line too.
    for (int n = 0; n < devices; n++) {
        EXPECT_NE(log.find("  Device " + std::to_string(n) + ": UUID "), std::string::npos) << n;
    }
}

// The end's line of device n.
std::string outcomeof(const std::string& log, int n) {
    // The end's line is told from a device's tagged lines by its two leading blanks and the
    // brackets between number and colon. Where there is none the result is empty, which fails the
    // callers' checks for "passed, " and their patterns.
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("\n  GPU " + std::to_string(n) + R"( \([^)]*\): ([^\n]*)\n)"))) return "";
    return m[1];
}

// The log's name goes last, after a subcommand and its options: {"html", "-o", "page.html"}
// becomes html -o page.html CudaLog.txt. It is relative, so the reader has to run in the directory
// of the run.
runresult readerof(const tempdir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> a = args;
    a.push_back("CudaLog.txt");
    return runprogram(program("zorbin-report"), a, dir.path);
}

TEST(MultiDevice, EveryDeviceOfATableIsJudgedOnItsOwn) {
    tempdir dir;
    // The first argument sets up the simulated fault: 4 devices, of which device 2 computes wrong
    // on its multiprocessor 1. Numbers count from 0, and the checks below depend on them.
    runresult r = runprogram(faultbuild(), {"multiprocessor:4:2:1", "G", "all", "R", "100", "W", "1000"}, dir.path);
    const std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_EQ(r.status, 2) << r.out;
    expecttaggedlines(log, 4);
    for (int n = 0; n < 4; n++) {
        // The faulty device must complete its table as well: wrong words mark rows as failed but
        // do not cut them short, in the log or on the console.
        EXPECT_EQ(rowsof(log, n), 33) << "device " << n << "\n" << log;
        EXPECT_EQ(rowsof(r.out, n), 33) << "device " << n;
        if (n == 2)
            EXPECT_TRUE(std::regex_match(outcomeof(log, n), std::regex(R"(FAILED, [0-9]+ wrong words, [0-9]+ MFLOPS \(best row\), .*)")))
                << outcomeof(log, n);
        else
            EXPECT_TRUE(std::regex_match(outcomeof(log, n), std::regex(R"(passed, [0-9]+ MFLOPS \(best row\), [0-9.]+% of the devices' median)")))
                << outcomeof(log, n);
    }
    // The faulty device's rows fail, and no other device's.
    EXPECT_NE(log.find("GPU 2: "), std::string::npos);
    for (const std::string& l : splitlines(log)) {
        if (l.find("See later   No") != std::string::npos) {
            // rfind from position 0 tests whether the line starts with the tag.
            EXPECT_EQ(l.rfind("GPU 2: ", 0), 0u) << l;
        }
    }
    // The reader: a run per device, GPU 2's failed, its outcome in CSV.
    runresult summary = readerof(dir, {});
    // The reader's own status stays 0 although the log it read holds a failed run.
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(summary.err, "");
    for (int n = 0; n < 4; n++)
        EXPECT_NE(summary.out.find("x64 Single Precision Zorbin 1.31, GPU " + std::to_string(n) + ", "), std::string::npos) << n;
    // The lines between heading and outcome must be indented by two blanks. As a run's heading is
    // not, the match cannot slip from GPU 2's run into the next one.
    EXPECT_TRUE(std::regex_search(summary.out, std::regex(R"(GPU 2, [^\n]*\n(  [^\n]*\n)*  gpu      2, UUID not given, PCI bus not given: FAILED)")))
        << summary.out;
    runresult csv = readerof(dir, {"--csv"});
    EXPECT_NE(csv.out.find(",gpu,gpu_pci,gpu_uuid,gpu_outcome,gpu_where,report_where"), std::string::npos);
    runresult compare = readerof(dir, {"compare"});
    // The runs of one log are lettered in order, so device 3, the fourth, is D.
    EXPECT_TRUE(std::regex_search(compare.out, std::regex(R"(\n  D  CudaLog.txt: [^\n]*Device 3: )"))) << compare.out;
}

// Reports of device n so far.
template <int n>
bool tworeportseach(const std::string& log) {
    // The device count is a template parameter so that each instance is a plain function, which
    // stopwhen can take as its pointer; a lambda capturing the count would not convert.
    for (int d = 0; d < n; d++)
        if (rowsof(log, d) < 2) return false;
    return true;
}

// A reliability run of every device, stopped (SIGINT) once ready holds for
// its log; its log and exit status.
struct stoppedrun {
    std::string log;
    int status;
};
stoppedrun stopwhen(const std::string& path, const std::vector<std::string>& args, const tempdir& dir,
                    const std::vector<std::string>& env, bool (*ready)(const std::string&)) {
    runningprogram run = startprogram(path, args, dir.path, env);
    // The result is kept and checked only after the program has been stopped and collected, so a
    // wait that fails leaves no process running. The log is read after finishprogram because the
    // devices' outcomes are written at the end of the run.
    const bool came = waitforfile(run, dir.file("CudaLog.txt"), ready);
    kill(run.pid, SIGINT);
    const runresult r = finishprogram(run);
    EXPECT_TRUE(came) << path;
    return {readfile(dir.file("CudaLog.txt")), r.status};
}

TEST(MultiDevice, TheMultiprocessorThatComputesWrongIsNamed) {
    tempdir dir;
    const stoppedrun r =
        stopwhen(faultbuild(), {"multiprocessor:4:2:1", "G", "all", "M", "1", "S", "2", "W", "100000"}, dir, {}, tworeportseach<4>);
    const std::string& log = r.log;
    // An interrupted run ends with 128 plus the signal's number, here 130, even though a device
    // has failed by then.
    EXPECT_EQ(r.status, 128 + SIGINT) << log;
    expecttaggedlines(log, 4);
    // The \1 repeats the line's total, so all of its wrong words must be laid to multiprocessor 1:
    // 40 words in the line need "multiprocessor 1 (40 words)". Other parts may be listed before
    // it.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nGPU 2:        ([0-9]+) words not the known answer, computed on (.*, )?multiprocessor 1 \(\1 words\))")))
        << log;
    // The expected verdict and outcome are worked out from this log, since how far the fault can
    // be pinned down depends on the reports that came before the stop. Both texts are used as
    // regular expressions below.
    const faultywhere where = faultymultiprocessor(log, "GPU 2: ", 1);
    EXPECT_TRUE(std::regex_search(log, std::regex("\nGPU 2:   " + where.verdict + "\n"))) << where.verdict << "\n" << log;
    EXPECT_TRUE(std::regex_search(outcomeof(log, 2), std::regex("^" + where.outcome))) << log;
    for (int n : {0, 1, 3}) {
        EXPECT_TRUE(std::regex_match(outcomeof(log, n), std::regex(R"(stopped before its end, no wrong word so far, .*)")))
            << outcomeof(log, n);
        // A healthy device must have no wrong-word line anywhere in the log, not just a good
        // outcome at its end.
        EXPECT_FALSE(std::regex_search(log, std::regex("GPU " + std::to_string(n) + ": +[0-9]+ words? not the known answer"))) << n;
    }
    // The fleet's words for the node: the device and its multiprocessor.
    runresult fleet = runprogram(program("zorbin-report"), {"fleet", "node7=CudaLog.txt"}, dir.path);
    // The multiprocessor stands in the fleet's line only where the log's evidence named it;
    // otherwise the device alone is blamed.
    EXPECT_NE(fleet.out.find(where.named ? "  node7: failed: GPU 2 FAILED on multiprocessor 1; " : "  node7: failed: GPU 2 FAILED; "),
              std::string::npos)
        << fleet.out;
    runresult processors = readerof(dir, {"processors"});
    EXPECT_TRUE(std::regex_search(processors.out, std::regex(R"((^|\n)GPU 2 of CudaLog.txt:1 \(x64 Single Precision Zorbin 1\.31\): )" +
                                                                where.outcome + ".*; " + where.verdict + "\n")))
        << processors.out;
    runresult page = readerof(dir, {"html", "-o", "page.html"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_NE(readfile(dir.file("page.html")).find("<span class=\"cpu gpu wrong\" data-device=\"2\""), std::string::npos);
    runresult check = readerof(dir, {});
    EXPECT_EQ(check.err, "");
    EXPECT_NE(check.out.find("  where    "), std::string::npos);
    EXPECT_TRUE(std::regex_search(check.out, std::regex("  where    " + where.verdict + "\n"))) << check.out;
}

TEST(MultiDevice, ALostDeviceDoesNotStopTheOthers) {
    tempdir dir;
    runresult r = runprogram(faultbuild(), {"lost:3:1", "G", "all", "R", "100", "W", "1000"}, dir.path);
    const std::string log = readfile(dir.file("CudaLog.txt"));
    // One lost device sets the exit status of the whole run, although devices 0 and 2 finish their
    // tables and pass.
    EXPECT_EQ(r.status, 255) << log;
    EXPECT_EQ(rowsof(log, 0), 33);
    // Device 1 is lost before its first row, so the log holds none for it.
    EXPECT_EQ(rowsof(log, 1), 0);
    EXPECT_EQ(rowsof(log, 2), 33);
    EXPECT_TRUE(std::regex_match(outcomeof(log, 1), std::regex(R"(ERROR, cudaSafeCall\(\) Runtime API error .*: unspecified launch failure\.)")))
        << outcomeof(log, 1);
    EXPECT_NE(r.err.find("GPU 1: cudaSafeCall() Runtime API error"), std::string::npos) << r.err;
    EXPECT_EQ(outcomeof(log, 0).rfind("passed, ", 0), 0u);
    EXPECT_EQ(outcomeof(log, 2).rfind("passed, ", 0), 0u);
    runresult summary = readerof(dir, {});
    EXPECT_EQ(summary.err, "");
    EXPECT_TRUE(std::regex_search(summary.out, std::regex(R"(GPU 1, [^\n]*\n(  [^\n]*\n)*  result   failed: cudaSafeCall)")))
        << summary.out;
}

TEST(MultiDevice, GNamesOneDeviceOrNone) {
    struct choice {
        std::vector<std::string> args;
        int status;
        const char* line;  // in console and log
    } choices[] = {
        {{"devices:2", "G", "1", "R", "100", "W", "1000"}, 0, "  Device 1: UUID not given, PCI bus not given\n"},
        {{"devices:2", "G", "5", "R", "100", "W", "1000"}, 3, "  Device 5: no such device; 2 found\n"},
        {{"devices:2", "G", "-1", "R", "100", "W", "1000"}, 3, "  Device -1: neither a device number nor all; no device used\n"},
        {{"devices:2", "G", "first", "R", "100", "W", "1000"}, 3, "  Device first: neither a device number nor all; no device used\n"},
    };
    for (const choice& c : choices) {
        tempdir dir;
        runresult r = runprogram(faultbuild(), c.args, dir.path);
        const std::string log = readfile(dir.file("CudaLog.txt"));
        // args[2] is the value given to G, which tells the cases apart in a failure message.
        EXPECT_EQ(r.status, c.status) << c.args[2] << "\n" << r.out;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        if (c.status == 0) {
            EXPECT_EQ(rowsof(log, 1), 33);
            // A device chosen alone keeps its own number: its lines are tagged GPU 1, not
            // renumbered from 0.
            EXPECT_EQ(log.find("GPU 0"), std::string::npos);
            EXPECT_EQ(outcomeof(log, 1).rfind("passed, ", 0), 0u) << log;
        } else {
            // A refused choice must not fall back to some other device, so no device tag may
            // appear at all.
            EXPECT_EQ(log.find("GPU "), std::string::npos) << log;
        }
        // A log that holds nothing but the refusal must still be read without complaint.
        runresult summary = readerof(dir, {});
        EXPECT_EQ(summary.err, "") << c.args[2];
    }
}

// PoCL's CPU device twice over: a table and a reliability test on both at
// once, each device's rows its own, the log read as two runs.
TEST(MultiDevice, TwoOpenclDevicesAtOnce) {
    if (!fileexists(program("vendrel-sp-cl"))) GTEST_SKIP() << "no OpenCL build";
    // Naming the pthread device twice makes PoCL offer it as two devices, 0 and 1. The setting is
    // handed to the started program.
    const std::vector<std::string> twodevices = {"POCL_DEVICES=pthread pthread"};
    {
        tempdir dir;
        runresult r = runprogram(program("vendrel-sp-cl"), {"G", "all", "R", "100", "W", "1000"}, dir.path, twodevices);
        const std::string log = readfile(dir.file("CudaLog.txt"));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        expecttaggedlines(log, 2);
        for (int n : {0, 1}) {
            EXPECT_EQ(rowsof(log, n), 33) << log;
            EXPECT_EQ(outcomeof(log, n).rfind("passed, ", 0), 0u) << log;
        }
        runresult summary = readerof(dir, {});
        EXPECT_EQ(summary.err, "");
        EXPECT_NE(summary.out.find(", GPU 1, "), std::string::npos) << summary.out;
    }
    // The reliability run needs a directory of its own: beside the table's log, the 33 rows per
    // device already there would satisfy tworeportseach at once.
    tempdir dir;
    const stoppedrun r =
        stopwhen(program("vendrel-sp-cl"), {"G", "all", "M", "1", "S", "2", "W", "100000"}, dir, twodevices, tworeportseach<2>);
    const std::string& log = r.log;
    EXPECT_EQ(r.status, 128 + SIGINT) << log;
    expecttaggedlines(log, 2);
    for (int n : {0, 1}) {
        // At least two, not exactly two: more reports can arrive between the check of the log and
        // the program's stop.
        EXPECT_GE(rowsof(log, n), 2);
        EXPECT_TRUE(std::regex_match(outcomeof(log, n), std::regex(R"(stopped before its end, no wrong word so far, .*)"))) << log;
    }
    runresult summary = readerof(dir, {});
    EXPECT_EQ(summary.err, "");
    // The stop must not leave a cut or mixed line that the reader would report as damaged.
    EXPECT_EQ(summary.out.find("damaged"), std::string::npos);
}

}  // namespace
