#include "machinelines.h"

#include "bothstreams.h"
#include "clockprobe.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "machinestate.h"
#include "runcontrol.h"

static machinetrack track;
static bool saiddeviceproblem = false;

void startmachinelines() {
    startmachinetrack(&track);
    saiddeviceproblem = false;
}

// The device's line; a reason the figures cannot be read is said once.
static void writedevice(const char* when) {
    char text[600];
    const gpusensors s = gpusensortext(text, sizeof text);
    if (s == nosensors || (s == sensorproblem && saiddeviceproblem)) return;
    if (s == sensorproblem) saiddeviceproblem = true;
    writeboth(gpurun.log.file, order::consolefirst, "  Device state %s: %s\n", when, text);
}

static machinereading hostreading() { return readmachine(&track, threadclockmhz(clockwindows), 1); }

void writereportmachine(int report) {
    writereportstate(gpurun.log.file, &track, hostreading(), report);
    char when[40];
    snprintf(when, sizeof when, "after report %d", report);
    writedevice(when);
    flushrunlog(&gpurun.log);
}

void writetablemachine() {
    writetablestate(gpurun.log.file, &track, hostreading());
    writedevice("after the table");
    writeboth(gpurun.log.file, order::logfirst, "\n");
    flushrunlog(&gpurun.log);
}

void writemachineend() { writemachinesummary(gpurun.log.file, track); }
