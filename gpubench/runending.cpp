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

void deviceerror(const char* message) { throw runfailure{runfailure::device, message}; }

void resourcefailure(const char* message) { throw runfailure{runfailure::resource, message}; }

int endonfailure(const runfailure& failure, gpurunrecord& gpurun) {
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
    gpurelease();
    return status;
}

void clockfault(double secs) {
    char message[160];
    clockfaultmessage(message, sizeof message, secs);
    resourcefailure(message);
}

void writechecks(const gpurunrecord& gpurun) { reportchecks(gpurun.checks, gpurun.log.file, stdout, checkform::gpu, testnames); }

int endofrun(const gpustaterecord& gpustate, gpurunrecord& gpurun) {
    useloginfoheadings(&gpurun.host);
    for (int i = infohardware; i <= infovirtual; i++) fprintf(gpurun.log.file, "%s\n", gpurun.host.lines[i]);
    fprintf(gpurun.log.file, "\n");
    if (gpurun.devicecount == 0) {
        if (gpunodevicereason()) fprintf(gpurun.log.file, "  %s\n", gpunodevicereason());
        fprintf(gpurun.log.file, loglines::gpunodevices, gpuruntimename());
    } else if (gpurun.memoryerror) {
        writeboth(gpurun.log.file, order::logfirst, loglines::gpumemoryunknown, gpuerrortext(gpurun.memoryerror));
    } else {
        const int total = gpumegabytes(gpustate.totalmem);
        writeboth(gpurun.log.file, order::logfirst, loglines::gpumemory, total,
                       total - gpumegabytes(gpustate.maxfree), total - gpumegabytes(gpustate.minfree));
    }
    writechecks(gpurun);
    if (gpustate.relmode) writemachineend(gpurun);
    writestopline(gpurun.log);
    const int status = finishrun(&gpurun.log, gpurun.devicecount == 0 ? statusunavailable : gpurun.failed ? 2 : 0,
                                 " Press any key\n", endwait::anykey);
    gpurelease();
    return status;
}
