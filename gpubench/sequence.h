// The standard test sequence: every test at every size, each row checked
// and written, then the extra tests.
#pragma once

#include "gpustate.h"

void standardsequence(gpustaterecord& gpustate, gpurunrecord& gpurun);
