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
    gpurun.saiddeviceproblem = false;
}

// The device's line; a reason the figures cannot be read is said once.
static void writedevice(gpurunrecord& gpurun, const char* when) {
    char text[600];
    const gpusensors s = gpusensortext(text, sizeof text);
    if (s == nosensors || (s == sensorproblem && gpurun.saiddeviceproblem)) return;
    if (s == sensorproblem) gpurun.saiddeviceproblem = true;
    writeboth(gpurun.log.file, order::consolefirst, loglines::gpudevicestate, when, text);
}

static machinereading hostreading(gpurunrecord& gpurun) {
    // The device's work is not the host's threads' time: no processor-time share.
    machinereading r = readmachine(&gpurun.track, threadclockmhz(clockwindows), 1, 0);
    r.clockonhost = true;
    return r;
}

void writereportmachine(gpurunrecord& gpurun, int report, double mflops) {
    writereportstate(gpurun.log.file, &gpurun.track, hostreading(gpurun), report, mflops);
    char when[40];
    snprintf(when, sizeof when, "after report %d", report);
    writedevice(gpurun, when);
    flushrunlog(&gpurun.log);
}

void writetablemachine(gpurunrecord& gpurun) {
    writetablestate(gpurun.log.file, &gpurun.track, hostreading(gpurun));
    writedevice(gpurun, "after the table");
    writeboth(gpurun.log.file, order::logfirst, "\n");
    flushrunlog(&gpurun.log);
}

void writemachineend(const gpurunrecord& gpurun) { writemachinesummary(gpurun.log.file, gpurun.track); }
