#include "machinelines.h"

#include "bothstreams.h"
#include "clockprobe.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "loglines.h"
#include "machinestate.h"
#include "runcontrol.h"

void startmachinelines(gpurunrecord& gpurun) {
    startmachinetrack(&gpurun.track);
    gpurun.track.workonprocessors = false;  // the reports' MFLOPS are the device's
    gpurun.saiddeviceproblem = false;
    gpurun.devicepowers.clear();
}

// The device's line; a reason the figures cannot be read is said once.
// Returns the device's power since the last line, -1 where not known.
static double writedevice(gpudevice* device, gpurunrecord& gpurun, const char* when) {
    char text[600];
    double watts = -1;
    const gpusensors s = gpusensortext(device, text, sizeof text, &watts);
    if (s == nosensors || (s == sensorproblem && gpurun.saiddeviceproblem)) return watts;
    if (s == sensorproblem) gpurun.saiddeviceproblem = true;
    outboth(gpurun.out, order::consolefirst, loglines::gpudevicestate, when, text);
    return watts;
}

static machinereading hostreading(gpurunrecord& gpurun) {
    // The device's work is not the host's threads' time: no processor-time share.
    machinereading r = readmachine(&gpurun.track, threadclockmhz(clockwindows), 1, 0);
    r.clockonhost = true;
    return r;
}

void writereportmachine(gpudevice* device, gpurunrecord& gpurun, int report, double mflops) {
    char line[1500];
    reportstateline(&gpurun.track, hostreading(gpurun), report, mflops, line, sizeof line);
    outboth(gpurun.out, order::consolefirst, "%s", line);
    char when[40];
    snprintf(when, sizeof when, "after report %d", report);
    const double watts = writedevice(device, gpurun, when);
    if (watts >= 0) gpurun.devicepowers.push_back({report, watts, mflops});
    outflush(gpurun.out);
}

void writetablemachine(gpudevice* device, gpurunrecord& gpurun) {
    char line[1500];
    tablestateline(&gpurun.track, hostreading(gpurun), line, sizeof line);
    outboth(gpurun.out, order::consolefirst, "%s", line);
    writedevice(device, gpurun, "after the table");
    outboth(gpurun.out, order::logfirst, "\n");
    outflush(gpurun.out);
}

void writemachineend(gpurunrecord& gpurun) {
    char text[1600];
    machinesummary(gpurun.track, text, sizeof text);
    if (text[0]) outboth(gpurun.out, order::consolefirst, "%s", text);
    const std::string device = powersummaryline(gpurun.devicepowers, loglines::summarydevicepower, true);
    if (!device.empty()) outboth(gpurun.out, order::consolefirst, "%s", device.c_str());
}
