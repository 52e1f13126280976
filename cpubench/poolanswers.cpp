#include "poolanswers.h"

#include <cstring>

#include "workers.h"

answerprocessors answerpair(const std::vector<int>& allowed, const std::vector<processorplace>& places) {
    answerprocessors on;
    if (allowed.empty()) return on;
    on.first = allowed[0];
    if (allowed.size() < 2) return on;
    on.second = allowed[1];
    const processorplace& a = places[0];
    if (a.core < 0) return on;
    for (size_t i = 1; i < allowed.size(); i++)
        if (places[i].core >= 0 && (places[i].core != a.core || places[i].package != a.package)) {
            on.second = allowed[i];
            break;
        }
    return on;
}

// The pool's words after the passes, computed on processor (or wherever the
// thread runs where it cannot be bound); whether it was bound.
static bool computepool(const tarnel::word* pool, int size, int passes, int testnum, int processor, tarnel::word* out) {
    const bool pinned = processor >= 0 && pinthread(processor);
    std::memcpy(out, pool, sizeof(tarnel::word) * size_t(size));
    computeslice(out, 0, size, passes, testnum);
    return pinned;
}

poolanswer poolanswers(const tarnel::word* pool, int size, int passes, int testnum, answerprocessors on, tarnel::word* answers,
                       tarnel::word* other, const std::vector<int>& allowed) {
    poolanswer r;
    const bool first = computepool(pool, size, passes, testnum, on.first, answers);
    const bool second = computepool(pool, size, passes, testnum, on.second >= 0 ? on.second : on.first, other);
    r.pinned = first && second;
    if (!allowed.empty()) unpinthread(allowed);
    for (int j = 0; j < size; j++)
        if (std::memcmp(&answers[j], &other[j], sizeof answers[j]) != 0) {
            if (r.firstdiffering < 0) r.firstdiffering = j;
            r.differing++;
        }
    return r;
}
