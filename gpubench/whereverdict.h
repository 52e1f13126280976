// Where a device's wrong words were computed, and what that says: each
// report's wrong words by multiprocessor (by work-group where the device
// records none), and the verdict of the run: one multiprocessor computes
// wrong (the wrong words follow it from word to word), several each
// computed every wrong word (which of them is not known), or the wrong
// words stay at the same words whatever computed them (memory).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gpustate.h"

// "multiprocessor", or "work-group" where the device records no multiprocessor.
const char* whereword();

// A word counts for every multiprocessor its block ran on in the report's
// launches; one that ran on a faulty multiprocessor once may be computed
// wrong from then on, wherever it runs next.
//
// "multiprocessor 17 (12 words), multiprocessor 3 (1 word)", at most six
// places, then "and 4 more".
std::string wherelist(const std::vector<std::pair<int, long long>>& places, const char* word);

// The verdict line of the device's wrong words, or "" where none were found.
std::string whereverdict(const std::vector<wherefinding>& where, int reports);
// The end list's words for a failed device: "12 wrong words on multiprocessor 17".
std::string whereshort(const std::vector<wherefinding>& where, long long wrongwords);
