// The known answers of a report's pool of start values (variedstart.h):
// the pool computed with the row's passes by the build's own kernel on two
// processors of different cores, one after the other on the calling thread,
// and compared bit for bit, so that no word's answer comes from the
// processor under test alone.
#pragma once

#include <vector>

#include "processors.h"
#include "tarnelbuild.h"

// The two processors the answers are computed on: the first allowed, and
// the first after it on another core (another package or core number);
// where the system shows no cores, or all are one core, the next processor;
// second is -1 where there is one processor.
struct answerprocessors {
    int first = -1, second = -1;
};
answerprocessors answerpair(const std::vector<int>& allowed, const std::vector<processorplace>& places);

// What the two computations found: how many answers differ and the first
// that does (-1 for none; a difference is a finding of its own, not a
// worker's fault), and whether each ran on its processor.
struct poolanswer {
    int differing = 0;
    int firstdiffering = -1;
    bool pinned = false;
};
// answers: the pool's words after passes of test on on.first; other: the
// same on on.second. The thread may run on allowed again afterwards.
poolanswer poolanswers(const tarnel::word* pool, int size, int passes, int testnum, answerprocessors on, tarnel::word* answers,
                       tarnel::word* other, const std::vector<int>& allowed);
