// The simulated device's fault in the test builds.
#pragma once

#include "simdevice.h"

extern simfault injectedsimfault;

// "unchanged", "corrupt", "repeatfewer", "syncfails", "queriesfail", or the
// devices and the multiprocessor fault ("devices:4", "multiprocessor:4:2:1",
// which set the devices' settings); none for anything else.
simfault simfaultnamed(const char* name);
