// The lines of the logs that zorbin-report reads, declared once: the
// programs print these formats, and the reader finds each line by the
// prefix its format begins with (prefixof) and reads it by the format itself
// (linescan.h), its figures with the decimals given here. The machine's state line has its own declaration
// (stateline.h).
#pragma once

#include <string_view>

namespace loglines {

// The fixed text a format begins with, its leading line ends left out: what
// a reader meets at the start of the line.
constexpr std::string_view prefixof(std::string_view format) {
    while (!format.empty() && format.front() == '\n') format.remove_prefix(1);
    return format.substr(0, format.find('%'));
}

// The fixed text between a format's nth and next field ("%d", "%s",
// "%.2f" ...), the way a reader finds a line by what stands between its
// figures.
constexpr std::string_view betweenfields(std::string_view format, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; i++) {
        at = format.find('%', at);
        if (at == std::string_view::npos) return {};
        at = format.find_first_not_of("-+ #0123456789.hlLjzt", at + 1);  // flags, width, precision, size
        if (at == std::string_view::npos) return {};
        at++;  // the conversion's letter
    }
    return format.substr(at, format.find('%', at) - at);
}

// The lines that split a log into runs: the CPU runs' separator (before and
// after their information block) and the quorv and GPU runs' stars.
constexpr char runseparator[] = "##############################################";
constexpr char runstars[] = " ********************************************************";
// A CPU run's processors after its information block, and its build's
// banner line: "        Compiled by GCC 12.2.0 for x86-64 Linux, ...".
constexpr char cpusavailable[] = " %d CPUs Available";
constexpr char bannerline[] = "        %s\n\n";
constexpr char compiledby[] = "Compiled by ";

// The option notes a run's log carries before or inside it: a value beyond
// its range, quorv's threads and words that it cannot use.
constexpr char rangenote[] = "  %c %s is out of range: %lld %s used\n";
constexpr char quorvthreadsnote[] = "  %s Threads invalid. Must be 1, 2, 4, 8 or 16, %d used\n\n";
constexpr char quorvwordsnote[] = "  %s Words invalid. Must be at most %d, %d used\n\n";
// The CPU benchmark's notes on D: a value that is not a seed (as typed, made
// printable and cut short), D in a run of the table.
constexpr char seednote[] = "  D %s is not a seed: a new seed is used\n";
constexpr char seedtablenote[] = "  D is for the reliability test (M minutes): the table keeps its words\n";

// The title lines: the CPU benchmark's "  TITLE, N Threads, DATE" (and its
// cannot-run record's), quorv's "  TITLE, N threads, DATE".
constexpr char cputitle[] = "  %s, %d Threads, %s\n";
constexpr char quorvtitle[] = "  %s, %d threads, %s\n";

// A CPU benchmark's row (tarnel's builds and quorv): the test name in 15
// columns, words, operations per word, passes, seconds, MFLOPS; then, in the
// log, the first word and "Yes", or "See later   No".
constexpr char cpurow[] = "%15s %9d %5d %8d %10.6f %8.0f ";
constexpr char cpupassed[] = "%s %10.6f   Yes\n";
constexpr char cpupasseddouble[] = "%s %21.17f   Yes\n";  // the double-precision builds' 17 decimals
constexpr char cpufailedlog[] = "%s   See later   No\n";
constexpr char cpufailedconsole[] = "%s   See log     No\n";
constexpr int rowsecondsdecimals = 6;
constexpr int cpufirstdecimals = 6;
constexpr int cpufirstdecimalsdouble = 17;
// The CPU table's heading (tarnel's and quorv's), its word column headed by
// the words' bytes; a double's first result takes 11 columns more than a float's.
constexpr char cpuheading[] =
    "  Test             4 Byte  Ops/   Repeat    Seconds   MFLOPS       First   All\n"
    "                    Words  Word   Passes                         Results  Same\n\n";
constexpr char cpuheadingdouble[] =
    "  Test             8 Byte  Ops/   Repeat    Seconds   MFLOPS                  First   All\n"
    "                    Words  Word   Passes                                    Results  Same\n\n";
// The GPU benchmark's row, the same figures in its own widths; its first
// word has 13 decimals.
constexpr char gpurow[] = "%15s %8d %4d %7d %9.6f %8.0f";
constexpr char gpupassed[] = "%s %17.13f  Yes\n";
constexpr char gpufailedlog[] = "%s         See later   No\n";
constexpr char gpufailedconsole[] = "%s           See log   No\n";
constexpr int gpufirstdecimals = 13;
// The GPU table's heading, the words' bytes in it, and the reliability
// mode's heading of its reports.
constexpr char gpuheading[] =
    "\n  Test            %d Byte  Ops  Repeat   Seconds   MFLOPS             First  All\n"
    "                   Words  /Wd  Passes                              Results Same\n\n";
constexpr char gpureportheading[] =
    "\n  Test Seconds   MFLOPS    Errors     First               Value\n"
    "                                       Word \n\n";

// A GPU reliability report: its number, seconds (3 decimals), MFLOPS, then
// "  None found", or the count of wrong words, the first and its value.
constexpr char gpureport[] = "%4d %9.3f %8.0f %s";
constexpr char gpureportnone[] = "  None found";
constexpr char gpureportwrong[] = "%9d %9d %19.16f";
constexpr int reportsecondsdecimals = 3;

// The rows of a whole table: the CPU benchmark's and quorv's 2, 8 and 32
// operations at three sizes; the GPU benchmark's three tests at each, and
// the six extra tests after the last size, unless it says they were not run.
constexpr int cputablerows = 9;
constexpr int gputablerows = 33;
constexpr int gpuextrarows = 6;
constexpr char gpuextranotrun[] = "\n Extra tests not run as 2 second timeout is possible\n\n";

// The GPU reliability test's first report whose word 0, the value every
// word is then checked against, is not the known answer.
constexpr char gpunotknownanswer[] = " ERROR - Not the known answer of %lld passes, %18.16f\n";

// The GPU benchmark's graphics memory at its end (table or reliability
// test), or why it is unknown.
constexpr char gpumemory[] = "  %d MB Graphics RAM, Used %d Minimum, %d Maximum\n\n";
constexpr char gpumemoryunknown[] = "  Graphics RAM unknown: the memory query failed: %s\n\n";

// How a run ends: stopped by a signal, on an error of its own, or (CPU
// benchmark) at its end time.
constexpr char stopline[] = " Run stopped by %s (signal %d)\n";
constexpr char errorend[] = " Run ended on an error (exit status %d)\n";
constexpr char endoftest[] = "               End of test %s";

// The CPU benchmark's reliability heading, and the wide builds' limit line
// after the table (or why it was not measured).
constexpr char reliabilityheading[] = "\n Reliability Test around %d Minutes\n";
// With varied words (D), the seed ("new" where taken from the clock, else "given") and
// the start values of each report; a replay of one verdict's words in place
// of the reliability heading.
constexpr char variedheading[] =
    " Varied words from seed %s (%s), %d start values in each report, each word checked against its own known answer\n";
constexpr char variednew[] = "new";
constexpr char variedgiven[] = "given";
constexpr char replayheading[] = "\n Replay of report %d of seed %s: words %d-%d with %d passes on processor %d\n";
constexpr char limitline[] =
    "  Arithmetic limit %.0f MFLOPS (32-operation formula, %d-word vectors in registers, %d thread%s): ";
constexpr char limitnotmeasured[] = "  Arithmetic limit not measured: %s\n\n";
// The vector builds' peak line after the table (and after the limit line):
// the machine's peak in the build's instructions, or why it was not measured.
constexpr char peakline[] = "  Peak %.0f MFLOPS (%s, %d-word vectors in registers, %d thread%s): ";
constexpr char peaknotmeasured[] = "  Peak not measured: %s\n\n";
// After either line's comparison, where its workers got too little of the
// processors even when measured again: "best 32-operation row 156%, measured
// on a loaded machine (processor time 46.1%): not this machine's peak".
constexpr char measuredloaded[] = ", measured on a loaded machine (processor time %.1f%%): not this machine's %s";

// The CPU reliability test's processors: where its workers are bound, each
// report's wrong words by the processor that computed them, a worker found
// off its processor, the retests of a failing slice, and at the end one
// verdict per processor that computed a wrong word (or the line that none
// did).
constexpr char boundworkers[] = " Workers bound to processors %s, the slices one processor on at each report\n";
constexpr char boundoneworker[] = " Worker bound to processor %s, one slice: nothing to rotate\n";
// Processors the run may use that no worker computes on.
constexpr char unscreened[] = " Processors %s left unscreened: %s\n";
constexpr char reportwrong[] = " Report %d: %d wrong word%s on processor %d (slice %d, words %d-%d), %s\n";
constexpr char reportuncertain[] = " Report %d: attribution uncertain, %s\n";
constexpr char retestline[] =
    " Retest of report %d, words %d-%d: wrong in %d of %d on processor %d%s (%.1f seconds, %d other processor%s loaded)\n";
// The retest's partner, in the retest line: how often its retest went wrong.
constexpr char retestpartner[] = ", in %d of %d on processor %d";
constexpr char verdict[] =
    "  Processor %d (%s): %d wrong word%s in %d of %d reports, first at report %d (%s), %s; %s\n";
constexpr char noverdict[] = "  No processor computed a wrong word (%s)\n";
// Words wrong whatever processor computed them, in one line; a core every
// thread of which computes wrong.
constexpr char memoryverdict[] =
    "  Words %s (%d word%s) wrong on processors %s, whichever computed them, and right on none since, in up to %d of %d reports, "
    "first at report %d (%s), %s: memory, not a processor\n";
constexpr char coreverdict[] = "  Core %d of package %d computes wrong, %s (processors %s)\n";
// The verdicts' endings, which the reader tells them by.
constexpr char verdictprocessor[] = ": this processor computes wrong";
constexpr char verdictunderload[] = ": this processor computes wrong under load";
constexpr char verdictmemory[] = ": memory, not a processor";
constexpr char verdictnotreproduced[] = "not reproduced (";
constexpr char verdictwholerun[] = "the whole run, not one processor";
constexpr char verdictnotretested[] = "not retested";
constexpr char verdictnoother[] = ", no other processor to retest on";
// With varied words a verdict ends with the command that replays its first
// failing report's wrong words (the program and the D value).
constexpr char verdictreplay[] = "; replay: %s D %s";
// A report's known answers whose two computations differed, and how a third
// settled them (or did not); at the end, each processor that computed
// known answers wrong.
constexpr char answersdiffered[] =
    " Report %d: known answers of %d of %d start values differed between processors %d and %d, %s; %d left unchecked\n";
constexpr char answerssettled[] = "processor %d sided with processor %d: processor %d computed them wrong";
constexpr char answersunsettled[] = "no third processor settled them";
constexpr char answersnotsettled[] =
    "  Known answers differed in %d report%s (%d start values), no third processor settled them: processor %d or %d computes wrong\n";
constexpr char answersverdict[] = "  Processor %d computed known answers wrong in %d report%s (%d start values)\n";

// The record of a build this processor cannot run.
constexpr char cannotrun[] = "  Cannot run, %s not available\n";
constexpr char missing[] = "  Missing: %s\n";

// The information block's lines that hold figures (every log carries the
// block): the brand with the measured clock, the processor count after the
// architecture, the memory and the virtual space.
constexpr char infomeasured[] = "  %s Measured%s";  // the clock text: " %d MHz"
constexpr char infoclock[] = " %d MHz";
constexpr char infoonecpu[] = "1 CPU ";
constexpr char infocpus[] = "%d CPUs ";
// After the CPUs (their blank taken off) where the process may use fewer
// processors than the system has online, then where a cgroup quota allows
// fewer.
constexpr char infobound[] = ", bound to processors %s (%d of %d online)";
constexpr char infoquota[] = ", limited to %.2f by the cgroup quota";
constexpr char infoarchitecture[] = " processor architecture, ";
constexpr char infomemory[] = "  Memory %d MB, Free %d MB";
constexpr char infovirtual[] = "  User Virtual Space %d MB, Free %d MB";

// The information block's other lines: its two headings (the CPU log's
// own words, or the console's), the processor's vendor and codes, its
// features (each "Has X, " or "No X, ", MMX first) and the system's version.
constexpr char infohardwarehead[] = " Hardware  Information";
constexpr char infowindowshead[] = " Windows  Information";
constexpr char infocpuidhead[] = "  CPUID and RDTSC Assembly Code";
constexpr char infosystemhead[] = "  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus";
constexpr char infocputype[] = "  CPU Type 80%d";
constexpr char infocpucodes[] = "  CPU %s, Features Code %8.8X, Model Code %8.8X";
constexpr char infocpucodesavx[] = "  CPU %s, ecx %8.8X, edx %8.8X, Model %8.8X";
constexpr char infocpuprefix[] = "  CPU ";
// The AArch64 form of the hardware group: its heading, the CPU line (the
// implementer, MIDR_EL1 and the kernel's AT_HWCAP and AT_HWCAP2 words) and
// the features by name with SVE's vector length.
constexpr char infoarmhead[] = "  MIDR_EL1 and HWCAP Identification";
constexpr char infoarmcpu[] = "  CPU %s, MIDR %8.8X, HWCAP %8.8X, HWCAP2 %8.8X";
constexpr char infoarmfeatures[] = "  AArch64 %s";
constexpr char infosvelength[] = "SVE %d-bit vectors";
constexpr char infohasmmx[] = "Has MMX, ";
constexpr char infonommx[] = "No MMX, ";
// The version line: the system's name between blanks, its version, then its
// build ("build %d,", a blank or nothing) and its own text after a blank.
constexpr char infoversion[] = " %s Version %d.%d, %s";
constexpr char infoversionbuild[] = "build %d,";

// The lists of wrong words at the end of a run (the GPU benchmark's first
// list says more after the heading).
constexpr char unexpectedheading[] = " First Unexpected Results";
constexpr char unexpectedheadinggpu[] = " First Unexpected Results - not same as word 0";
constexpr char wrongheading[] = " First Results Not The Known Answer";
// Their entries: the row (test, words, operations, passes), then the word,
// what it was and what it should have been; the known answer's lists give
// both as bits too. The CPU's first list prints its words with the row's
// decimals.
constexpr char cpuunexpected[] = "%15s %9d %5d %8d word %9d was %*.*f not %*.*f\n";
// With varied words: a word that is not its own known answer, and its start.
constexpr char cpuunexpectedvaried[] = "%15s %9d %5d %8d word %9d was %*.*f not %*.*f, started from %.17g\n";
constexpr char cpuwrongsingle[] = "%15s %9d %5d %8d word         0 was %10.6f not %10.6f, bits %08X not %08X\n";
constexpr char cpuwrongdouble[] = "%15s %9d %5d %8d word         0 was %21.17f not %21.17f, bits %016llX not %016llX\n";
constexpr char gpuunexpected[] = "%15s %8d %4d %7d word %9d was %18.16f not %18.16f\n";
constexpr char gpuwrong[] = "%15s %8d %4d %7d word         0 was %18.16f not %18.16f\n";
// A table whose first results are all the start value: nothing computed
// ("%s": the GPU log's word in double precision, " (DP 0.9999989867210388)").
constexpr char nocalculations[] = " ERROR - At least one first result of 0.999999%s - no calculations?\n\n";
constexpr char nocalculationsword[] = " (DP %18.16f)";
// The last line of a run whose rows or reports failed, before its end:
// " FAILED: 9 of 9 rows failed the check (9 with words unlike their first,
// 9 with a first word not its known answer); the wrong words are listed in
// TarnelLog.txt; exit status 2" (in the log "listed above").
constexpr char failedcheck[] = " FAILED: %d of %d %s failed the check (%s); the wrong words are listed %s; exit status %d\n\n";
constexpr char failedcheckkind[] = "%d with %s";
constexpr char failedunlike[] = "words unlike their first";
constexpr char failedwrongfirst[] = "a first word not its known answer";
constexpr char failednotanswer[] = "words not their known answers";
constexpr char failedlistedabove[] = "above";

// The summary of the machine's state at the end of a reliability run.
constexpr char summaryclock[] =
    " Clock under load: first %.0f MHz (report %d), lowest %.0f MHz (report %d), highest %.0f MHz (report %d)\n";
constexpr char summarynoclock[] = " Clock under load: not measured\n";
constexpr char summaryhottest[] = " Hottest %.1f C (%s) at report %d";
constexpr char summarynotemperature[] = " No temperature readable";
// The sensors the first line that lost any could not read, on a line of its own.
constexpr char summarylost[] = " Sensor %s no longer readable from report %d\n";
constexpr char summarylostmany[] = " Sensors %s and %d more no longer readable from report %d\n";
// The machine checks of the whole run, where any came, and the report after
// which the first was seen.
constexpr char summarymachinechecks[] =
    " Machine checks: %llu corrected and %llu uncorrected memory errors, %llu machine-check exceptions, the first "
    "after report %d\n";
// The first report of a drop that held, against the first reports' clock
// (machinestate.h, throttleshare), and its MFLOPS against theirs where known.
constexpr char summarythrottled[] =
    " Throttled: report %d at %.1f minutes ran at %.0f MHz, %.1f%% below the first reports' %.0f MHz";
constexpr char summarythrottledmflops[] = ", its MFLOPS %.1f%% below theirs";
// The same line as builds before the two first reports' clock wrote it,
// which logs kept from them hold.
constexpr char summarythrottledsingle[] = " Throttled: report %d at %.1f minutes ran at %.0f MHz, %.1f%% below the first report's %.0f MHz";
// The reports whose workers ran less than lowshare of their time, and the
// lowest, with what held them back where the run saw it (the quota, the
// pressure): " Processor time under 90%: 3 of 8 reports, first report 2,
// lowest 42.0% at report 5; quota 2.00 processors"
constexpr char summarylowshare[] = " Processor time under %.0f%%: %d of %d reports, first report %d, lowest %.1f%% at report %d";
// The processors' power over the reports whose lines measured it, and, where
// the MFLOPS are the processors' own work, the median of the reports' MFLOPS
// per watt: " Power: 212.4 W median of 12 reports (lowest 200.1 W at report
// 2, highest 220.3 W at report 5), 1234.5 MFLOPS per watt median"
constexpr char summarypower[] = " Power: %.1f W median of %d reports (lowest %.1f W at report %d, highest %.1f W at report %d)";
constexpr char summarypowerratio[] = ", %.1f MFLOPS per watt median";
// The same of a GPU, from its total energy (NVML), its MFLOPS per watt its own.
constexpr char summarydevicepower[] = " Device power: %.1f W median of %d reports (lowest %.1f W at report %d, highest %.1f W at report %d)";
// After a table whose fastest row's power was measured.
constexpr char rowperwatt[] = "  MFLOPS per watt: %.1f at the fastest row (%.0f MFLOPS, %.1f W over the row)\n";
constexpr char summarylowquota[] = "; quota %.2f processors";
constexpr char summarylowpressure[] = "; pressure up to %.1f%%";

// A GPU build that finds no device: the runtime's reason where it gives
// one, each written after two blanks, then the line that says none was found.
constexpr char gpunodevicecuda[] = "The CUDA runtime finds no device: %s (error %d)";
constexpr char gpunodeviceloader[] = "The OpenCL loader cannot be used: %s";
constexpr char gpunodeviceplatform[] = "The OpenCL loader finds no platform (%s)";
constexpr char gpunodevicenone[] = "The OpenCL platforms have no device";
constexpr char gpunodevicefp64[] = "No OpenCL device has double precision (cl_khr_fp64): %d without it";
constexpr char gpunodevices[] = "  No %s devices found \n\n";

// The programs' own lines about the run: quorv's build, the GPU benchmark's
// title, device, threads, reliability test and the value all words should
// hold, and its device's own state.
constexpr char quorvvia[] = "  Via %s, OpenMP %s, for %s\n";
constexpr char gputitle[] = "  CUDA 3.1 %s %24s\n";  // the title and the date (24 characters and its line end)
// The OpenCL builds' title line names their runtime, not CUDA's; the title
// (and so every comparison with the CUDA builds) is the same.
constexpr char gputitleopencl[] = "  OpenCL %s %24s\n";
constexpr char gpudevice[] = "  Device %d: %s  with %d Processors %d cores \n";
// In a run of several devices, each device's lines begin with its tag.
constexpr char gpudevicetag[] = "GPU %d: ";
// A device's identity, in the device report of a run that chose its devices.
constexpr char gpudeviceidentity[] = "  Device %d: UUID %s, PCI bus %s\n";
constexpr char gpudevicenotfound[] = "  Device %d: no such device; %d found\n";
constexpr char gpudevicenamed[] = "  Device %s: neither a device number nor all; no device used\n";
// Under a reliability report with words that are not the known answer:
// where they were computed.
constexpr char gpureportwhere[] = "       %lld word%s not the known answer, computed on %s\n";
// A device's verdict on its wrong words, at its end.
constexpr char gpuwherefollows[] =
    "  %lld wrong word%s in %d of %d reports, every one computed on %s %d: %s %d computes wrong\n";
constexpr char gpuwhereunplaced[] =
    "  %lld wrong word%s in %d of %d reports, every one computed on each of %d %ss (%s) in its report's launches: which "
    "computes wrong is not known\n";
constexpr char gpuwherestays[] =
    "  %lld wrong word%s at the same words (%d to %d) in %d of %d reports, computed on %d %ss: memory, not a multiprocessor\n";
constexpr char gpuwherespread[] = "  %lld wrong word%s in %d of %d reports, computed on %s\n";
// The end of a run of several devices: every device with its outcome, and
// its MFLOPS against the devices' median.
constexpr char gpudevicesheading[] = "\n  Devices of the run:\n";
constexpr char gpudeviceoutcome[] = "  GPU %d (%s): %s\n";
constexpr char gpudevicefigures[] = ", %.0f MFLOPS (%s), %.1f%% of the devices' median";
constexpr char gpudevicefailed[] = "  Device %d: the properties query failed: %s\n";
constexpr char gpuusing[] = "\n  Using %d Threads\n";
constexpr char gputests[] = "  Tests - %d %d Byte Words, %d Operations Per Word, %lld Repeat Passes\n";
constexpr char gpushouldbe[] = "\n  Results of all calculations should be -    %18.16f\n";
constexpr char gpudevicestate[] = "  Device state %s: %s\n";
// Its runtime's devices, the first one's memory, the limits it applied to
// the options (a typed value out of range as typed: %s), the reliability
// test's heading and calibration, and the extra tests' heading.
constexpr char gpudevicesfound[] = "  %s devices found \n";
constexpr char gpuglobalmemory[] = "  Global Memory %d MB, Shared Memory/Block %d B, Max Threads/Block %d\n";
constexpr char gputhreadsreduced[] = "  Error %d threads specified, reduced to 512\n";
constexpr char gputhreadsreducedtyped[] = "  Error %s threads specified, reduced to 512\n";
constexpr char gpuwordsreduced[] = "  Error %d words too high for 65535 blocksize, reduced to %d\n";
constexpr char gpuwordsreducedtyped[] = "  Error %s words too high for 65535 blocksize, reduced to %d\n";
constexpr char gpureliabilitytest[] = "\n  %s Reliability Test %d minutes, report every %d seconds\n";
constexpr char gpurepeat[] = "\n  Repeat CUDA %d times at %5.2f seconds. Repeat former %d times\n";
constexpr char gpuextratests[] = "\n Extra tests - loop in main CUDA Function\n\n";
// quorv's name, in its title line.
constexpr char quorvname[] = "64 Bit Qpar Zorbin 1";
// The lines of a failure that ends a run: the programs' own, and the GPU
// runtime's two checks.
constexpr char errorprefix[] = " ERROR";
constexpr char cudasafecallerror[] = "cudaSafeCall() Runtime API error in file <%s>, line %i : %s.\n";
constexpr char cutilcheckerror[] = "cutilCheckMsg() CUTIL CUDA error: %s in file <%s>, line %i : %s.\n";


// Every format above with its name, for the tests that print each and read
// it back (a new declaration goes here too: a test names any left out).
struct declaration {
    const char* name;
    const char* format;
};
constexpr declaration declared[] = {
    {"runseparator", runseparator}, {"runstars", runstars}, {"cpusavailable", cpusavailable},
    {"bannerline", bannerline}, {"compiledby", compiledby}, {"rangenote", rangenote},
    {"quorvthreadsnote", quorvthreadsnote}, {"quorvwordsnote", quorvwordsnote}, {"cputitle", cputitle},
    {"quorvtitle", quorvtitle}, {"cpurow", cpurow}, {"cpupassed", cpupassed}, {"cpupasseddouble", cpupasseddouble},
    {"cpufailedlog", cpufailedlog}, {"cpufailedconsole", cpufailedconsole}, {"cpuheading", cpuheading},
    {"cpuheadingdouble", cpuheadingdouble}, {"gpurow", gpurow}, {"gpupassed", gpupassed},
    {"gpufailedlog", gpufailedlog}, {"gpufailedconsole", gpufailedconsole}, {"gpuheading", gpuheading},
    {"gpureportheading", gpureportheading}, {"gpureportnone", gpureportnone}, {"gpureportwrong", gpureportwrong}, {"gpureport", gpureport},
    {"gpuextranotrun", gpuextranotrun}, {"gpunotknownanswer", gpunotknownanswer}, {"gpumemory", gpumemory},
    {"gpumemoryunknown", gpumemoryunknown}, {"stopline", stopline}, {"errorend", errorend}, {"endoftest", endoftest},
    {"reliabilityheading", reliabilityheading}, {"limitline", limitline}, {"limitnotmeasured", limitnotmeasured},
    {"peakline", peakline}, {"peaknotmeasured", peaknotmeasured}, {"measuredloaded", measuredloaded}, {"boundworkers", boundworkers}, {"boundoneworker", boundoneworker}, {"unscreened", unscreened},
    {"reportwrong", reportwrong}, {"reportuncertain", reportuncertain}, {"retestline", retestline}, {"retestpartner", retestpartner},
    {"verdict", verdict}, {"noverdict", noverdict}, {"memoryverdict", memoryverdict}, {"coreverdict", coreverdict},
    {"verdictunderload", verdictunderload}, {"verdictprocessor", verdictprocessor},
    {"verdictmemory", verdictmemory}, {"verdictnotreproduced", verdictnotreproduced},
    {"verdictwholerun", verdictwholerun}, {"verdictnotretested", verdictnotretested},
    {"verdictnoother", verdictnoother}, {"verdictreplay", verdictreplay}, {"answersdiffered", answersdiffered},
    {"answerssettled", answerssettled}, {"answersunsettled", answersunsettled}, {"answersverdict", answersverdict}, {"answersnotsettled", answersnotsettled},
    {"variedheading", variedheading}, {"variednew", variednew}, {"variedgiven", variedgiven}, {"replayheading", replayheading},
    {"seednote", seednote}, {"seedtablenote", seedtablenote}, {"cannotrun", cannotrun}, {"missing", missing},
    {"infomeasured", infomeasured}, {"infoclock", infoclock},
    {"infoonecpu", infoonecpu}, {"infocpus", infocpus}, {"infobound", infobound}, {"infoquota", infoquota},
    {"infoarchitecture", infoarchitecture}, {"infomemory", infomemory}, {"infovirtual", infovirtual}, {"infohardwarehead", infohardwarehead},
    {"infowindowshead", infowindowshead}, {"infocpuidhead", infocpuidhead}, {"infosystemhead", infosystemhead},
    {"infocputype", infocputype}, {"infocpucodes", infocpucodes}, {"infocpucodesavx", infocpucodesavx},
    {"infocpuprefix", infocpuprefix}, {"infoarmhead", infoarmhead}, {"infoarmcpu", infoarmcpu},
    {"infoarmfeatures", infoarmfeatures}, {"infosvelength", infosvelength}, {"infohasmmx", infohasmmx}, {"infonommx", infonommx}, {"infoversion", infoversion}, {"infoversionbuild", infoversionbuild},
    {"unexpectedheading", unexpectedheading}, {"unexpectedheadinggpu", unexpectedheadinggpu}, {"wrongheading", wrongheading}, {"cpuunexpected", cpuunexpected}, {"cpuunexpectedvaried", cpuunexpectedvaried},
    {"cpuwrongsingle", cpuwrongsingle}, {"cpuwrongdouble", cpuwrongdouble}, {"gpuunexpected", gpuunexpected},
    {"gpuwrong", gpuwrong}, {"nocalculations", nocalculations}, {"nocalculationsword", nocalculationsword}, {"failedcheck", failedcheck},
    {"failedcheckkind", failedcheckkind}, {"failedunlike", failedunlike}, {"failedwrongfirst", failedwrongfirst},
    {"failednotanswer", failednotanswer}, {"failedlistedabove", failedlistedabove}, {"summaryclock", summaryclock},
    {"summarynoclock", summarynoclock}, {"summaryhottest", summaryhottest},
    {"summarynotemperature", summarynotemperature}, {"summarylost", summarylost},
    {"summarylostmany", summarylostmany}, {"summarymachinechecks", summarymachinechecks},
    {"summarythrottled", summarythrottled}, {"summarythrottledmflops", summarythrottledmflops},
    {"summarythrottledsingle", summarythrottledsingle},
    {"summarylowshare", summarylowshare}, {"summarypower", summarypower}, {"summarypowerratio", summarypowerratio}, {"summarydevicepower", summarydevicepower},
    {"rowperwatt", rowperwatt}, {"summarylowquota", summarylowquota},
    {"summarylowpressure", summarylowpressure}, {"gpunodevicecuda", gpunodevicecuda},
    {"gpunodeviceloader", gpunodeviceloader}, {"gpunodeviceplatform", gpunodeviceplatform},
    {"gpunodevicenone", gpunodevicenone}, {"gpunodevicefp64", gpunodevicefp64}, {"gpunodevices", gpunodevices},
    {"quorvvia", quorvvia}, {"gputitle", gputitle}, {"gputitleopencl", gputitleopencl}, {"gpudevice", gpudevice}, {"gpudevicefailed", gpudevicefailed},
    {"gpuusing", gpuusing}, {"gputests", gputests}, {"gpushouldbe", gpushouldbe}, {"gpudevicestate", gpudevicestate}, {"gpudevicesfound", gpudevicesfound},
    {"gpuglobalmemory", gpuglobalmemory}, {"gputhreadsreduced", gputhreadsreduced}, {"gputhreadsreducedtyped", gputhreadsreducedtyped},
    {"gpuwordsreduced", gpuwordsreduced}, {"gpuwordsreducedtyped", gpuwordsreducedtyped}, {"gpureliabilitytest", gpureliabilitytest},
    {"gpurepeat", gpurepeat}, {"gpuextratests", gpuextratests}, {"gpudevicetag", gpudevicetag}, {"gpudeviceidentity", gpudeviceidentity},
    {"gpudevicenotfound", gpudevicenotfound}, {"gpudevicenamed", gpudevicenamed}, {"gpureportwhere", gpureportwhere},
    {"gpuwherefollows", gpuwherefollows}, {"gpuwhereunplaced", gpuwhereunplaced}, {"gpuwherestays", gpuwherestays}, {"gpuwherespread", gpuwherespread},
    {"gpudevicesheading", gpudevicesheading}, {"gpudeviceoutcome", gpudeviceoutcome}, {"gpudevicefigures", gpudevicefigures}, {"quorvname", quorvname}, {"errorprefix", errorprefix},
    {"cudasafecallerror", cudasafecallerror}, {"cutilcheckerror", cutilcheckerror},
};

}  // namespace loglines
