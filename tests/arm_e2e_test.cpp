// The AArch64 programs (build-arm/, cross-built by scripts/build) under
// qemu-aarch64-static, called explicitly with the cross C library as its
// root: each build's table with the x86 builds' words, SVE at 128, 256 and
// 512 bits and on a processor without SVE, the floating-point environment
// refused, a processor that computes wrong named, the information block of
// a Neoverse and an A64FX from fixture files, and zorbin-report on the logs.
// Emulation is slow: every run is small.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"

namespace {

const std::string qemu = "/usr/bin/qemu-aarch64-static";
std::string armprogram(const std::string& name) { return std::string(ARMBINDIR) + "/" + name; }
std::string armtest(const std::string& name) { return std::string(ARMTESTDIR) + "/" + name; }
std::string x86program(const std::string& name) { return std::string(BINDIR) + "/" + name; }

// The emulator's arguments for path on processor model cpu ("max", with SVE
// at its default length; "max,sve-default-vector-length=32";
// "neoverse-n1", which has no SVE), env given to the program.
std::vector<std::string> emulated(const std::string& cpu, const std::string& path, const std::vector<std::string>& args,
                                  const std::vector<std::string>& env = {}) {
    std::vector<std::string> a = {"-L", "/usr/aarch64-linux-gnu", "-cpu", cpu};
    for (const std::string& e : env) a.insert(a.end(), {"-E", e});
    a.push_back(path);
    a.insert(a.end(), args.begin(), args.end());
    return a;
}

runresult runarm(const std::string& cpu, const std::string& path, const std::vector<std::string>& args, const tempdir& dir,
                 const std::vector<std::string>& env = {}) {
    return runprogram(qemu, emulated(cpu, path, args, env), dir.path);
}

std::vector<std::string> x86rows(const std::string& program, const std::vector<std::string>& args) {
    tempdir dir;
    runresult r = runprogram(x86program(program), args, dir.path);
    EXPECT_EQ(r.status, 0) << program << "\n" << r.out;
    return timelessrows(readfile(dir.file(program == "quorv" ? "QuorvLog.txt" : "TarnelLog.txt")));
}

// Each ARM build's table: every row checked and passed, the words of the
// x86 build of the same arithmetic, the AArch64 information block and
// banner; the SVE builds at three vector lengths, each row's words the
// same whatever the length.
TEST(ArmPrograms, EveryBuildsWordsAreTheX86BuildsWords) {
    const std::vector<std::string> args = {"R", "100", "T", "2"};
    struct armcase {
        std::string program, cpu, x86, lengthline;
    } cases[] = {
        {"tarnel-neon", "max", "tarnel-sse", ""},
        {"kestrel-neon-fma", "max", "kestrel-fma", ""},
        {"kestrel-neon-fma-dp", "max", "kestrel-fma-dp", ""},
        {"tarnel-a64", "max", "tarnel-sse1", ""},
        {"kestrel-sve", "max,sve-default-vector-length=16", "kestrel-fma", "SVE 128-bit vectors|4-word vectors"},
        {"kestrel-sve", "max,sve-default-vector-length=32", "kestrel-fma", "SVE 256-bit vectors|8-word vectors"},
        {"kestrel-sve", "max,sve-default-vector-length=64", "kestrel-fma", "SVE 512-bit vectors|16-word vectors"},
        {"kestrel-sve-dp", "max,sve-default-vector-length=32", "kestrel-fma-dp", "SVE 256-bit vectors|4-word vectors"},
    };
    for (const armcase& c : cases) {
        const std::string what = c.program + " on " + c.cpu;
        tempdir dir;
        runresult r = runarm(c.cpu, armprogram(c.program), args, dir);
        const std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
        const std::vector<std::string> rows = timelessrows(log);
        ASSERT_EQ(rows.size(), 9u) << what << "\n" << log;
        for (const std::string& row : rows) EXPECT_NE(row.find("Yes"), std::string::npos) << what << ": " << row;
        // The same words as x86's, where this machine runs the x86 build.
        tempdir x86dir;
        runresult x = runprogram(x86program(c.x86), args, x86dir.path);
        if (x.status != 3) {
            EXPECT_EQ(rows, timelessrows(readfile(x86dir.file("TarnelLog.txt")))) << what;
        }
        EXPECT_NE(log.find("\n  ARM64 processor architecture, "), std::string::npos) << what;
        EXPECT_NE(r.out.find("\n  MIDR_EL1 and HWCAP Identification\n"), std::string::npos) << what;
        EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  AArch64 Has FP, Has ASIMD, (Has|No) SVE, (Has|No) SVE2, )"))) << what;
        EXPECT_NE(runarm(c.cpu, armprogram(c.program), {"--version"}, dir).out.find(" for AArch64 Linux"), std::string::npos) << what;
        if (!c.lengthline.empty()) {
            const size_t bar = c.lengthline.find('|');
            EXPECT_NE(log.find(c.lengthline.substr(0, bar)), std::string::npos) << what;
            EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  Arithmetic limit [0-9]+ MFLOPS \(32-operation formula, )" +
                                                          c.lengthline.substr(bar + 1))))
                << what << "\n" << log;
        }
    }
    // quorv's loops on NEON vectors, handed to the same runtime.
    tempdir dir;
    runresult q = runarm("max", armprogram("quorv"), {"R", "100", "T", "2"}, dir);
    EXPECT_EQ(q.status, 0) << q.out << q.err;
    const std::vector<std::string> rows = timelessrows(readfile(dir.file("QuorvLog.txt")));
    EXPECT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows, x86rows("quorv", {"R", "100", "T", "2"}));
}

// Where the processor has no SVE, the SVE builds record so and end with
// status 3; the reader reads the record.
TEST(ArmPrograms, SveBuildsCannotRunWithoutSve) {
    for (const char* program : {"kestrel-sve", "kestrel-sve-dp"}) {
        tempdir dir;
        runresult r = runarm("neoverse-n1", armprogram(program), {"R", "100", "T", "2"}, dir);
        const std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_EQ(r.status, 3) << program << "\n" << r.out;
        EXPECT_NE(log.find("\n  Cannot run, SVE instructions not available\n  Missing: the processor reports no SVE (AT_HWCAP bit 22)\n"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  AArch64 Has FP, Has ASIMD, No SVE, No SVE2, no SVE vectors(; caches L1d .*)? \n)"))) << log;
        EXPECT_TRUE(timelessrows(log).empty());
        runresult summary = runprogram(x86program("zorbin-report"), {"TarnelLog.txt"}, dir.path);
        EXPECT_EQ(summary.err, "") << program;
        EXPECT_NE(summary.out.find("  result   not run: Cannot run, SVE instructions not available; "), std::string::npos) << summary.out;
    }
}

// A library that sets another floating-point environment where the
// program and every thread start (rounding upward, flush to zero, default
// NaNs) changes no word: the kernels set their own. The fault build whose
// kernels keep their threads' environment fails its rows.
TEST(ArmPrograms, TheKernelsKeepTheirOwnFloatingPointEnvironment) {
    const std::vector<std::string> args = {"R", "100", "T", "3"};
    const std::vector<std::string> preload = {"LD_PRELOAD=" + armtest("libfpmode_preload.so"), "PRELOAD_FPMODE=fpcr"};
    tempdir plain, preloaded, faulty;
    runresult p = runarm("max", armprogram("tarnel-neon"), args, plain);
    runresult q = runarm("max", armprogram("tarnel-neon"), args, preloaded, preload);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(q.status, 0) << q.out << q.err;
    EXPECT_EQ(timelessrows(readfile(preloaded.file("TarnelLog.txt"))), timelessrows(readfile(plain.file("TarnelLog.txt"))));
    std::vector<std::string> fargs = {"arithmetic"};
    fargs.insert(fargs.end(), args.begin(), args.end());
    runresult f = runarm("max", armtest("tarnel-neon-faulty"), fargs, faulty, preload);
    EXPECT_EQ(f.status, 2) << f.out;
    int failed = 0;
    for (const std::string& row : timelessrows(readfile(faulty.file("TarnelLog.txt")))) failed += row.find("No") != std::string::npos;
    EXPECT_GE(failed, 3);
}

bool tworeports(const std::string& text) { return text.find("  State after report 2 ") != std::string::npos; }

// A reliability run of the fault build whose second processor computes
// wrong: the verdict names it, with its MPIDR, and the reader's summary too.
TEST(ArmPrograms, TheProcessorThatComputesWrongIsNamed) {
    const std::vector<int> cpus = allowedcpus();
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
    const std::string bad = std::to_string(cpus[1]);
    tempdir dir;
    runningprogram run = startprogram(qemu, emulated("max", armtest("tarnel-neon-faulty"), {"processor:" + bad, "R", "100", "T", "2", "M", "10"}), dir.path);
    const bool came = waitforfile(run, dir.file("TarnelLog.txt"), tworeports);
    kill(run.pid, SIGINT);
    const runresult r = finishprogram(run);
    ASSERT_TRUE(came) << r.out << r.err;
    EXPECT_EQ(r.status, 128 + SIGINT) << r.out;
    const std::string log = readfile(dir.file("TarnelLog.txt"));
    EXPECT_TRUE(std::regex_search(log, std::regex("\n  Processor " + bad + R"( \(.*MPIDR 0x[0-9A-F]+.*\): [0-9]+ wrong words? in .*\n)")))
        << log;
    runresult summary = runprogram(x86program("zorbin-report"), {"TarnelLog.txt"}, dir.path);
    EXPECT_EQ(summary.err, "");
    EXPECT_NE(summary.out.find("  verdict  Processor " + bad + " "), std::string::npos) << summary.out;
}

// The information block of two AArch64 servers from the files the system
// shows them in, each in a mount namespace of its own: a Neoverse N1 by
// sysfs's MIDR_EL1 (with its caches), an A64FX by /proc/cpuinfo alone.
TEST(ArmPrograms, TheInformationBlockNamesTheCore) {
    tempdir fixture;
    const std::string sysfs = fixture.path + "/cpu0";
    // The N1's caches: 64K each for data and instructions, 1M of L2.
    ASSERT_EQ(system(("cd " + fixture.path + " && for c in 0:1:Data:64K 1:1:Instruction:64K 2:2:Unified:1024K; do "
                      "IFS=: read i l t z <<EOF\n$c\nEOF\n mkdir -p cpu0/cache/index$i && echo $l > cpu0/cache/index$i/level && "
                      "echo $t > cpu0/cache/index$i/type && echo $z > cpu0/cache/index$i/size; done")
                         .c_str()),
              0);
    ASSERT_EQ(system(("mkdir -p " + sysfs + "/regs/identification && echo 0x00000000410fd0c1 > " + sysfs +
                      "/regs/identification/midr_el1 && printf 'processor\\t: 0\\nBogoMIPS\\t: 200.00\\nFeatures\\t: fp asimd "
                      "sve\\nCPU implementer\\t: 0x46\\nCPU architecture: 8\\nCPU variant\\t: 0x1\\nCPU part\\t: 0x001\\nCPU "
                      "revision\\t: 0\\n\\n' > " + fixture.path + "/cpuinfo")
                         .c_str()),
              0);
    struct machine {
        std::string mounts, cpu, core, features;
    } machines[] = {
        {"mount --bind " + sysfs + " /sys/devices/system/cpu/cpu0", "  CPU ARM, MIDR 410FD0C1, HWCAP ", "  Neoverse N1 r0p1 Measured ",
         "; caches L1d 64K, L1i 64K, L2 1024K \n"},
        {"mount --bind " + fixture.path + "/cpuinfo /proc/cpuinfo", "  CPU Fujitsu, MIDR 461F0010, HWCAP ", "  A64FX r1p0 Measured ", ""},
    };
    for (const machine& m : machines) {
        tempdir dir;
        std::string command = qemu;
        for (const std::string& a : emulated("max", armprogram("tarnel-neon"), {"R", "100", "T", "1"})) command += " " + a;
        runresult r = runprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", m.mounts + " && exec " + command},
                                 dir.path);
        const std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(log.find("\n" + m.cpu), std::string::npos) << log;
        EXPECT_NE(log.find("\n" + m.core), std::string::npos) << log;
        EXPECT_NE(log.find(m.features), std::string::npos) << log;
        // The reader names the machine by its core.
        runresult summary = runprogram(x86program("zorbin-report"), {"TarnelLog.txt"}, dir.path);
        EXPECT_NE(summary.out.find(m.core.substr(2, m.core.find(" Measured") - 2)), std::string::npos) << summary.out;
    }
}

// zorbin-report sets an ARM node beside an x86 node, and its own AArch64
// build reads the logs as the x86 build does.
TEST(ArmPrograms, TheReaderComparesAnArmNodeWithAnX86Node) {
    tempdir dir;
    ASSERT_EQ(system(("mkdir -p " + dir.path + "/arm " + dir.path + "/x86").c_str()), 0);
    runresult a = runprogram(qemu, emulated("max", armprogram("tarnel-neon"), {"R", "100", "T", "2"}), dir.path + "/arm");
    runresult x = runprogram(x86program("tarnel-sse"), {"R", "100", "T", "2"}, dir.path + "/x86");
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(x.status, 0);
    runresult compare = runprogram(x86program("zorbin-report"), {"compare", "x86/TarnelLog.txt", "arm/TarnelLog.txt"}, dir.path);
    EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
    EXPECT_NE(compare.out.find("64 Bit MP NEON Zorbin C2"), std::string::npos) << compare.out;
    EXPECT_NE(compare.out.find("64 Bit MP SSE Zorbin C2"), std::string::npos) << compare.out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"arm/TarnelLog.txt"}, {"--json", "arm/TarnelLog.txt"}}) {
        runresult native = runprogram(x86program("zorbin-report"), args, dir.path);
        runresult emulatedreader = runprogram(qemu, emulated("max", armprogram("zorbin-report"), args), dir.path);
        EXPECT_EQ(native.status, 0) << native.err;
        EXPECT_EQ(emulatedreader.out, native.out) << args[0];
        EXPECT_EQ(emulatedreader.status, native.status);
    }
}

}  // namespace
