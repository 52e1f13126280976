#include "poolanswers.h"

#include <cstring>

#include "fpenvironment.h"
#include "platform.h"
#include "workers.h"

static bool samecore(const processorplace& a, const processorplace& b) {
    return a.core >= 0 && b.core >= 0 && a.core == b.core && a.package == b.package;
}

answerprocessors answerpair(const std::vector<int>& allowed, const std::vector<processorplace>& places) {
    answerprocessors on;
    if (allowed.empty()) return on;
    on.first = allowed[0];
    if (allowed.size() < 2) return on;
    on.second = allowed[1];
    const processorplace& a = places[0];
    if (a.core < 0) return on;
    for (size_t i = 1; i < allowed.size(); i++)
        if (places[i].core >= 0 && !samecore(places[i], a)) {
            on.second = allowed[i];
            break;
        }
    return on;
}

answerplan planpoolanswers(const std::vector<int>& processors, const std::vector<processorplace>& places) {
    answerplan plan;
    plan.on = processors;
    const size_t n = processors.size();
    if (n < 2) return plan;
    plan.shift = 1;
    for (size_t shift = 1; shift < n; shift++) {
        bool apart = true;
        for (size_t c = 0; c < n && apart; c++) {
            const size_t d = (c + shift) % n;
            apart = processors[c] != processors[d] && places[c].core >= 0 && places[d].core >= 0 && !samecore(places[c], places[d]);
        }
        if (apart) {
            plan.shift = int(shift);
            plan.othercores = true;
            break;
        }
    }
    return plan;
}

namespace {

struct poolwork {
    const tarnel::word* pool;
    int size, passes, testnum;
    const answerplan* plan;
    tarnel::word *answers, *other;
    bool pinned[tarnel::maxthreads];
};

// Part c of the pool: its first word and count.
void partof(const poolwork& w, int c, int* first, int* count) {
    const int n = int(w.plan->on.size());
    *first = int(int64_t(w.size) * c / n);
    *count = int(int64_t(w.size) * (c + 1) / n) - *first;
}

// Each part is computed in a buffer of its own, on cache lines no other
// thread writes: parts side by side in one array shared the lines at their
// edges, which every pass wrote from two processors (twice the time).
void computepart(const poolwork& w, int c, tarnel::word* out) {
    int first, count;
    partof(w, c, &first, &count);
    const size_t bytes = (sizeof(tarnel::word) * size_t(count) + 63) / 64 * 64;
    auto* own = static_cast<tarnel::word*>(alignedalloc(64, bytes > 0 ? bytes : 64));
    tarnel::word* at = own ? own : out + first;  // where no buffer can be had, in place
    std::memcpy(at, w.pool + first, sizeof(tarnel::word) * size_t(count));
    computeslice(at, 0, count, w.passes, w.testnum);
    if (own) {
        std::memcpy(out + first, own, sizeof(tarnel::word) * size_t(count));
        alignedfree(own);
    }
}

// Worker t, on the plan's processor t: its own part's first computation
// and the second of the part whose second processor it is.
void answerworker(void* context, int32_t t) {
    poolwork* w = static_cast<poolwork*>(context);
    const int n = int(w->plan->on.size());
    const fpenvironment saved = enterkernelthreadarithmetic();
    w->pinned[t] = pinthread(w->plan->on[size_t(t)]);
    computepart(*w, t, w->answers);
    computepart(*w, ((t - w->plan->shift) % n + n) % n, w->other);
    leavekernelarithmetic(saved);
}

// The processor of the second computation of pool word j.
int secondof(const poolwork& w, int j, int* firstprocessor) {
    const int n = int(w.plan->on.size());
    int k = 0, first, count;  // the part that holds j
    partof(w, k, &first, &count);
    while (k < n - 1 && j >= first + count) partof(w, ++k, &first, &count);
    *firstprocessor = w.plan->on[size_t(k)];
    return w.plan->on[size_t((k + w.plan->shift) % n)];
}

}  // namespace

poolanswer poolanswers(const tarnel::word* pool, int size, int passes, int testnum, const answerplan& plan, tarnel::word* answers,
                       tarnel::word* other, const std::vector<int>& allowed, const std::vector<processorplace>& places) {
    poolanswer r;
    if (size <= 0 || plan.on.empty()) return r;
    poolwork w = {pool, size, passes, testnum, &plan, answers, other, {}};
    const int n = int(plan.on.size());
    workerteam team;
    int error = 0;
    const int created = n > 1 ? startworkers(&team, n, answerworker, &w, &error) : 0;
    joinworkers(&team);
    for (int t = created; t < n; t++) answerworker(&w, t);  // where a worker could not start, or there is one
    for (int t = 0; t < n; t++) r.pinned = r.pinned && w.pinned[t];
    std::vector<int> disputed;
    for (int j = 0; j < size; j++)
        if (std::memcmp(&answers[j], &other[j], sizeof answers[j]) != 0) disputed.push_back(j);
    r.differing = int(disputed.size());
    if (disputed.empty()) {
        if (!allowed.empty() && created < n) unpinthread(allowed);
        return r;
    }
    r.firstdiffering = disputed[0];
    r.second = secondof(w, disputed[0], &r.first);
    // The third: a processor of neither's core, else of neither.
    for (int pass = 0; pass < 2 && r.third < 0; pass++)
        for (size_t i = 0; i < allowed.size() && r.third < 0; i++) {
            const int p = allowed[i];
            if (p == r.first || p == r.second) continue;
            bool apart = true;
            for (size_t k = 0; k < allowed.size() && pass == 0; k++)
                if ((allowed[k] == r.first || allowed[k] == r.second) && samecore(places[i], places[k])) apart = false;
            if (apart) r.third = p;
        }
    std::vector<tarnel::word> again(disputed.size());
    if (r.third >= 0) {
        const fpenvironment saved = enterkernelthreadarithmetic();
        r.pinned = pinthread(r.third) && r.pinned;
        for (size_t k = 0; k < disputed.size(); k++) again[k] = pool[disputed[k]];
        computeslice(again.data(), 0, int(again.size()), passes, testnum);
        leavekernelarithmetic(saved);
    }
    for (size_t k = 0; k < disputed.size(); k++) {
        const int j = disputed[k];
        const bool withfirst = r.third >= 0 && std::memcmp(&again[k], &answers[j], sizeof again[k]) == 0;
        const bool withsecond = r.third >= 0 && std::memcmp(&again[k], &other[j], sizeof again[k]) == 0;
        if (withsecond) answers[j] = other[j];
        if (withfirst) other[j] = answers[j];
        if (!withfirst && !withsecond) r.unsettled++;
        if (k == 0 && (withfirst || withsecond)) r.wrong = withfirst ? r.second : r.first;
    }
    if (!allowed.empty()) unpinthread(allowed);
    return r;
}
