// The energy counters as the programs read them: the reader on fixture trees
// bind-mounted over /sys/class in a mount namespace of a child's own (root
// only), counters rewritten between two readings; the meter's arithmetic
// and the state line's item.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "energy.h"
#include "powermeter.h"
#include "runprogram.h"

namespace {

// Failures a child reports on standard error, which the death test shows.
int failures = 0;
void check(bool ok, const std::string& what) {
    if (ok) return;
    fprintf(stderr, "FAILED: %s\n", what.c_str());
    failures++;
}

// Runs body in a child whose /sys/class is the fixture's class/ tree;
// the child exits 0 where every check held.
void withfixture(const std::vector<std::string>& tree, const std::function<void(const std::string& root)>& body) {
    tempdir dir;
    std::vector<std::string> entries;
    for (const std::string& e : tree) entries.push_back("class/" + e);
    entries.push_back("class/");
    ASSERT_TRUE(maketree(dir.path, entries));
    EXPECT_EXIT(
        {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount((dir.path + "/class").c_str(), "/sys/class", nullptr, MS_BIND, nullptr) != 0) {
                fprintf(stderr, "no mount namespace\n");
                _exit(3);
            }
            body(dir.path + "/class");
            _exit(failures ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

void rewrite(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string labels(const energysample& s) {
    std::string t;
    for (const energycounter& c : s.counters) t += std::string(t.empty() ? "" : "; ") + c.label + " " + std::to_string(c.value) + " " + std::to_string(c.range) + (c.meter ? " meter" : "");
    return t;
}

struct treecase {
    const char* what;
    std::vector<std::string> tree;
    std::string counters;  // labels(), "" for none
    energyunreadable why;
};

}  // namespace

TEST(EnergyCounters, ReadFromFixtureTrees) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting fixture trees takes root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::string> package0 = {"powercap/intel-rapl:0/name=package-0\n", "powercap/intel-rapl:0/energy_uj=1000000\n",
                                               "powercap/intel-rapl:0/max_energy_range_uj=262143328850\n"};
    const treecase cases[] = {
        // Two sockets' package zones, in their order; their sub-zones, the
        // platform's psys zone and the MMIO control type left out.
        {"two sockets",
         {"powercap/intel-rapl/enabled=1\n", "powercap/intel-rapl:1/name=package-1\n", "powercap/intel-rapl:1/energy_uj=2000000\n",
          "powercap/intel-rapl:1/max_energy_range_uj=262143328850\n", "powercap/intel-rapl:0/name=package-0\n",
          "powercap/intel-rapl:0/energy_uj=1000000\n", "powercap/intel-rapl:0/max_energy_range_uj=262143328850\n",
          "powercap/intel-rapl:0:0/name=core\n", "powercap/intel-rapl:0:0/energy_uj=5\n", "powercap/intel-rapl:2/name=psys\n",
          "powercap/intel-rapl:2/energy_uj=7\n", "powercap/intel-rapl-mmio:0/name=package-0\n", "powercap/intel-rapl-mmio:0/energy_uj=9\n", "hwmon/"},
         "package 0 1000000 262143328850; package 1 2000000 262143328850", energyunreadable::none},
        {"a package's dies", {"powercap/intel-rapl:0/name=package-0-die-1\n", "powercap/intel-rapl:0/energy_uj=3\n", "hwmon/"},
         "package 0 die 1 3 0", energyunreadable::none},
        // amd_energy's sockets, its cores' counters left out; powercap first where both are.
        {"amd_energy",
         {"powercap/", "hwmon/hwmon3/name=amd_energy\n", "hwmon/hwmon3/energy1_input=400\n", "hwmon/hwmon3/energy1_label=Ecore000\n",
          "hwmon/hwmon3/energy65_input=900\n", "hwmon/hwmon3/energy65_label=Esocket1\n", "hwmon/hwmon3/energy64_input=800\n",
          "hwmon/hwmon3/energy64_label=Esocket0\n"},
         "socket 0 800 0; socket 1 900 0", energyunreadable::none},
        {"powercap before amd_energy",
         {package0[0], package0[1], package0[2], "hwmon/hwmon3/name=amd_energy\n", "hwmon/hwmon3/energy1_input=400\n",
          "hwmon/hwmon3/energy1_label=Esocket0\n"},
         "package 0 1000000 262143328850", energyunreadable::none},
        {"an ACPI power meter", {"hwmon/hwmon0/name=power_meter\n", "hwmon/hwmon0/power1_average=212400000\n", "hwmon/hwmon1/name=nvme\n"},
         "meter 0 212400000 0 meter", energyunreadable::none},
        // Files that would block, or are not figures, are passed over at once.
        {"a FIFO in a counter's place, a name that is one, a figure that is not",
         {"powercap/intel-rapl:0/name=package-0\n", "powercap/intel-rapl:0/energy_uj|", "powercap/intel-rapl:1/name|",
          "powercap/intel-rapl:1/energy_uj=5\n", "powercap/intel-rapl:2/name=package-2\n", "powercap/intel-rapl:2/energy_uj=-5\n",
          "hwmon/hwmon0/name=power_meter\n", "hwmon/hwmon0/power1_average=12 W\n"},
         "", energyunreadable::nocounter},
        {"no counter", {"powercap/", "hwmon/hwmon0/name=k10temp\n", "hwmon/hwmon0/temp1_input=50000\n"}, "", energyunreadable::nocounter},
    };
    for (const treecase& c : cases)
        withfixture(c.tree, [&](const std::string&) {
            const energysample s = readenergy();
            check(labels(s) == c.counters, std::string(c.what) + ": read " + labels(s));
            check(s.why == c.why, std::string(c.what) + ": the reason");
        });
}

// A counter read twice: its wrap at the zone's range counted, a counter that
// goes back without a range, or a zone that goes away, breaks the reading.
TEST(EnergyCounters, TheMeterFollowsACounterBetweenReadings) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting fixture trees takes root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::string> tree = {"powercap/intel-rapl:0/name=package-0\n", "powercap/intel-rapl:0/energy_uj=999000000\n",
                                           "powercap/intel-rapl:0/max_energy_range_uj=1000000000\n",
                                           "powercap/intel-rapl:1/name=package-1\n", "powercap/intel-rapl:1/energy_uj=10\n", "hwmon/"};
    withfixture(tree, [](const std::string& root) {
        energymeter m;
        startenergymeter(&m);
        rewrite(root + "/powercap/intel-rapl:0/energy_uj", "500000\n");  // wrapped: 1.5 J
        rewrite(root + "/powercap/intel-rapl:1/energy_uj", "2500010\n");  // 2.5 J
        const rowenergymark start = startrowenergy(&m);
        check(start.measured && std::fabs(start.joules - 4.0) < 1e-9, "the joules across the wrap: " + std::to_string(start.joules));
        rewrite(root + "/powercap/intel-rapl:0/energy_uj", "1500000\n");  // 1 J more
        const powerfigures p = powersincemark(&m);
        check(p.has && p.zones.size() == 2 && std::string(p.zones[0].label) == "package 0" && p.zones[0].watts > 0 &&
                  std::fabs(p.watts - p.zones[0].watts - p.zones[1].watts) < 1e-9,
              "the power of both zones since the start");
        // No range: a counter that goes back cannot be followed.
        rewrite(root + "/powercap/intel-rapl:1/energy_uj", "5\n");
        check(!powersincemark(&m).has, "a counter that went back without its range");
        check(powersincemark(&m).has, "followed again from the next reading");
        // A zone that goes away: the sum is not the same zones'.
        rewrite(root + "/powercap/intel-rapl:1/name", "psys\n");
        const powerfigures gone = powersincemark(&m);
        check(!gone.has && gone.why == energyunreadable::none, "a zone that went away");
    });
}

TEST(EnergyCounters, IncreaseAndFigures) {
    const struct {
        uint64_t before, after, range;
        bool ok;
        uint64_t microjoules;
    } increases[] = {
        {100, 250, 0, true, 150},    {100, 250, 1000, true, 150}, {900, 100, 1000, true, 200},
        {900, 100, 0, false, 0},     {1200, 100, 1000, false, 0}, {5, 5, 0, true, 0},
    };
    for (const auto& c : increases) {
        uint64_t got = 0;
        EXPECT_EQ(energyincrease(c.before, c.after, c.range, &got), c.ok) << c.before << " to " << c.after;
        if (c.ok) {
            EXPECT_EQ(got, c.microjoules) << c.before << " to " << c.after;
        }
    }
    const struct {
        const char* text;
        bool ok;
        uint64_t value;
    } figures[] = {{"123\n", true, 123}, {"0", true, 0}, {"18446744073709551615\n", true, UINT64_MAX}, {"18446744073709551616", false, 0},
                   {"-1", false, 0},     {"", false, 0}, {"12 \n", false, 0},   {" 12", false, 0}, {"12\n\n", false, 0}};
    for (const auto& c : figures) {
        uint64_t v = 0;
        EXPECT_EQ(parsecounter(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(EnergyCounters, TheStateLinesItem) {
    powerfigures p = {};
    p.has = true;
    p.watts = 212.4;
    p.zones = {{"package 0", 118.0}, {"package 1", 94.4}};
    EXPECT_EQ(poweritemtext(p), "power 212.4 W (package 0 118.0 W, package 1 94.4 W)");
    const struct {
        energyunreadable why;
        const char* text;
    } reasons[] = {{energyunreadable::rootonly, "energy not readable: root only since Linux 5.10"},
                   {energyunreadable::nocounter, "energy not readable: no counter found"},
                   {energyunreadable::nosystem, "energy not readable: Windows shows no counter a program can read"}};
    for (const auto& r : reasons) EXPECT_EQ(poweritemtext({false, 0, {}, r.why}), r.text);
}
