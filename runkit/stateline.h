// The machine's state line, declared once for the programs that write it and
// for zorbin-report, which reads it:
//   "  State after report 3 at 0.8 minutes: ITEM, ITEM, ..."
//   "  State after the table: ITEM, ITEM, ..."
// Each item starts with its own words (its format's fixed start, by which a
// reader knows it), and the programs write them in this order, each where it
// has a figure. A reader keeps the items it knows and names once an item it
// does not (a newer build's figure), never calling the line damaged for it;
// a known item whose figure is not as below is damaged.
#pragma once

#include "loglines.h"

namespace stateline {

constexpr char afterreport[] = "  State after report %d at %.1f minutes: ";
constexpr char aftertable[] = "  State after the table: ";
constexpr char separator[] = ", ";

// "clock 3012 MHz on 8 threads" (whole MHz, 1 to 1000000; threads 1 to
// 1024), or "clock not measured"; always the first item.
constexpr char clockitem[] = "clock %.0f MHz on %d thread%s";
// The GPU builds' clock, measured on the thread that drives the device.
constexpr char clockhostitem[] = "clock %.0f MHz on the host thread";
constexpr char clocknone[] = "clock not measured";
// "within the report 2950 to 3100 MHz (14 samples)": the clock sampled
// while the report ran (whole MHz; two samples or more).
constexpr char withinitem[] = "within the report %.0f to %.0f MHz (%d samples)";
// "hottest 64.5 C (k10temp Tctl)" (one decimal, -250.0 to 250.0; the label
// runs to its closing parenthesis), or, once a run, "no temperature readable".
// A sensor with a limit gives its margin after the label:
// "hottest 97.0 C (k10temp Tctl, 3.0 below its limit 100.0)".
constexpr char hottestitem[] = "hottest %.1f C (%s)";
constexpr char hottestnone[] = "no temperature readable";
constexpr char limitbelow[] = ", %.1f below its limit %.1f";
constexpr char limitabove[] = ", %.1f above its limit %.1f";
// "sensor k10temp Tccd5 no longer readable", "sensors k10temp Tccd5 and 2
// more no longer readable": sensors read before that this line could not
// read, the one hottest when last read named; its hottest reading is of
// the others.
constexpr char lostitem[] = "sensor %s no longer readable";
constexpr char lostmanyitem[] = "sensors %s and %d more no longer readable";
constexpr char lostend[] = " no longer readable";
// "power 212.4 W (package 0 118.0 W, package 1 94.4 W)": the processors'
// power over the time since the last line (or the start), all counters'
// and each one's (one decimal; the counters' names are the program's own:
// "package N", "package N die M", "socket N", "meter N"); or, once a run,
// why none could be read: "energy not readable: root only since Linux 5.10".
constexpr char poweritem[] = "power %.1f W (%s)";
constexpr char powerzone[] = "%s %.1f W";
constexpr char energynone[] = "energy not readable: %s";
constexpr char energyrootonly[] = "root only since Linux 5.10";
constexpr char energynocounter[] = "no counter found";
constexpr char energynosystem[] = "Windows shows no counter a program can read";
// A label from outside (a sensor's, with its chip's name) is written with a
// backslash before each of these characters, so that nothing in it can end
// its item or its parenthesis: "hottest 50.0 C (temp1 \(PCH\)\, rear)".
// A reader takes the character after a backslash as itself.
constexpr char labelescape = '\\';
constexpr char labelescaped[] = "\\(),";
// "steal 0.4%" (one decimal, 0.0 to 100.0).
constexpr char stealitem[] = "steal %.1f%%";
// "processor time 97.0%": the share of the workers' wall time since the last
// line (or the start) that the run's threads ran (one decimal, 0.0 to 100.0).
constexpr char processortimeitem[] = "processor time %.1f%%";
// "pressure 12.5%": the share of that time in which some runnable task of
// the system waited for a processor (Linux's processor pressure).
constexpr char pressureitem[] = "pressure %.1f%%";
// "quota 2.00 processors, throttled 45.0%": the cgroup quota the run is under
// (two decimals: 0.25 is a quarter processor) and the share of that time
// it held the run back, where counted.
constexpr char quotaitem[] = "quota %.2f processors";
constexpr char throttleditem[] = "throttled %.1f%%";
// "memory errors 2 corrected and 0 uncorrected", "machine checks 1": what
// came since the last line, written only where any did.
constexpr char memoryerrorsitem[] = "memory errors %llu corrected and %llu uncorrected";
constexpr char machinechecksitem[] = "machine checks %llu";

// Every item above with its name, for the tests that print each
// and read it back.
constexpr loglines::declaration declared[] = {
    {"afterreport", afterreport}, {"aftertable", aftertable}, {"separator", separator},
    {"clockitem", clockitem}, {"clockhostitem", clockhostitem}, {"clocknone", clocknone},
    {"withinitem", withinitem}, {"hottestitem", hottestitem},
    {"hottestnone", hottestnone}, {"limitbelow", limitbelow}, {"limitabove", limitabove},
    {"lostitem", lostitem}, {"lostmanyitem", lostmanyitem}, {"lostend", lostend},
    {"labelescaped", labelescaped}, {"poweritem", poweritem}, {"powerzone", powerzone},
    {"energynone", energynone}, {"energyrootonly", energyrootonly}, {"energynocounter", energynocounter},
    {"energynosystem", energynosystem}, {"stealitem", stealitem},
    {"processortimeitem", processortimeitem},
    {"pressureitem", pressureitem},
    {"quotaitem", quotaitem}, {"throttleditem", throttleditem},
    {"memoryerrorsitem", memoryerrorsitem},
    {"machinechecksitem", machinechecksitem},
};

}  // namespace stateline
