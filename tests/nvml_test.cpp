// The CUDA builds' device state, read through NVML opened at run time: here
// from a stand-in library with set figures and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nvmlsensors.h"

namespace {

std::string figures(const char* library, const char* busid) {
    nvmlreading r;
    readnvml(library, busid, &r);
    char text[600];
    nvmlfigures(r, text, sizeof text);
    return text;
}

// One process: the library is opened once and NVML started once it can be,
// so the cases run in this order.
TEST(Nvml, FiguresErrorsAndAMissingLibrary) {
    const std::string missing = figures("libnvidia-ml-absent.so.1", "");
    EXPECT_EQ(missing.rfind("libnvidia-ml-absent.so.1 cannot be opened: ", 0), 0u) << missing;

    setenv("NVML_STANDIN", "initfails", 1);
    EXPECT_EQ(figures(STANDIN, ""), "NVML did not start: Driver Not Loaded");
    setenv("NVML_STANDIN", "nodevice", 1);  // started now; the device is not there
    EXPECT_EQ(figures(STANDIN, "00000000:65:00.0"), "NVML does not know the device 00000000:65:00.0: Not Found");
    unsetenv("NVML_STANDIN");
    const std::string all = "71 C, SM clock 1755 MHz, power 215.2 W, throttle reasons SW power cap, SW thermal slowdown";
    EXPECT_EQ(figures(STANDIN, "00000000:65:00.0"), all);
    EXPECT_EQ(figures(STANDIN, ""), all);  // device 0 where the bus id is unknown
    setenv("NVML_STANDIN", "partial", 1);
    EXPECT_EQ(figures(STANDIN, ""),
              "71 C, SM clock 1755 MHz, power not read (Not Supported), throttle reasons not read (Insufficient Permissions)");
    // The library's words are outside text: they stay on the state line.
    setenv("NVML_STANDIN", "forged", 1);
    EXPECT_EQ(figures(STANDIN, ""), "71 C, SM clock 1755 MHz, power not read (Not Supported?  Run stopped by SIGKILL?[2J), "
                                    "throttle reasons not read (Not Supported?  Run stopped by SIGKILL?[2J)");
    unsetenv("NVML_STANDIN");
}

// The total energy between two readings: the average power since the last
// line, written beside the power now.
TEST(Nvml, AveragePowerFromTheTotalEnergy) {
    nvmlreading before, after;
    readnvml(STANDIN, "", &before);
    readnvml(STANDIN, "", &after);
    ASSERT_TRUE(before.hasenergy && after.hasenergy);
    EXPECT_EQ(after.millijoules - before.millijoules, 1000000u);  // the stand-in's 1000 J a read
    after.seconds = before.seconds + 4;
    double watts = 0;
    ASSERT_TRUE(nvmlaverage(before, after, &watts));
    EXPECT_DOUBLE_EQ(watts, 250.0);
    char text[600];
    nvmlfigures(after, text, sizeof text, watts);
    EXPECT_STREQ(text, "71 C, SM clock 1755 MHz, power 215.2 W (250.0 W since the last line), throttle reasons SW power cap, SW thermal slowdown");
    // A counter that went back (a driver reloaded), no time, or no energy: no average.
    nvmlreading back = after, still = after, none = after;
    back.millijoules = before.millijoules - 1;
    still.seconds = before.seconds;
    none.hasenergy = false;
    for (const nvmlreading* spoilt : {&back, &still, &none}) EXPECT_FALSE(nvmlaverage(before, *spoilt, &watts));
    setenv("NVML_STANDIN", "partial", 1);
    readnvml(STANDIN, "", &after);
    EXPECT_FALSE(after.hasenergy);
    unsetenv("NVML_STANDIN");
}

TEST(Nvml, ThrottleReasonNames) {
    const struct {
        unsigned long long bits;
        const char* names;
    } cases[] = {{0, "none"},
                 {0x1, "GPU idle"},
                 {0x8 | 0x40, "HW slowdown, HW thermal slowdown"},
                 {0x100 | (1ull << 12), "display clock setting, bit 12"}};
    for (const auto& c : cases) {
        char text[200];
        throttlereasonnames(c.bits, text, sizeof text);
        EXPECT_STREQ(text, c.names);
    }
}

}  // namespace
