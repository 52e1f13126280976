// The simulated device's fault in the test builds.
#pragma once

#include "simdevice.h"

extern simfault injectedsimfault;

// "unchanged", "corrupt", "repeatfewer", "syncfails", "queriesfail"; none for anything else.
simfault simfaultnamed(const char* name);
