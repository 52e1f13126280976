/*
 * Gives each kind of known answer its own one-entry memory, a function-local static, so the
 * variants do not displace one another. A call that repeats the last test, passes and start
 * returns the stored word. Any other call runs the iteration and overwrites the entry.
 */
#include "knownanswer.h"

#include "fpenvironment.h"

namespace {

template <class W>
struct remembered {
    bool valid;
    int testnum;
    long long passes;
    W start, answer;
};

// The remembered answer, or compute() formed now in the kernels' environment.
template <class W, class F>
W answer(remembered<W>* last, int testnum, long long passes, W start, F compute) {
    // Without valid, a zeroed record would match test 0 with 0 passes from 0.
    if (!(last->valid && last->testnum == testnum && last->passes == passes && last->start == start))
        *last = {true, testnum, passes, start, inkernelarithmetic(compute)};
    return last->answer;
}

}  // namespace

float knownanswer(int testnum, long long passes, float start) {
    static remembered<float> last = {};
    return answer(&last, testnum, passes, start, [&] { return knownword<float>(testnum, passes, start); });
}

float knownanswerx87(int testnum, long long passes, float start) {
    static remembered<float> last = {};
    // long double serves only within a pass: knownword rounds to float after each one, so a float
    // record holds the answer.
    return answer(&last, testnum, passes, start, [&] { return knownword<long double>(testnum, passes, start); });
}

float knownanswerfused(int testnum, long long passes, float start) {
    static remembered<float> last = {};
    return answer(&last, testnum, passes, start, [&] { return knownfusedword<float>(testnum, passes, start); });
}

double knownanswerfused(int testnum, long long passes, double start) {
    static remembered<double> last = {};
    return answer(&last, testnum, passes, start, [&] { return knownfusedword<double>(testnum, passes, start); });
}
