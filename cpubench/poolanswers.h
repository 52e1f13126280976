// The known answers of a report's pool of start values (variedstart.h):
// the pool computed with the row's passes by the build's own kernel twice,
// each part of it on two processors of different cores, the parts at once
// on the report's processors, outside the timed run; and compared bit for
// bit, so that no word's answer comes from the processor under test alone.
// A difference is settled by a third computation on a third processor.
#pragma once

#include <vector>

#include "processors.h"
#include "tarnelbuild.h"

// The two processors a report of one worker computes its answers on: the
// first allowed, and the first after it on another core (another package or
// core number); where the system shows no cores, or all are one core, the
// next processor; second is -1 where there is one processor.
struct answerprocessors {
    int first = -1, second = -1;
};
answerprocessors answerpair(const std::vector<int>& allowed, const std::vector<processorplace>& places);

// Where the pool's parts are computed: part c (of on.size(), in order) on
// on[c] and again on on[(c + shift) % on.size()], the smallest shift that
// puts every part's two computations on different cores where the system
// shows cores (othercores), else 1; shift 0 where there is one processor.
struct answerplan {
    std::vector<int> on;
    int shift = 0;
    bool othercores = false;
};
// processors: the report's workers' processors, or answerpair's two where
// it has one worker; places: the place of each.
answerplan planpoolanswers(const std::vector<int>& processors, const std::vector<processorplace>& places);

// What the computations found. Start values whose two answers differed
// were computed a third time on a processor of neither; the answer two of
// the three gave stands, and the processor the third did not side with
// computed wrong; without a third, or where all three differ, the value has
// no answer and its words are not checked.
struct poolanswer {
    int differing = 0;
    int firstdiffering = -1;
    int first = -1, second = -1;  // the processors of the first that differed
    int third = -1;               // the processor that settled them, -1 for none
    int wrong = -1;               // the processor the first was settled against, -1 where not settled
    int unsettled = 0;
    bool pinned = true;  // every computation ran on its processor
};
// answers receives the answers; other the second computation's, equal to
// answers wherever a value has its answer. The calling thread may run on
// allowed again afterwards.
poolanswer poolanswers(const tarnel::word* pool, int size, int passes, int testnum, const answerplan& plan, tarnel::word* answers,
                       tarnel::word* other, const std::vector<int>& allowed, const std::vector<processorplace>& places);
