/*
 * Runs the benchmark on one device or on several at once. runeverydevice opens the devices on the
 * calling thread, gives each a copy of the state and of the run's record, and starts rundevice on
 * a thread for it. That thread preloads the kernels, goes through the table or the reliability
 * test, and keeps its rates, wrong words and any failure in its own record. After the joins the
 * calling thread reads the records, writes an outcome per device with its MFLOPS against the
 * median, and forms the exit status.
 */
#include "devicerun.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "devicearrays.h"
#include "dispatcher.h"
#include "fpenvironment.h"
#include "gpudevice.h"
#include "loglines.h"
#include "outsidetext.h"
#include "reliability.h"
#include "runending.h"
#include "sequence.h"
#include "textformat.h"
#include "timer.h"
#include "whereverdict.h"

void preloaddevice(const gpustaterecord& gpustate, gpurunrecord& gpurun) {
    const char* notice = gpupreloadnotice();
    interval loading;
    if (notice) {
        outconsole(gpurun.out, "  %s ...", notice);
        outshow(gpurun.out);
        timerbegin(&loading);
    }
    const int loaderror = gpupreload(gpustate.device);
    if (notice) {
        timerend(&loading);
        outconsole(gpurun.out, " %.1f seconds\n", loading.secs);
    }
    // A host thread that cannot be had is a missing resource, not a device error. It is sorted out
    // before cudasafecall, which would report it as a device error and so turn status 1 into -1.
    if (loaderror == gpuerrorhostthread) {
        char message[240];
        snprintf(message, sizeof message, " ERROR - %s - no result\n", gpuerrortext(gpustate.device, loaderror));
        resourcefailure(message);
    }
    cudasafecall(gpustate.device, loaderror, __FILE_NAME__, __LINE__);
}

namespace {

// One device's run on its own thread: a failure ends this device alone, its
// message among its lines.
void rundevice(gpustaterecord gpustate, gpurunrecord* gpurun) {
    enterkernelarithmetic();
    try {
        preloaddevice(gpustate, *gpurun);
        if (gpustate.relmode)
            reliabilitymode(gpustate, *gpurun);
        else
            standardsequence(gpustate, *gpurun);
        writedeviceend(gpustate, *gpurun);
    } catch (const runfailure& failure) {
        // gpustate is this function's own copy and both modes work on it by reference, so arrays
        // set up before the failure can still be reached here and released.
        releasearrays(gpustate);
        gpurun->ended = failure.message;
        // runeverydevice goes by the sign: below 0 is a device error, above 0 a resource that
        // could not be had.
        gpurun->endedstatus = failure.kind == runfailure::device ? -1 : 1;
        outboth(gpurun->out, order::logfirst, "%s", failure.message.c_str());
        // A device error goes to standard error too, as a one-device run's does.
        if (failure.kind == runfailure::device) {
            char tag[24];
            snprintf(tag, sizeof tag, loglines::gpudevicetag, gpustate.deviceindex);
            fprintf(stderr, "%s%s", tag, failure.message.c_str());
        }
        // The failure skipped writedeviceend, so what the checks found up to that point is written
        // here.
        writechecks(*gpurun);
        const std::string verdict = whereverdict(gpurun->where, int(gpurun->rates.size()));
        if (!verdict.empty()) outboth(gpurun->out, order::logfirst, "%s\n", verdict.c_str());
        outflush(gpurun->out);
    }
    // Reached after a normal end and after a caught failure alike. The device goes last, once its
    // arrays are released.
    gpurelease(gpustate.device);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 400, 100, 300, 200 sorts to 100, 200, 300, 400 and gives 250. No values give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A device's MFLOPS for the comparison: its best row in the table, its
// median report in the reliability test.
double devicemflops(const gpurunrecord& r, bool relmode) {
    // 0 stands for a device that measured nothing; runeverydevice leaves such a device out of the
    // median and writes no figures for it.
    if (r.rates.empty()) return 0;
    return relmode ? median(r.rates) : *std::max_element(r.rates.begin(), r.rates.end());
}

// The failure's first line, without its line ends and blanks around it.
std::string firstline(const std::string& message) {
    // For "\n ERROR - x \nmore", from is 2 and to is the second line end; the cut "ERROR - x "
    // then loses its last blank. A message of nothing but blanks and line ends gives "no message".
    size_t from = message.find_first_not_of(" \n");
    if (from == std::string::npos) return "no message";
    size_t to = message.find('\n', from);
    std::string line = message.substr(from, to == std::string::npos ? std::string::npos : to - from);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return printable(line);
}

// The order of the tests is the order of weight. Wrong words come before a failure that ended the
// device later, which is then added to the text. A stop matters just to a device that has rates
// and no wrong word; one stopped before its first rate reads "nothing measured".
std::string outcome(const gpurunrecord& r) {
    if (r.failed) {
        const std::string where = whereshort(r.where, r.wrongwords);
        std::string text = "FAILED, " + (where.empty() ? textf("%lld wrong word%s", r.wrongwords, r.wrongwords == 1 ? "" : "s") : where);
        if (!r.ended.empty()) text += ", then ended: " + firstline(r.ended);
        return text;
    }
    if (!r.ended.empty()) return "ERROR, " + firstline(r.ended);
    if (r.rates.empty()) return "nothing measured";
    if (stoprequested()) return "stopped before its end, no wrong word so far";
    return "passed";
}

}  // namespace

int runeverydevice(const gpustaterecord& gpustate, gpurunrecord& gpurun, const std::vector<int>& devices,
                   const std::vector<std::string>& busids) {
    std::mutex streams;
    // Sized once, before the first thread starts: the threads hold pointers to these elements, so
    // the vector must not grow afterwards.
    std::vector<gpurunrecord> runs(devices.size(), gpurun);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < devices.size(); i++) {
        // The copied record's own log is not the one written to; the outlets of all devices point
        // to the caller's log and share one lock.
        runs[i].out = {&gpurun.log, devices[i], &streams, "", ""};
        gpustaterecord state = gpustate;
        state.device = gpuopen(devices[i]);
        state.deviceindex = devices[i];
        try {
            // state is copied into the thread, so it may go out of scope here. If the thread
            // cannot be created, the failure is recorded as this device's end with status 1, and
            // the other devices run on.
            threads.emplace_back(rundevice, state, &runs[i]);
        } catch (const std::system_error& e) {
            runs[i].ended = textf(" ERROR - cannot create the host thread of device %d: %s - no result\n", devices[i], e.what());
            runs[i].endedstatus = 1;
        }
    }
    // The records, and the mutex the outlets point to, are in use until the last thread has ended.
    // From here on this thread alone writes, so the lines below go straight to the streams.
    for (std::thread& t : threads) t.join();

    writeinformation(gpurun);
    std::vector<double> rates;
    for (const gpurunrecord& r : runs)
        if (devicemflops(r, gpustate.relmode) > 0) rates.push_back(devicemflops(r, gpustate.relmode));
    const double nodemedian = median(rates);
    writeboth(gpurun.log.file, order::logfirst, "%s", loglines::gpudevicesheading);
    bool failed = false, deviceerror = false, resource = false;
    for (size_t i = 0; i < runs.size(); i++) {
        const gpurunrecord& r = runs[i];
        std::string text = outcome(r);
        const double mflops = devicemflops(r, gpustate.relmode);
        // With rates of 90, 100 and 120 the median is 100, and the devices show 90, 100 and 120 as
        // their share of it.
        if (mflops > 0 && nodemedian > 0)
            text += textf(loglines::gpudevicefigures, mflops, gpustate.relmode ? "median report" : "best row",
                          100 * mflops / nodemedian);
        const std::string identity = busids[i].empty() ? "no PCI bus id" : "PCI " + busids[i];
        writeboth(gpurun.log.file, order::logfirst, loglines::gpudeviceoutcome, devices[i], identity.c_str(), text.c_str());
        failed = failed || r.failed;
        deviceerror = deviceerror || (!r.ended.empty() && r.endedstatus < 0);
        resource = resource || (!r.ended.empty() && r.endedstatus > 0);
    }
    writeboth(gpurun.log.file, order::logfirst, "\n");
    writestopline(gpurun.log);
    // Wrong words outrank a device error, and that outranks a missing resource: if one device
    // found wrong words and another ended with an error, the status is 2.
    const int status = failed ? 2 : deviceerror ? -1 : resource ? 1 : 0;
    return finishrun(&gpurun.log, status, " Press any key\n", endwait::anykey);
}
