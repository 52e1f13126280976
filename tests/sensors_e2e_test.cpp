// The temperature and steal readers as the programs run them, on fixture
// trees bind-mounted over /sys/class (its hwmon and thermal classes),
// /sys/devices/system/cpu (the sockets) and /proc/stat in a mount namespace of their own (root only). A machine
// without sensors has no /sys/class/hwmon to mount over, so the whole class
// directory is the fixture's. The quota reader in a real cgroup with a real
// quota, where the machine lets root make one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cpushare.h"
#include "e2epatterns.h"
#include "runprogram.h"
#include "systemfile.h"

namespace {

struct fixture {
    const char* what;
    std::vector<std::string> tree;  // hwmon/..., thermal/..., pci/... (under class/), cpu/... and stat
    std::string temperature;        // the state line's temperature part, a pattern
    std::string label = "";         // the label zorbin-report's JSON reads back, where checked
};

TEST(SensorsOnFixtureTrees, TheHottestProcessorReadingOrNone) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "mounting fixture trees takes root and unshare";
    const std::string real = "cpu  100 0 0 0 0 0 0 0\n";
    const fixture cases[] = {
        {"several chips, a drive's sensor left out",
         {"hwmon/hwmon0/name=nvme\n", "hwmon/hwmon0/temp1_input=85000\n", "hwmon/hwmon0/temp1_label=Composite\n",
          "hwmon/hwmon1/name=k10temp\n", "hwmon/hwmon1/temp1_input=61500\n", "hwmon/hwmon1/temp1_label=Tctl\n",
          "hwmon/hwmon1/temp3_input=66800\n", "hwmon/hwmon1/temp3_label=Tccd1\n", "hwmon/hwmon2/name=zenpower\n",
          "hwmon/hwmon2/temp1_input=64000\n", "hwmon/hwmon2/temp1_label=Tdie\n", "thermal/", "stat=" + real},
         lit(", hottest 66.8 C (k10temp Tccd1)")},
        {"labels absent, values unreadable",
         {"hwmon/hwmon0/name=coretemp\n", "hwmon/hwmon0/temp1_input=N/A\n", "hwmon/hwmon0/temp1_label=Package id 0\n",
          "hwmon/hwmon0/temp2_input=70000\n", "hwmon/hwmon0/temp3_input/", "hwmon/hwmon0/temp4_label=Core 3\n",
          "hwmon/hwmon0/temp5_input=\n", "thermal/", "stat=" + real},
         lit(", hottest 70.0 C (coretemp temp2)")},
        {"no processor chip: the processor's thermal zone, its limit the critical trip point",
         {"hwmon/hwmon0/temp1_input=99000\n", "thermal/thermal_zone0/type=iwlwifi_1\n",
          "thermal/thermal_zone0/temp=90000\n", "thermal/thermal_zone1/type=x86_pkg_temp\n",
          "thermal/thermal_zone1/temp=-2000\n", "thermal/thermal_zone1/trip_point_0_type=passive\n",
          "thermal/thermal_zone1/trip_point_0_temp=80000\n", "thermal/thermal_zone1/trip_point_1_type=critical\n",
          "thermal/thermal_zone1/trip_point_1_temp=100000\n", "stat=" + real},
         lit(", hottest -2.0 C (x86_pkg_temp, 102.0 below its limit 100.0)")},
        // Two sockets' k10temp chips, each "Tctl": the class's entries link to
        // the devices, whose order (00:18.3, 00:19.3) is the sockets'; the
        // limit is the lower of max and crit.
        {"two sockets' chips of one name, and their limits",
         {"pci/0000:00:19.3/hwmon3/name=k10temp\n", "pci/0000:00:19.3/hwmon3/temp1_input=97000\n",
          "pci/0000:00:19.3/hwmon3/temp1_label=Tctl\n", "pci/0000:00:19.3/hwmon3/temp1_crit=100000\n",
          "pci/0000:00:19.3/hwmon3/temp1_max=105000\n", "pci/0000:00:18.3/hwmon2/name=k10temp\n",
          "pci/0000:00:18.3/hwmon2/temp1_input=60000\n", "pci/0000:00:18.3/hwmon2/temp1_label=Tctl\n",
          "pci/0000:00:18.3/hwmon2/temp1_max=70000\n", "hwmon/hwmon0 -> ../pci/0000:00:19.3/hwmon3",
          "hwmon/hwmon1 -> ../pci/0000:00:18.3/hwmon2", "thermal/", "cpu/cpu0/topology/physical_package_id=0\n",
          "cpu/cpu1/topology/physical_package_id=1\n", "cpu/online=0-1\n", "stat=" + real},
         lit(", hottest 97.0 C (socket 1 k10temp Tctl, 3.0 below its limit 100.0)")},
        // A label is the driver's text: a carriage return or an escape
        // sequence in it is shown as '?' and forges no row.
        {"a label that holds control characters",
         {"hwmon/hwmon0/name=coretemp\n", "hwmon/hwmon0/temp1_input=70000\n",
          "hwmon/hwmon0/temp1_label=Core\r Data in & out 102400 2 Yes\x1b]0;x\x07\x1b[2J\n", "thermal/", "stat=" + real},
         lit(", hottest 70.0 C (coretemp Core? Data in & out 102400 2 Yes?]0;x??[2J)")},
        // A label that holds the state line's separator, its brackets and
        // its words is escaped, and read back as itself: it forges no figure.
        {"a label that holds the state line's own words",
         {"hwmon/hwmon0/name=coretemp\n", "hwmon/hwmon0/temp1_input=70000\n", "hwmon/hwmon0/temp1_max=90000\n",
          "hwmon/hwmon0/temp1_label=x), machine checks 9, f (y no longer readable \\\n",
          "thermal/", "stat=" + real},
         lit(", hottest 70.0 C (coretemp x\\)\\, machine checks 9\\, f \\(y no longer readable \\\\, 20.0 "
             "below its limit 90.0)"),
         "coretemp x), machine checks 9, f (y no longer readable \\"},
        // A FIFO in a sensor's place (a fixture's, or a broken driver's
        // file that never answers) is passed over at once.
        {"sensor files that would block",
         {"hwmon/hwmon0/name=k10temp\n", "hwmon/hwmon0/temp1_input|", "hwmon/hwmon0/temp2_input=55000\n",
          "hwmon/hwmon0/temp2_label|", "hwmon/hwmon1/name|", "hwmon/hwmon1/temp1_input=99000\n", "thermal/", "stat=" + real},
         lit(", hottest 55.0 C (k10temp temp2)")},
        {"nothing readable, and no steal column",
         {"hwmon/", "thermal/thermal_zone0/type=acpitz\n", "stat=cpu  1 2 3 4 5 6 7\n"},
         lit(", no temperature readable")},
    };
    for (const fixture& c : cases) {
        tempdir dir;
        std::vector<std::string> tree;
        bool cpu = false;
        for (const std::string& e : c.tree) {
            const bool own = e.rfind("stat=", 0) == 0 || e.rfind("cpu/", 0) == 0;
            cpu = cpu || e.rfind("cpu/", 0) == 0;
            tree.push_back(own ? e : "class/" + e);
        }
        ASSERT_TRUE(maketree(dir.path, tree));
        const std::string script = std::string("cd \"$0\" && mount --bind class /sys/class && ") +
                                   (cpu ? "mount --bind cpu /sys/devices/system/cpu && " : "") +
                                   "mount --bind stat /proc/stat || exit 99; exec timeout 300 \"$1\" R 100 T 2";
        runresult r = runprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script, dir.path,
                                                      std::string(BINDIR) + "/tarnel-sse"},
                                 dir.path);
        if (r.status == 99 || r.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << "no mount namespace here: " << r.err;
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        // A fixture's counters stand still: no time passed, so no steal share.
        const std::regex line("  State after the table: clock [1-9][0-9]* MHz on 2 threads" + c.temperature + powerpattern + sharepattern);
        for (const std::string& text : {r.out, readfile(dir.file("TarnelLog.txt"))}) {
            int found = 0;
            for (const std::string& l : splitlines(text)) found += std::regex_match(l, line);
            EXPECT_EQ(found, 1) << c.what << "\n" << text;
        }
        // The reader takes every line, and the table's nine rows alone.
        runresult report = runprogram(std::string(BINDIR) + "/zorbin-report", {"TarnelLog.txt"}, dir.path);
        EXPECT_EQ(report.status, 0) << c.what << report.err;
        EXPECT_NE(report.out.find("\n  rows     9, 9 passed, 0 failed\n"), std::string::npos) << report.out;
        if (c.label.empty()) continue;
        runresult json = runprogram(std::string(BINDIR) + "/zorbin-report", {"--json", "TarnelLog.txt"}, dir.path);
        EXPECT_EQ(json.status, 0) << json.err;
        const nlohmann::json doc = nlohmann::json::parse(json.out);
        ASSERT_FALSE(doc["rows"].empty());
        for (const nlohmann::json& row : doc["rows"]) {
            EXPECT_EQ(row["temperature_label"], c.label);
            EXPECT_EQ(row["temperature_limit_c"], 90.0);
            EXPECT_EQ(row["machine_checks"], 0);
            EXPECT_TRUE(row["throttled_percent"].is_null()) << row.dump();
        }
    }
}

// The power item on the state line and in the reader, from fixture counter
// trees: two sockets' package zones (standing still: 0 W), and a zone only
// root may read with the program run as another user.
TEST(EnergyOnFixtureTrees, ThePowerOrWhyItCannotBeRead) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "mounting fixture trees takes root, unshare and setpriv";
    const struct {
        const char* what;
        std::vector<std::string> tree;
        bool otheruser;
        std::string item;     // the state line's, a pattern
        std::string summary;  // the reader's line
    } cases[] = {
        {"two sockets",
         {"powercap/intel-rapl:0/name=package-0\n", "powercap/intel-rapl:0/energy_uj=1000\n",
          "powercap/intel-rapl:0/max_energy_range_uj=262143328850\n", "powercap/intel-rapl:1/name=package-1\n",
          "powercap/intel-rapl:1/energy_uj=2000\n", "hwmon/", "thermal/"},
         false, lit(", power 0.0 W (package 0 0.0 W, package 1 0.0 W)"), "  power    0.0 W (package 0 0.0 W, package 1 0.0 W) over the table"},
        // Since Linux 5.10 the counters are root's alone (mode 0400).
        {"a zone only root may read",
         {"powercap/intel-rapl:0/name=package-0\n", "powercap/intel-rapl:0/energy_uj=1000\n@0400", "hwmon/", "thermal/"}, true,
         lit(", energy not readable: root only since Linux 5.10"), "  energy   not readable: root only since Linux 5.10"},
    };
    for (const auto& c : cases) {
        tempdir dir;
        chmod(dir.path.c_str(), 0777);  // the other user writes its log here
        std::vector<std::string> tree;
        for (const std::string& e : c.tree) tree.push_back("class/" + e);
        ASSERT_TRUE(maketree(dir.path, tree));
        // The other user runs a copy in the test's folder: the build tree may
        // lie where only root can reach (a folder of mode 0700).
        std::string program = std::string(BINDIR) + "/tarnel-sse";
        if (c.otheruser) {
            ASSERT_EQ(runprogram("/bin/cp", {program, dir.file("tarnel-sse")}, dir.path).status, 0);
            program = dir.file("tarnel-sse");
        }
        const std::string as = c.otheruser ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        const std::string script = "cd \"$0\" && mount --bind class /sys/class || exit 99; exec " + as + "timeout 300 \"$1\" R 100 T 2";
        runresult r = runprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script, dir.path, program},
                                 dir.path);
        if (r.status == 99 || r.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << "no mount namespace here: " << r.err;
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const std::regex line("  State after the table: clock [1-9][0-9]* MHz on 2 threads, no temperature readable" + c.item +
                              "(, steal [0-9.]+%)?" + sharepattern);
        for (const std::string& text : {r.out, readfile(dir.file("TarnelLog.txt"))}) {
            int found = 0;
            for (const std::string& l : splitlines(text)) found += std::regex_match(l, line);
            EXPECT_EQ(found, 1) << c.what << "\n" << text;
            // Counters that stand still give no MFLOPS per watt.
            EXPECT_EQ(text.find("MFLOPS per watt"), std::string::npos) << c.what;
        }
        runresult report = runprogram(std::string(BINDIR) + "/zorbin-report", {"TarnelLog.txt"}, dir.path);
        EXPECT_EQ(report.status, 0) << c.what << report.err;
        EXPECT_NE(report.out.find("\n" + c.summary + "\n"), std::string::npos) << c.what << "\n" << report.out;
    }
}

// A cgroup of this test's own under the one it runs in, with a quota of half
// a processor; removed when the test ends.
struct quotacgroup {
    std::string directory, why;
    quotacgroup() {
        std::string text(65536, '\0'), path, mine;
        int version = 0;
        if (!readsystemfile("/proc/self/cgroup", text.data(), text.size()) || !parsecgroupline(text.c_str(), &path, &version) ||
            !readsystemfile("/proc/self/mountinfo", text.data(), text.size()) ||
            !parsecgroupmount(text.c_str(), path, version, &mine)) {
            why = "no cgroup with the processor controller";
            return;
        }
        const std::string d = mine + "/zorbin-quota-" + std::to_string(getpid());
        if (mkdir(d.c_str(), 0755) != 0) {
            why = "cannot make a cgroup under " + mine;
            return;
        }
        directory = d;
        std::ofstream quota(d + (version == 2 ? "/cpu.max" : "/cpu.cfs_quota_us"));
        quota << (version == 2 ? "50000 100000\n" : "50000\n");
        quota.close();
        if (!quota) why = "cannot set a quota on " + d;
    }
    ~quotacgroup() {
        if (!directory.empty()) rmdir(directory.c_str());
    }
};

TEST(ProcessorShareInACgroup, TheQuotaIsNamedInTheInformationStateAndReport) {
    if (geteuid() != 0) GTEST_SKIP() << "making a cgroup takes root";
    quotacgroup group;
    if (!group.why.empty()) GTEST_SKIP() << group.why;
    tempdir dir;
    // The program joins the cgroup before it starts: all of it runs under the quota.
    runresult r = runprogram("/bin/sh", {"-c", "echo $$ > \"$0/cgroup.procs\" || exit 99; exec timeout 300 \"$1\" R 100 T 2",
                                         group.directory, std::string(BINDIR) + "/tarnel-sse"},
                             dir.path);
    if (r.status == 99) GTEST_SKIP() << "cannot join the cgroup: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = readfile(dir.file("TarnelLog.txt"));
    const std::regex info(R"(  [A-Za-z0-9]+ processor architecture, [0-9]+ CPUs?(, bound to processors [0-9,.-]+ \([0-9]+ of [0-9]+ online\))?, limited to 0\.50 by the cgroup quota ?)");
    const std::regex state("  State after the table: clock [1-9][0-9]* MHz on 2 threads.*, quota 0\\.50 processors"
                           "(, throttled [0-9]+\\.[0-9]%)?");
    for (const std::string& text : {r.out, log}) {
        int infos = 0, states = 0;
        for (const std::string& l : splitlines(text)) {
            infos += std::regex_match(l, info);
            states += std::regex_match(l, state);
        }
        EXPECT_EQ(infos, 1) << text;  // half a processor is fewer than any machine has
        EXPECT_EQ(states, 1) << text;
    }
    runresult report = runprogram(std::string(BINDIR) + "/zorbin-report", {"TarnelLog.txt"}, dir.path);
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find(" CPUs limited to 0.50 by the cgroup quota, "), std::string::npos) << report.out;
}

}  // namespace
