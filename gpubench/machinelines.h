// The machine's state in the GPU benchmark's log: after each reliability
// report and after the table, the host's clock (its thread under load),
// temperature and steal, and the device's own state where the build reads
// it; at the end of a reliability run, the summary of the host's readings.
// The readings are kept in the run's record.
#pragma once

#include "gpustate.h"

// Starts the run's track: the steal of the first reading and the reports'
// minutes count from here.
void startmachinelines(gpurunrecord& gpurun);
void writereportmachine(gpudevice* device, gpurunrecord& gpurun, int report, double mflops);
void writetablemachine(gpudevice* device, gpurunrecord& gpurun);
void writemachineend(gpurunrecord& gpurun);
