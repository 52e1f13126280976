#include "knownanswer.h"

#include "fpenvironment.h"

namespace {

struct remembered {
    bool valid;
    int testnum;
    long long passes;
    float start, answer;
};

template <class V>
float answer(remembered* last, int testnum, long long passes, float start) {
    if (!(last->valid && last->testnum == testnum && last->passes == passes && last->start == start))
        *last = {true, testnum, passes, start,
                 inkernelarithmetic([&] { return knownword<V>(testnum, passes, start); })};
    return last->answer;
}

}  // namespace

float knownanswer(int testnum, long long passes, float start) {
    static remembered last = {};
    return answer<float>(&last, testnum, passes, start);
}

float knownanswerx87(int testnum, long long passes, float start) {
    static remembered last = {};
    return answer<long double>(&last, testnum, passes, start);
}
