// The machine's state beside the reports: the readers' pieces, the clock
// probe on a fake clock, and a run's summary from fixture readings.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testclock.h"
#include "clockprobe.h"
#include "cpushare.h"
#include "machinestate.h"
#include "platform.h"
#include "sensors.h"

namespace {

// The total is the sum of the first eight columns: 100 + 2 + 30 + 4000 + 5 + 6 + 7 + 80 = 4230,
// with steal the eighth. The guest columns 9 and 10 would be counted twice if they were added. A
// line with fewer than eight numbers, a per-processor "cpu0" line, a word or a negative number
// among the columns is refused whole.
TEST(ProcessorTimes, TheFirstLineOfProcStat) {
    const struct {
        const char* text;
        bool read;
        uint64_t total, steal;
    } cases[] = {
        {"cpu  100 2 30 4000 5 6 7 80 9 10", true, 4230, 80},  // guest columns are already in user and nice
        {"cpu  100 2 30 4000 5 6 7 80", true, 4230, 80},
        {"cpu  100 2 30 4000 5 6 7", false, 0, 0},  // a kernel that counts no steal
        {"cpu0 100 2 30 4000 5 6 7 80", false, 0, 0},
        {"cpu  100 2 x 4000 5 6 7 80", false, 0, 0},
        {"cpu  -1 2 3 4 5 6 7 8", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The times are compared only after a successful parse, so the table's zeros for refused
        // lines say nothing about what is left in t.
        processortimes t = {1, 1};
        EXPECT_EQ(parseprocessortimes(c.text, &t), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(t.total, c.total) << c.text;
            EXPECT_EQ(t.steal, c.steal) << c.text;
        }
    }
    double share = -1;
    // Steal rose by 60 - 10 = 50 while the total rose by 2000 - 1000 = 1000, which is 5 percent.
    // The share is a percentage of the time between the two readings, not since boot.
    EXPECT_TRUE(stealshare({1000, 10}, {2000, 60}, &share));
    EXPECT_DOUBLE_EQ(share, 5.0);
    EXPECT_FALSE(stealshare({1000, 10}, {1000, 10}, &share));  // no time passed
    EXPECT_FALSE(stealshare({1000, 10}, {2000, 5}, &share));   // counters went back
    EXPECT_FALSE(stealshare({1000, 10}, {1100, 500}, &share)); // more steal than time
}

TEST(Temperatures, MillidegreesAndTheProcessorsSensors) {
    // The text is a whole number of thousandths of a degree, with or without a newline: "61500" is
    // 61.5. Negative values pass, 250000 is the highest accepted and 250001 is refused. A decimal
    // point is refused, as is a number of twenty digits, which no 64-bit integer holds.
    const struct {
        const char* text;
        bool read;
        double celsius;
    } cases[] = {{"61500\n", true, 61.5}, {"-5000", true, -5}, {"0", true, 0}, {"250000", true, 250},
                 {"250001", false, 0},    {"", false, 0},      {"61.5", false, 0}, {"abc", false, 0},
                 {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(parsemillidegrees(c.text, &v), c.read) << c.text;
        if (c.read) {
            EXPECT_DOUBLE_EQ(v, c.celsius) << c.text;
        }
    }
    // Chips and thermal zones are judged by separate lists: "acpitz" is refused here as a chip but
    // accepted below as a zone. An empty chip name is no processor sensor.
    for (const char* chip : {"k10temp", "coretemp", "zenpower", "k8temp"}) EXPECT_TRUE(processorchip(chip)) << chip;
    for (const char* chip : {"nvme", "amdgpu", "acpitz", "iwlwifi_1", ""}) EXPECT_FALSE(processorchip(chip)) << chip;
    for (const char* zone : {"x86_pkg_temp", "acpitz"}) EXPECT_TRUE(processorzone(zone)) << zone;
    for (const char* zone : {"iwlwifi_1", "INT3400 Thermal", "pch_skylake"}) EXPECT_FALSE(processorzone(zone)) << zone;
}

// Chips of one name (two sockets' k10temp) are named by their socket where
// they share out evenly over the sockets, else by their place.
TEST(Temperatures, ChipsThatShareANameAreNamedBySocketOrPlace) {
    // With 8 chips on 2 sockets each socket has 4, so place 5 is socket 5 / 4 = 1 and, with
    // remainder 1, the second chip there: "socket 1 k10temp 2". Three chips do not divide over 2
    // sockets, so place 2 becomes "k10temp 3". One socket, or a count of 0, also falls back to the
    // place, and a lone chip keeps its bare name.
    const struct {
        int place, count, sockets;
        const char* name;
    } cases[] = {{0, 1, 2, "k10temp"},           {1, 2, 2, "socket 1 k10temp"}, {0, 2, 2, "socket 0 k10temp"},
                 {5, 8, 2, "socket 1 k10temp 2"}, {1, 2, 1, "k10temp 2"},        {2, 3, 2, "k10temp 3"},
                 {1, 2, 0, "k10temp 2"}};
    for (const auto& c : cases) {
        char name[64];
        chipname("k10temp", c.place, c.count, c.sockets, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.place << " of " << c.count << " on " << c.sockets;
    }
}

// A counter that advances by the next of a list of steps at each read.
std::vector<int64_t> steps;
// The index is atomic, but steps and now are plain variables, so reads of the counter have to come
// one after another.
std::atomic<size_t> step{0};
// This runs on from one script to the next without a reset, which does no harm because the tests
// depend on differences between reads.
int64_t now = 0;
int64_t scriptedcounter() {
    const size_t i = step++;
    // Past the end of the list the counter stands still, so a read too many gives a window of 0
    // instead of reading outside the vector.
    now += i < steps.size() ? steps[i] : 0;
    return now;
}

struct fakeclock : ::testing::Test {
    void TearDown() override { testclock = nullptr; }
    void script(std::vector<int64_t> s) {
        steps = std::move(s);
        step = 0;
        testclock = scriptedcounter;
    }
};

TEST_F(fakeclock, TheFastestWindowGivesTheClock) {
    // Each window reads the counter before and after its chain: a gap, then the window.
    script({7, 500000, 3, 400000, 9, 450000});
    // The windows last 500000, 400000 and 450000 ns; the gaps of 7, 3 and 9 belong to none of
    // them. The shortest, 0.0004 seconds, was disturbed least, so the expected clock is the
    // chain's additions divided by it, in millions per second.
    EXPECT_DOUBLE_EQ(threadclockmhz(3), double(clockchainadds) / 0.0004 / 1e6);
    // Three windows of two reads each. A further read inside the probe would shift the script and
    // turn gaps into windows.
    EXPECT_EQ(step, 6u);
    script({1, 0, 1, 0});  // a counter that stands still
    // Windows of zero length give 0, the value for "not measured", instead of a division by zero.
    EXPECT_EQ(threadclockmhz(2), 0);
    // 1000 ticks at 1000000000 ticks a second are one microsecond, and 3000 additions in a
    // microsecond are 3000 MHz, at one addition a clock. Zero ticks give 0.
    EXPECT_EQ(chainmhz(3000, 1000, 1000000000), 3000.0);
    EXPECT_EQ(chainmhz(3000, 0, 1000000000), 0);
    // The odd list has 3000 in its middle; the even one averages its two middle values, (2900 +
    // 3100) / 2 = 3000.
    double odd[] = {3100, 2900, 3000}, even[] = {3200, 2800, 3100, 2900};
    EXPECT_EQ(medianclock(odd, 3), 3000);
    EXPECT_EQ(medianclock(even, 4), 3000);
    // Zeros are left out before the median is taken. Counted in, they would make 2900 the middle
    // of the five values instead of 3000. With nothing but zeros the result is 0.
    double unmeasured[] = {0, 3100, 0, 2900, 3000}, none[] = {0, 0};  // a thread whose counter stood still
    EXPECT_EQ(medianclock(unmeasured, 5), 3000);
    EXPECT_EQ(medianclock(none, 2), 0);
}

// Builds a reading from the figures the tests vary; whatever is not set stays zero and so is
// absent from the text. A null label means no temperature, and the fixed 8 threads are the "on 8
// threads" of the expected lines.
machinereading reading(double clock, double celsius, const char* label, double steal, bool hassteal = true) {
    machinereading r = {};
    r.clockmhz = clock;
    r.clockthreads = 8;
    r.hastemperature = label != nullptr;
    r.temperature.celsius = celsius;
    if (label) snprintf(r.temperature.label, sizeof r.temperature.label, "%s", label);
    r.hassteal = hassteal;
    r.stealpercent = steal;
    return r;
}

// The track is taken as const: a summary can be asked for at any time without changing what later
// reports add.
std::string summaryof(const machinetrack& t) {
    char text[800];
    machinesummary(t, text, sizeof text);
    return text;
}

// Feeds reports in order and compares the whole text, so wording, rounding and line order are all
// fixed here. The throttling line names report 3, where the drop began, not report 5 with the
// lowest clock.
TEST(MachineSummary, FirstLowestHighestHottestStealAndThrottling) {
    machinetrack t = {};
    // The first two reports set the clock (3100 MHz, 3.2 % apart); 6.0 % and
    // 9.7 % below it two reports running, with no MFLOPS known, is throttling.
    const machinereading reports[] = {reading(3000, 60, "k10temp Tctl", 0.1), reading(3100, 71.5, "k10temp Tccd1", 3.2),
                                      reading(2913, 80, "k10temp Tctl", 0.4), reading(2800, 79, "k10temp Tctl", 0),
                                      reading(2700, 78, "k10temp Tctl", 0)};
    // Reports count from 1 and come a quarter of a minute apart, so report 3 is at 0.75 minutes,
    // printed as 0.8. The last argument is the MFLOPS, with 0 for not known.
    for (int i = 0; i < 5; i++) recordmachine(&t, reports[i], i + 1, 0.25 * (i + 1), 0);
    EXPECT_EQ(summaryof(t),
              " Clock under load: first 3000 MHz (report 1), lowest 2700 MHz (report 5), highest 3100 MHz (report 2)\n"
              " Hottest 80.0 C (k10temp Tctl) at report 3, highest steal 3.2% at report 2\n"
              " Throttled: report 3 at 0.8 minutes ran at 2913 MHz, 6.0% below the first reports' 3100 MHz\n");

    // No sensor, no steal counted (Windows), a clock that held.
    machinetrack steady = {};
    // The clock falls from 2000 to 1980 MHz, 1 percent, which is no throttling. With steal not
    // counted and no sensor, the second line shrinks to the missing temperature.
    for (int i = 0; i < 3; i++) recordmachine(&steady, reading(2000 - i * 10, 0, nullptr, 0, false), i + 1, i, 0);
    EXPECT_EQ(summaryof(steady), " Clock under load: first 2000 MHz (report 1), lowest 1980 MHz (report 3), highest 2000 MHz (report 1)\n"
                                 " No temperature readable\n");
    // A track without reports gives an empty text, not even the line about temperatures.
    machinetrack none = {};
    EXPECT_EQ(summaryof(none), "");
}

// Throttling is a drop in clock and MFLOPS that holds: each case's reports
// as (clock, MFLOPS), and the report the line names (0: no line).
TEST(MachineSummary, ThrottledOnlyWhenTheClockAndTheMflopsFellAndStayedDown) {
    // Each of the first three cases breaks one condition: the MFLOPS hold, the drop to 2650 MHz
    // (11.7 percent) lies inside the first reports' own 12 percent spread, or the next report is
    // back at full clock. In the last, both figures are compared with the best of the first
    // reports: 2600 against 3000 MHz is 13.3 percent, 440 against 502 MFLOPS 12.4 percent.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> reports;
        int named;
        const char* line;
    } cases[] = {
        {"a clock that moves 15 % within a quiet minute, the MFLOPS steady",
         {{3000, 500}, {2700, 498}, {2650, 501}, {3000, 499}, {2600, 500}, {2620, 497}, {3050, 502}}, 0, nullptr},
        {"first reports 12 % apart: their spread is the noise",
         {{3000, 500}, {2640, 490}, {2700, 480}, {2650, 470}, {2900, 500}}, 0, nullptr},
        {"one slow report, then back",
         {{3000, 500}, {3000, 500}, {2500, 420}, {3000, 500}, {2990, 500}}, 0, nullptr},
        {"a sustained drop from report 4",
         {{3000, 500}, {2980, 502}, {2990, 499}, {2600, 440}, {2550, 430}, {2560, 431}}, 4,
         " Throttled: report 4 at 1.0 minutes ran at 2600 MHz, 13.3% below the first reports' 3000 MHz, its MFLOPS 12.4% "
         "below theirs\n"},
    };
    for (const auto& c : cases) {
        machinetrack t = {};
        for (size_t i = 0; i < c.reports.size(); i++)
            recordmachine(&t, reading(c.reports[i].first, 0, nullptr, 0, false), int(i) + 1, 0.25 * double(i + 1),
                          c.reports[i].second);
        // Checks the track's flag as well as the printed line, so that the two cannot drift apart.
        EXPECT_EQ(t.throttled, c.named != 0) << c.what;
        const std::string summary = summaryof(t);
        const size_t at = summary.find(" Throttled: ");
        if (c.line) {
            EXPECT_EQ(t.throttlereport, c.named) << c.what;
            // Compares from the throttling line to the end of the text, so that line must also be
            // the summary's last.
            EXPECT_EQ(at == std::string::npos ? "" : summary.substr(at), c.line) << c.what;
        } else {
            EXPECT_EQ(at, std::string::npos) << c.what << "\n" << summary;
        }
    }
}

TEST(MachineSummary, TheLineSaysAMissingSensorOnce) {
    machinetrack t = {};
    char text[400];
    machinefigures(&t, reading(3012, 0, nullptr, 0.4), text, sizeof text);
    EXPECT_STREQ(text, "clock 3012 MHz on 8 threads, no temperature readable, steal 0.4%");
    machinefigures(&t, reading(3012, 0, nullptr, 0, false), text, sizeof text);
    EXPECT_STREQ(text, "clock 3012 MHz on 8 threads");
    machinefigures(&t, reading(0, 64.5, "coretemp Package id 0", 12.25), text, sizeof text);
    EXPECT_STREQ(text, "clock not measured, hottest 64.5 C (coretemp Package id 0), steal 12.2%");
    machinereading one = reading(2500, 0, nullptr, 0, false);
    one.clockthreads = 1;
    machinefigures(&t, one, text, sizeof text);
    EXPECT_STREQ(text, "clock 2500 MHz on 1 thread");
    one.clockonhost = true;  // a GPU run's
    machinefigures(&t, one, text, sizeof text);
    EXPECT_STREQ(text, "clock 2500 MHz on the host thread");
    machinereading sampled = reading(3012, 0, nullptr, 0, false);
    withinreport(14, 2950.4, 3100.2, &sampled);
    machinefigures(&t, sampled, text, sizeof text);
    EXPECT_STREQ(text, "clock 3012 MHz on 8 threads, within the report 2950 to 3100 MHz (14 samples)");
    withinreport(1, 2950, 2950, &sampled);  // one sample has no spread to say
    machinefigures(&t, sampled, text, sizeof text);
    EXPECT_STREQ(text, "clock 3012 MHz on 8 threads");
    // A label's separators, brackets and backslashes are escaped in both
    // items that carry one, its margin and the lost count are not.
    machinereading labelled = reading(3012, 70, "temp1 (PCH), x\\", 0, false);
    labelled.temperature.haslimit = true;
    labelled.temperature.limit = 90;
    labelled.lostsensors = 3;
    snprintf(labelled.lostlabel, sizeof labelled.lostlabel, "%s", "a), b");
    machinefigures(&t, labelled, text, sizeof text);
    EXPECT_STREQ(text, "clock 3012 MHz on 8 threads, hottest 70.0 C (temp1 \\(PCH\\)\\, x\\\\, 20.0 below its limit 90.0), "
                       "sensors a\\)\\, b and 2 more no longer readable");
    // The escaped label never ends half an escape where it is cut.
    char small[6];
    escapedlabel("ab,,,", small, sizeof small);
    EXPECT_STREQ(small, "ab\\,");
}

// The clock's spread within the first reports counts as the machine's
// noise: a drop inside it is no throttling, the same drop beyond it is.
TEST(MachineSummary, TheClockSpreadWithinTheFirstReportsIsNoise) {
    // The third report is 2700 MHz, 10 percent below 3000, and the MFLOPS fall by 10 percent too.
    // A spread of 13.3 percent covers that drop and one of 1.7 percent does not. The fourth
    // report, still low, is what confirms the drop as lasting.
    for (const double lowest : {2600.0, 2950.0}) {  // 13.3 % and 1.7 % within each first report
        machinetrack t = {};
        const std::pair<double, double> reports[] = {{3000, 500}, {2990, 500}, {2700, 450}, {2690, 449}};
        for (int i = 0; i < 4; i++) {
            machinereading r = reading(reports[i].first, 0, nullptr, 0, false);
            // The spread is given to the first two reports alone, those that set the level later
            // reports are measured against.
            if (i < 2) withinreport(15, lowest, 3000, &r);
            recordmachine(&t, r, i + 1, 0.25 * (i + 1), reports[i].second);
        }
        EXPECT_EQ(t.throttled, lowest == 2950.0) << lowest;
        if (t.throttled) {
            EXPECT_EQ(t.throttlereport, 3);
        }
    }
}

// Builds one sensor's reading; a limit of 0, the default, means the sensor reports none, and no
// margin is printed for it.
temperaturereading sensor(const char* label, double celsius, double limit = 0) {
    temperaturereading r = {};
    snprintf(r.label, sizeof r.label, "%s", label);
    r.celsius = celsius;
    r.haslimit = limit > 0;
    r.limit = limit;
    return r;
}

// The hottest sensor with its margin to its limit; a sensor read before and
// not now is named, so that a lost hot sensor does not look like cooling.
TEST(MachineSummary, TheHottestSensorItsMarginAndTheSensorsLost) {
    // Tctl alone has a limit, so a margin appears when it is the hottest: 100.0 - 79.5 = 20.5
    // below, later 101.0 - 100 = 1.0 above. Missing sensors are named in the order they were first
    // seen: with all three gone, Tctl leads although Tccd5 was lost earlier. Sensors that come
    // back are no longer mentioned.
    const temperaturereading tctl = sensor("k10temp Tctl", 79.5, 100), tccd5 = sensor("k10temp Tccd5", 83.2),
                             tccd1 = sensor("k10temp Tccd1", 70.0);
    const struct {
        std::vector<temperaturereading> now;
        const char* figures;
    } reports[] = {
        {{tctl, tccd5, tccd1}, "clock 3000 MHz on 8 threads, hottest 83.2 C (k10temp Tccd5)"},
        {{tctl, tccd1}, "clock 3000 MHz on 8 threads, hottest 79.5 C (k10temp Tctl, 20.5 below its limit 100.0), "
                        "sensor k10temp Tccd5 no longer readable"},
        {{sensor("k10temp Tctl", 101.0, 100)},
         "clock 3000 MHz on 8 threads, hottest 101.0 C (k10temp Tctl, 1.0 above its limit 100.0), "
         "sensors k10temp Tccd5 and 1 more no longer readable"},
        {{}, "clock 3000 MHz on 8 threads, no temperature readable, sensors k10temp Tctl and 2 more no longer readable"},
        {{tctl, tccd5, tccd1}, "clock 3000 MHz on 8 threads, hottest 83.2 C (k10temp Tccd5)"},
    };
    machinetrack t = {};
    for (size_t i = 0; i < std::size(reports); i++) {
        machinereading r = reading(3000, 0, nullptr, 0, false);
        // The new list is compared with the sensors the track knows before the line is made, since
        // this step fills in both the hottest temperature and the lost sensors that the line
        // prints.
        takesensors(&t, reports[i].now, &r);
        char text[800];
        machinefigures(&t, r, text, sizeof text);
        EXPECT_STREQ(text, reports[i].figures) << "report " << i + 1;
        recordmachine(&t, r, int(i) + 1, double(i), 0);
    }
    // Equal clocks keep the earliest report, so report 1 is first, lowest and highest. The summary
    // names the first sensor lost and the report where that happened, though report 5 could read
    // it again.
    EXPECT_EQ(summaryof(t),
              " Clock under load: first 3000 MHz (report 1), lowest 3000 MHz (report 1), highest 3000 MHz (report 1)\n"
              " Hottest 101.0 C (k10temp Tctl, 1.0 above its limit 100.0) at report 3\n"
              " Sensor k10temp Tccd5 no longer readable from report 2\n");
}

// The processor-time readers' pieces: pressure, cgroup v1 and v2 quotas and
// throttled counts, the run's cgroup and the mount that holds it.
TEST(ProcessorShare, PressureQuotasAndTheRunsCgroup) {
    uint64_t v = 0;
    // The total comes from the "some" line; the 7 of the "full" line must not be taken, and a text
    // with "full" alone is refused. So is a total with anything but digits in it.
    EXPECT_TRUE(parsepressuretotal("some avg10=1.00 avg60=2.00 avg300=3.00 total=123456\nfull avg10=0.00 total=7\n", &v));
    EXPECT_EQ(v, 123456u);
    EXPECT_FALSE(parsepressuretotal("full avg10=0.00 avg60=0.00 avg300=0.00 total=7\n", &v));
    EXPECT_FALSE(parsepressuretotal("some avg10=1.00 total=12x\n", &v));
    const struct {
        const char *a, *b;  // cpu.max, or cpu.cfs_quota_us and cpu.cfs_period_us
        bool limited;
        double processors;
    } quotas[] = {{"200000 100000\n", nullptr, true, 2.0}, {"max 100000\n", nullptr, false, 0},
                  {"50000 100000", nullptr, true, 0.5},    {"0 100000\n", nullptr, false, 0},
                  {"200000 0\n", nullptr, false, 0},       {"garbage\n", nullptr, false, 0},
                  {"150000\n", "100000\n", true, 1.5},     {"-1\n", "100000\n", false, 0},
                  {"150000\n", "0\n", false, 0}};
    // The second text decides the parser: without it the quota and period share one line, with it
    // they are separate. The limit is quota over period, 50000 / 100000 = 0.5 processors. "max", a
    // quota of 0 or -1 and a period of 0 all mean no limit, the last also avoiding a division by
    // zero.
    for (const auto& q : quotas) {
        double p = -1;
        EXPECT_EQ(q.b ? parsecfsquota(q.a, q.b, &p) : parsecpumax(q.a, &p), q.limited) << q.a;
        if (q.limited) {
            EXPECT_DOUBLE_EQ(p, q.processors) << q.a;
        }
    }
    // The value is found by its full name and returned as written, without converting units. The
    // last line may lack its newline, and a name that is not there gives false.
    EXPECT_TRUE(parsestatvalue("usage_usec 10\nnr_throttled 3\nthrottled_usec 4500\n", "throttled_usec", &v));
    EXPECT_EQ(v, 4500u);
    EXPECT_TRUE(parsestatvalue("nr_periods 5\nnr_throttled 2\nthrottled_time 9000000", "throttled_time", &v));
    EXPECT_EQ(v, 9000000u);
    EXPECT_FALSE(parsestatvalue("nr_throttled 2\n", "throttled_usec", &v));

    std::string path;
    int version = 0;
    // The line that lists the cpu controller wins over the "0::" line after it, so the result is a
    // v1 path.
    EXPECT_TRUE(parsecgroupline("12:pids:/a\n4:cpu,cpuacct:/slurm/uid_0/job_7\n0::/other\n", &path, &version));
    EXPECT_EQ(path, "/slurm/uid_0/job_7");
    EXPECT_EQ(version, 1);
    // Only the first two colons separate fields; a later one belongs to the path and must survive.
    EXPECT_TRUE(parsecgroupline("0::/system.slice/x:y.service\n", &path, &version));
    EXPECT_EQ(path, "/system.slice/x:y.service");
    EXPECT_EQ(version, 2);
    // "cpuacct" alone is not "cpu": controller names are compared whole, not by their beginning.
    EXPECT_FALSE(parsecgroupline("3:cpuacct:/\n", &path, &version));

    // Lines in the form of /proc/self/mountinfo: the fourth field is the root of the mount, the
    // fifth the mount point, and the file system type follows the dash. A space in a path is
    // written as the octal escape \040 and has to be decoded before the directory can be opened.
    const char* mounts =
        "22 1 0:20 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
        "30 22 0:26 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
        "31 22 0:27 /kubepods/pod1 /sys/fs/cgroup/unified\\040dir rw - cgroup2 cgroup2 rw\n";
    std::string directory;
    // For v1 the mount must be of type cgroup with the cpu controller; its root is "/", so the
    // run's path is appended unchanged.
    EXPECT_TRUE(parsecgroupmount(mounts, "/slurm/job_7", 1, &directory));
    EXPECT_EQ(directory, "/sys/fs/cgroup/cpu,cpuacct/slurm/job_7");
    EXPECT_TRUE(parsecgroupmount(mounts, "/kubepods/pod1/c2", 2, &directory));  // the mount's root taken off
    EXPECT_EQ(directory, "/sys/fs/cgroup/unified dir/c2");
    EXPECT_TRUE(parsecgroupmount(mounts, "/", 2, &directory));  // a cgroup namespace's own root
    EXPECT_EQ(directory, "/sys/fs/cgroup/unified dir");
    EXPECT_FALSE(parsecgroupmount("22 1 0:20 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n", "/a", 1, &directory));
}

// The shares over the time between two readings: the workers' processor
// time over their wall time, the pressure and the quota's throttled time.
TEST(ProcessorShare, SharesBetweenTwoReadings) {
    // Between the readings pass 12.0 - 10.0 = 2 seconds. The workers' time grows by 6 seconds, the
    // pressure by 500000 and the throttled time by 800000 microseconds: of 2 seconds these last
    // two are 25 and 40 percent.
    const sharecounters before = {10.0, true, true, true, 5.0, 1000000, 2000000};
    const sharecounters after = {12.0, true, true, true, 11.0, 1500000, 2800000};  // 2 seconds on
    cpuquota quota = {};
    quota.processors = 3.5;
    machinereading r = {};
    shareitems(before, after, 4, &quota, &r);
    EXPECT_TRUE(r.hasshare && r.haspressure && r.hasquota && r.hasthrottled);
    EXPECT_DOUBLE_EQ(r.sharepercent, 75.0);  // 6 processor seconds of 4 x 2
    EXPECT_DOUBLE_EQ(r.pressurepercent, 25.0);
    EXPECT_DOUBLE_EQ(r.quotaprocessors, 3.5);
    EXPECT_DOUBLE_EQ(r.throttledpercent, 40.0);
    char text[400];
    machinetrack t = {};
    // Marks the missing temperature as already said, so the expected line holds the processor-time
    // items without that phrase.
    t.saidnotemperature = true;
    r.clockmhz = 3000;
    r.clockthreads = 4;
    machinefigures(&t, r, text, sizeof text);
    EXPECT_STREQ(text, "clock 3000 MHz on 4 threads, processor time 75.0%, pressure 25.0%, quota 3.50 processors, throttled 40.0%");

    machinereading none = {};
    // The items stand or fall separately: no workers removes the share, no quota removes the quota
    // and its throttled time, and the pressure needs neither.
    shareitems(before, after, 0, nullptr, &none);  // no workers counted, no quota
    EXPECT_FALSE(none.hasshare || none.hasquota || none.hasthrottled);
    EXPECT_TRUE(none.haspressure);
    machinereading capped = {};
    // Six processor seconds for one worker in 2 seconds would be 300 percent; the result is held
    // at 100.
    shareitems(before, after, 1, nullptr, &capped);  // the main thread's time on top: never above all
    EXPECT_DOUBLE_EQ(capped.sharepercent, 100.0);
    machinereading back = {};
    shareitems(after, before, 4, &quota, &back);  // the clock went back: nothing
    EXPECT_FALSE(back.hasshare || back.haspressure || back.hasquota);
}

// The summary names the reports whose workers got too little processor time.
TEST(MachineSummary, ReportsThatGotTooLittleProcessorTime) {
    // Shares below 90 percent count as too little: 85, 41 and 60, so 3 of 5, the first at report 2
    // and the lowest at report 4. The pressure shown is the highest of all reports, 10.0 x 4 =
    // 40.0.
    machinetrack t = {};
    t.quota.processors = 2.0;
    const double shares[] = {98.0, 85.0, 99.5, 41.0, 60.0};
    for (int i = 0; i < 5; i++) {
        machinereading r = reading(3000, 0, nullptr, 0, false);
        r.hasshare = true;
        r.sharepercent = shares[i];
        r.hasquota = i >= 3;  // the quota appeared with report 4
        r.quotaprocessors = 2.0;
        r.haspressure = true;
        r.pressurepercent = 10.0 * i;
        recordmachine(&t, r, i + 1, i, 0);
    }
    EXPECT_EQ(summaryof(t), " Clock under load: first 3000 MHz (report 1), lowest 3000 MHz (report 1), highest 3000 MHz (report 1)\n"
                            " No temperature readable\n"
                            " Processor time under 90%: 3 of 5 reports, first report 2, lowest 41.0% at report 4; quota 2.00 "
                            "processors; pressure up to 40.0%\n");
    // With 95 percent throughout, no report is under the mark and the whole line is left out.
    machinetrack full = {};
    for (int i = 0; i < 3; i++) {
        machinereading r = reading(3000, 0, nullptr, 0, false);
        r.hasshare = true;
        r.sharepercent = 95;
        recordmachine(&full, r, i + 1, i, 0);
    }
    EXPECT_EQ(summaryof(full).find("Processor time"), std::string::npos);
}

// Machine checks: the MCE line's counts, what came between two readings,
// the state line's items and the summary's line.
TEST(MachineChecks, CountsIncreasesItemsAndSummary) {
    // The count is the sum over the processors, 2 + 3 = 5, stopping at the description. The MCP
    // line, which counts polls, must not be taken for it.
    uint64_t n = 0;
    EXPECT_TRUE(parsemcecount("           CPU0       CPU1\n  0:         10          0   IO-APIC    2-edge      timer\n"
                              " MCE:          2          3   Machine check exceptions\n MCP:        100        100   Machine check polls\n",
                              &n));
    EXPECT_EQ(n, 5u);
    EXPECT_FALSE(parsemcecount(" MCP:        100        100   Machine check polls\n", &n));

    const machinechecks start = {true, 10, 0, true, 2};
    const machinechecks later = {true, 13, 1, true, 3};
    machinereading r = {};
    newmachinechecks(start, later, &r);
    EXPECT_EQ(r.newcorrected, 3u);
    EXPECT_EQ(r.newuncorrected, 1u);
    EXPECT_EQ(r.newexceptions, 1u);
    machinereading reloaded = {};
    // Corrected errors went from 13 to 2, so the difference would be negative; the counter is
    // taken to have restarted and its 2 counts as new. An unread exception count adds nothing.
    newmachinechecks(later, {true, 2, 0, false, 0}, &reloaded);  // a counter back at 2: two new; exceptions unread
    EXPECT_EQ(reloaded.newcorrected, 2u);
    EXPECT_EQ(reloaded.newexceptions, 0u);

    machinetrack t = {};
    t.saidnotemperature = true;
    char text[400];
    machinereading quiet = reading(3000, 0, nullptr, 0, false);
    machinefigures(&t, quiet, text, sizeof text);
    EXPECT_STREQ(text, "clock 3000 MHz on 8 threads") << "no line where none came";
    recordmachine(&t, quiet, 1, 0.25, 0);
    machinereading bad = quiet;
    bad.newcorrected = 3;
    bad.newuncorrected = 1;
    bad.newexceptions = 1;
    machinefigures(&t, bad, text, sizeof text);
    EXPECT_STREQ(text, "clock 3000 MHz on 8 threads, memory errors 3 corrected and 1 uncorrected, machine checks 1");
    // A reading holds the increase since the one before, so recording it twice adds up: 3 + 3
    // corrected, 1 + 1 uncorrected, 1 + 1 exceptions. Making the text line above added nothing to
    // these sums.
    recordmachine(&t, bad, 2, 0.5, 0);
    recordmachine(&t, bad, 3, 0.75, 0);
    EXPECT_NE(summaryof(t).find(" Machine checks: 6 corrected and 2 uncorrected memory errors, 2 machine-check exceptions, "
                                "the first after report 2\n"),
              std::string::npos)
        << summaryof(t);
}

}  // namespace

// The power where measured; the reason it cannot be read said once; the
// summary's median, lowest and highest, and MFLOPS per watt where the
// MFLOPS are the processors' own.
TEST(MachineSummary, PowerOnTheLinesAndAtTheEnd) {
    machinetrack t = {};
    char text[400];
    machinereading unread = reading(3000, 0, nullptr, 0, false);
    unread.power.why = energyunreadable::rootonly;
    machinefigures(&t, unread, text, sizeof text);
    EXPECT_STREQ(text, "clock 3000 MHz on 8 threads, no temperature readable, energy not readable: root only since Linux 5.10");
    machinefigures(&t, unread, text, sizeof text);
    EXPECT_STREQ(text, "clock 3000 MHz on 8 threads");
    const double watts[] = {200, 150, 250}, mflops[] = {1000, 900, 1000};
    for (bool work : {true, false}) {
        machinetrack run = {};
        run.workonprocessors = work;
        for (int i = 0; i < 3; i++) {
            machinereading r = reading(3000, 0, nullptr, 0, false);
            r.power = {true, watts[i], {{"package 0", watts[i]}}, energyunreadable::none};
            if (i == 0) {
                machinefigures(&run, r, text, sizeof text);
                EXPECT_STREQ(text, "clock 3000 MHz on 8 threads, no temperature readable, power 200.0 W (package 0 200.0 W)");
            }
            recordmachine(&run, r, i + 1, i + 1.0, mflops[i]);
        }
        const std::string summary = summaryof(run);
        // The median of 5.0, 6.0 and 4.0 MFLOPS per watt.
        EXPECT_NE(summary.find(" Power: 200.0 W median of 3 reports (lowest 150.0 W at report 2, highest 250.0 W at report 3)" +
                               std::string(work ? ", 5.0 MFLOPS per watt median" : "") + "\n"),
                  std::string::npos)
            << summary;
    }
}
