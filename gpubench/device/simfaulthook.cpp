#include "simdevice.h"

// The programs' simulated device has no fault.
simfault simdevicefault() { return simfault::none; }
