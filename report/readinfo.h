// The information block every log carries: the processor, its clock and
// count, the system, the memory.
#pragma once

#include <string>
#include <string_view>

#include "logmodel.h"

struct inforeading {
    bool afterarchitecture = false;  // the system's line comes next
};

// True where s is a line of the block, its figures into m; problem names a
// damaged figure. The virtual space, the block's last line, sets *last.
bool readinfoline(std::string_view s, inforeading* at, machinerecord* m, bool* last, std::string* problem);
