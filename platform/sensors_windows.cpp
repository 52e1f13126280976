#include "sensors.h"

// Windows exposes processor temperatures only through vendors' drivers, and
// counts no time taken by a hypervisor.
std::vector<temperaturereading> readtemperatures() { return {}; }

bool readprocessortimes(processortimes*) { return false; }

// Windows reports memory errors and machine checks as WHEA events, not counts.
void readmachinechecks(machinechecks* m) { *m = {}; }
