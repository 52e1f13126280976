// The machine's state line (runkit/stateline.h) read into a row's figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logmodel.h"

struct stateread {
    std::string problem;                   // empty where the line was read
    std::vector<std::string_view> newer;   // items of a newer build's, each as written
};

// The items after the line's colon, into state.
stateread readstatefigures(std::string_view items, rowrecord* state);

// The state's figures given to a row (a table's row, or its report's).
void takestate(rowrecord* row, const rowrecord& state);
