#include "vendrel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "buildbanner.h"
#include "bothstreams.h"
#include "console.h"
#include "dispatcher.h"
#include "fpenvironment.h"
#include "gpudevice.h"
#include "gpuoptions.h"
#include "gpustate.h"
#include "hostinfo.h"
#include "loglines.h"
#include "optiontable.h"
#include "options.h"
#include "programhelp.h"
#include "textformat.h"
#include "reliability.h"
#include "runcontrol.h"
#include "runending.h"
#include "devicearrays.h"
#include "devicerun.h"
#include "outsidetext.h"
#include "sequence.h"
#include "timer.h"

int corespermultiprocessor(int major, int minor, bool simulated) {
    if (simulated) return 8;
    switch (major) {
    case 1: return 8;
    case 2: return minor == 0 ? 32 : 48;
    case 3: return 192;
    case 5: return 128;
    case 6: return minor == 0 ? 64 : 128;
    case 7: return 64;
    case 8: return minor == 0 ? 64 : 128;
    default: return 128;  // 9.x, 10.x, 12.x and later
    }
}

static std::string usagetext(const char* name) {
    return textf("Usage: %s [M minutes] [R passes] [S seconds] [T threads] [W words] [G device] [FC]\n"
             "\n"
             "%s %s Zorbin 1.31 on %s: the GPU MFLOPS benchmark. 33 rows:\n"
             "data in and out, data out only and calculate only for 2, 8 and 32\n"
             "operations per word over W, 10 W and 100 W words, then six tests that repeat\n"
             "inside the device; every word checked bit for bit and against the known\n"
             "answer. Options come in pairs, a word whose first letter counts (any case)\n"
             "and a number; up to four pairs are read.\n"
             "\n"
             "%s"
             "  FC         the reliability test on the shared-memory kernel\n"
             "\n"
             "Appends to CudaLog.txt in the current directory and waits for a key at the\n"
             "end. The default table takes about 3 seconds (single precision) or 6\n"
             "seconds (double) on a typical machine. A stop (Ctrl-C) lets the row or\n"
             "report in progress finish.\n"
             "\n%s",
             name, gpubuild::prefix, gpubuild::precision, gpudevicekind(), optionusage(gpuoptiontable(), gpuoptioncount).c_str(),
             exitstatuswords("an array or a host thread could not be had, or the clock failed",
                             "a row or a report found wrong words", "no device", true)
                 .c_str());
}

// The runtime the title line and the version name: the OpenCL builds' own,
// else CUDA's of the programs they follow.
static bool openclbuild() { return strcmp(gpuruntimename(), "OpenCL") == 0; }

// The title on both streams, the information block on the console (the log
// gets it at the end), and the notes on values typed beyond the int range
// (threads and words are named in their own limit messages).
static void writeheaders(const gpurunrecord& gpurun, const gpurequests& req) {
    char title[64];
    snprintf(title, sizeof title, "%s %s Zorbin 1.31", gpubuild::prefix, gpubuild::precision);
    const char* titleline = openclbuild() ? loglines::gputitleopencl : loglines::gputitle;
    printf("\n");
    printf(titleline, title, gpurun.date);
    printf("\n");
    for (int i = infohardware; i <= infovirtual; i++) printf("%s\n", gpurun.host.lines[i]);
    printf("\n\n");
    fprintf(gpurun.log.file, "%s\n\n", loglines::runstars);
    fprintf(gpurun.log.file, titleline, title, gpurun.date);
    char notes[400] = "";
    if (req.rangedminutes) noterange(notes, sizeof notes, 'M', req.rangedminutes, req.minutes, "minutes");
    if (req.rangedpasses) noterange(notes, sizeof notes, 'R', req.rangedpasses, req.passes, "passes");
    if (req.rangedseconds) noterange(notes, sizeof notes, 'S', req.rangedseconds, req.seconds, "seconds");
    if (req.rangedthreads && req.threads <= 512)
        noterange(notes, sizeof notes, 'T', req.rangedthreads, req.threads, "threads");
    if (req.rangedwords && req.words <= 0)
        noterange(notes, sizeof notes, 'W', req.rangedwords, req.relmode ? 10000000 : 100000, "words");
    const size_t at = strlen(notes);
    if (req.seed.kind == seedkind::unreadable && req.seedtyped)
        snprintf(notes + at, sizeof notes - at, loglines::seednote, printable(std::string(req.seedtyped).substr(0, 40)).c_str());
    else if (req.seed.varied() && !req.relmode)
        snprintf(notes + at, sizeof notes - at, "%s", loglines::seedtablenote);
    writeboth(gpurun.log.file, order::consolefirst, "%s", notes);
}

// The mode's passes and words, within 512 threads per block and 65535
// blocks for the largest array, each limit named where it cuts.
static void applylimits(gpustaterecord& gpustate, const gpurunrecord& gpurun, const gpurequests& req) {
    const order first = order::consolefirst;
    if (gpustate.threads > 512) {
        if (req.rangedthreads)
            writeboth(gpurun.log.file, first, loglines::gputhreadsreducedtyped,
                      typednumber(req.rangedthreads).c_str());
        else
            writeboth(gpurun.log.file, first, loglines::gputhreadsreduced, gpustate.threads);
        gpustate.threads = 512;
    }
    const int factor = gpustate.relmode ? 1 : 100;  // the largest array is W, or 100 W
    gpustate.passes = gpustate.relmode ? 2 : req.passes ? req.passes : 2500;
    gpustate.words = req.words ? req.words : gpustate.relmode ? 10000000 : 100000;
    const int64_t largest = int64_t(gpustate.words) * factor;
    if ((largest + gpustate.threads - 1) / gpustate.threads > 65535) {
        const int32_t reduced = int32_t(int64_t(gpustate.threads) * 65535 / factor);
        if (req.rangedwords)
            writeboth(gpurun.log.file, first, loglines::gpuwordsreducedtyped,
                      typednumber(req.rangedwords).c_str(), reduced);
        else
            writeboth(gpurun.log.file, first, loglines::gpuwordsreduced,
                      gpustate.words, reduced);
        gpustate.words = reduced;
    }
}

// The device lines of each device the run computes on; a run that chose its
// devices also names each one's UUID and PCI bus id, which the end's list
// names it by.
static void writedevicereport(const gpustaterecord& gpustate, gpurunrecord& gpurun, const std::vector<int>& devices,
                              bool identities, std::vector<std::string>* busids) {
    const order first = order::consolefirst;
    writeboth(gpurun.log.file, first, loglines::gpudevicesfound, gpuruntimename());
    for (int index : devices) {
        gpudevice* device = gpuopen(index);
        gpuproperties p;
        const int queryerror = gpudeviceproperties(device, &p);
        if (queryerror) {
            writeboth(gpurun.log.file, first, loglines::gpudevicefailed, index, gpuerrortext(device, queryerror));
            busids->push_back("");
            continue;
        }
        writeboth(gpurun.log.file, first, loglines::gpudevice, index, p.name, p.multiprocessors,
                  p.cores ? p.cores : p.multiprocessors * corespermultiprocessor(p.major, p.minor, p.simulated));
        writeboth(gpurun.log.file, first, loglines::gpuglobalmemory, gpumegabytes(p.totalglobalmem), p.sharedmemperblock,
                  p.maxthreadsperblock);
        if (identities)
            writeboth(gpurun.log.file, first, loglines::gpudeviceidentity, index, p.uuid[0] ? p.uuid : "not given",
                      p.pcibus[0] ? p.pcibus : "not given");
        busids->push_back(p.pcibus);
    }
    writeboth(gpurun.log.file, first, loglines::gpuusing, gpustate.threads);
    flushrunlog(&gpurun.log);
}

int vendrelmain(int argc, char** argv) {
    // The run's own arithmetic, its rates and the printing of its words
    // round to nearest, whatever the program was started with.
    enterkernelarithmetic();
    char version[200];
    snprintf(version, sizeof version, "%s %s %s Zorbin 1.31 on %s, built by %s for %s",
             openclbuild() ? "OpenCL" : "CUDA 3.1", gpubuild::prefix, gpubuild::precision, gpudevicekind(),
             BUILDCOMPILER, BUILDTARGET);
    if (answerhelp(argc, argv, usagetext(programname(argc > 0 ? argv[0] : nullptr, "vendrel")).c_str(), version)) return 0;
    gpustaterecord gpustate = freshgpustate();
    gpurunrecord gpurun = {};
    const gpurequests req = readgpuoptions(argc, argv);
    gpustate.relmode = req.relmode;
    gpustate.minutes = req.minutes;
    gpustate.seconds = req.seconds;
    gpustate.threads = req.threads;
    gpustate.reltest = req.reltest;
    // A replay's value names its seed: the GPU's words of every report replay from it.
    gpustate.varied = req.relmode && req.seed.varied();
    gpustate.newseed = req.seed.kind == seedkind::fresh || req.seed.kind == seedkind::unreadable;
    gpustate.seed = req.seed.kind == seedkind::fresh || req.seed.kind == seedkind::unreadable ? freshseed() : req.seed.seed;

    if (!openrunlog("CudaLog.txt", &gpurun.log)) return cannotopenlog(gpurun.log, true);
    gpurun.out.log = &gpurun.log;
    // The run starts when the log is its own, after any wait for another run.
    datetext(gpurun.date);
    catchstops(gpustate.relmode ? "report" : "row");
    gpurun.host = hostinfo(infoform::featurescode);
    writeheaders(gpurun, req);
    gpurun.devicecount = gpudevicecount();
    if (gpurun.devicecount == 0) {
        if (gpunodevicereason()) printf("  %s\n", gpunodevicereason());
        printf(loglines::gpunodevices, gpuruntimename());
        return endofrun(gpustate, gpurun);
    }
    applylimits(gpustate, gpurun, req);
    // The devices the run computes on: the first, without G; else the one G
    // names, or all of them.
    std::vector<int> devices;
    if (req.choosedevices && (req.devicebad || req.device >= gpurun.devicecount)) {
        if (req.devicebad)
            writeboth(gpurun.log.file, order::consolefirst, loglines::gpudevicenamed, printable(req.devicetext).c_str());
        else
            writeboth(gpurun.log.file, order::consolefirst, loglines::gpudevicenotfound, req.device, gpurun.devicecount);
        gpurun.nonechosen = true;
        return endofrun(gpustate, gpurun);
    }
    if (req.choosedevices && req.device < 0)
        for (int i = 0; i < gpurun.devicecount; i++) devices.push_back(i);
    else
        devices.push_back(req.choosedevices ? req.device : 0);
    std::vector<std::string> busids;
    writedevicereport(gpustate, gpurun, devices, req.choosedevices, &busids);
    if (req.choosedevices) return runeverydevice(gpustate, gpurun, devices, busids);
    gpustate.device = gpuopen(devices[0]);
    gpustate.deviceindex = devices[0];
    try {
        preloaddevice(gpustate, gpurun);
        if (gpustate.relmode)
            reliabilitymode(gpustate, gpurun);
        else
            standardsequence(gpustate, gpurun);
    } catch (const runfailure& failure) {
        releasearrays(gpustate);  // the arrays of the size in progress
        return endonfailure(failure, gpurun, gpustate.device);
    }
    return endofrun(gpustate, gpurun);
}
