#include "knownanswer.h"

#include "fpenvironment.h"

namespace {

struct remembered {
    bool valid;
    int testnum;
    long long passes;
    float start, answer;
};

// The remembered answer, or word() formed now in the kernels' environment.
template <class F>
float answer(remembered* last, int testnum, long long passes, float start, F word) {
    if (!(last->valid && last->testnum == testnum && last->passes == passes && last->start == start))
        *last = {true, testnum, passes, start, inkernelarithmetic(word)};
    return last->answer;
}

}  // namespace

float knownanswer(int testnum, long long passes, float start) {
    static remembered last = {};
    return answer(&last, testnum, passes, start, [&] { return knownword<float>(testnum, passes, start); });
}

float knownanswerx87(int testnum, long long passes, float start) {
    static remembered last = {};
    return answer(&last, testnum, passes, start, [&] { return knownword<long double>(testnum, passes, start); });
}

float knownanswerfused(int testnum, long long passes, float start) {
    static remembered last = {};
    return answer(&last, testnum, passes, start, [&] { return knownfusedword<float>(testnum, passes, start); });
}
