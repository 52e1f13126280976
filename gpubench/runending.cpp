#include "runending.h"

#include <cstdio>
#include <cstdlib>

#include "bothstreams.h"
#include "console.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "hostinfo.h"
#include "loglines.h"
#include "machinelines.h"
#include "runcontrol.h"
#include "whereverdict.h"

void deviceerror(const char* message) { throw runfailure{runfailure::device, message}; }

void resourcefailure(const char* message) { throw runfailure{runfailure::resource, message}; }

int endonfailure(const runfailure& failure, gpurunrecord& gpurun, gpudevice* device) {
    const char* message = failure.message.c_str();
    int status;
    if (failure.kind == runfailure::device) {
        // On standard error and in the log, status -1, no wait.
        fputs(message, stderr);
        if (gpurun.log.file) {
            fprintf(gpurun.log.file, "\n%s", message);
            writechecks(gpurun);
            writeerrorend(gpurun.log.file, 255);
            closerunlog(&gpurun.log);
        }
        releasestops();
        status = -1;
    } else {
        fputs(message, stdout);
        if (gpurun.log.file) {
            fputs(message, gpurun.log.file);
            writechecks(gpurun);
        }
        writeerrorend(gpurun.log.file, runstatus(gpurun.log, 1));
        if (gpurun.log.file) closerunlog(&gpurun.log);
        releasestops();
        printf(" Press any key\n");
        waitkey();
        status = runstatus(gpurun.log, 1);
    }
    if (device) gpurelease(device);
    return status;
}

void clockfault(double secs) {
    char message[160];
    clockfaultmessage(message, sizeof message, secs);
    resourcefailure(message);
}

void writechecks(gpurunrecord& gpurun) {
    std::string log, console;
    reportcheckstext(gpurun.checks, &log, &console, checkform::gpu, testnames);
    if (!log.empty()) outlog(gpurun.out, "%s", log.c_str());
    if (!console.empty()) outconsole(gpurun.out, "%s", console.c_str());
}

void writedeviceend(const gpustaterecord& gpustate, gpurunrecord& gpurun) {
    if (gpurun.memoryerror) {
        outboth(gpurun.out, order::logfirst, loglines::gpumemoryunknown, gpuerrortext(gpustate.device, gpurun.memoryerror));
    } else {
        const int total = gpumegabytes(gpustate.totalmem);
        outboth(gpurun.out, order::logfirst, loglines::gpumemory, total, total - gpumegabytes(gpustate.maxfree),
                total - gpumegabytes(gpustate.minfree));
    }
    writechecks(gpurun);
    const std::string verdict = whereverdict(gpurun.where, int(gpurun.rates.size()));
    if (!verdict.empty()) outboth(gpurun.out, order::logfirst, "%s\n", verdict.c_str());
    if (gpustate.relmode) writemachineend(gpurun);
    std::string log, console;
    failedchecktext(gpurun.checks, gpustate.relmode ? "report" : "row", gpurun.log.name, runstatus(gpurun.log, 2), &log, &console);
    if (!log.empty()) {
        outlog(gpurun.out, "%s", log.c_str());
        outconsole(gpurun.out, "%s", console.c_str());
    }
    outflush(gpurun.out);
}

void writeinformation(gpurunrecord& gpurun) {
    useloginfoheadings(&gpurun.host);
    for (int i = infohardware; i <= infovirtual; i++) fprintf(gpurun.log.file, "%s\n", gpurun.host.lines[i]);
    fprintf(gpurun.log.file, "\n");
}

int endofrun(const gpustaterecord& gpustate, gpurunrecord& gpurun) {
    writeinformation(gpurun);
    if (gpurun.devicecount == 0) {
        if (gpunodevicereason()) fprintf(gpurun.log.file, "  %s\n", gpunodevicereason());
        fprintf(gpurun.log.file, loglines::gpunodevices, gpuruntimename());
        writechecks(gpurun);
    } else if (!gpurun.nonechosen) {
        writedeviceend(gpustate, gpurun);
    }
    writestopline(gpurun.log);
    const bool ran = gpurun.devicecount > 0 && !gpurun.nonechosen;
    const int status = finishrun(&gpurun.log, !ran ? statusunavailable : gpurun.failed ? 2 : 0,
                                 " Press any key\n", endwait::anykey);
    if (gpustate.device) gpurelease(gpustate.device);
    return status;
}
