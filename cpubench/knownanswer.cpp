/*
 * Evaluates one word in the kernels' arithmetic and keeps just the latest answer, in unlocked
 * static state.
 */
#include "knownanswer.h"

#include "fpenvironment.h"

#if defined(TARNEL_BUILD) && TARNEL_BUILD == 4
typedef long double formtype;  // tarnel-i87
#else
typedef float formtype;
#endif

float rowanswer(int testnum, long long passes, float start) {
    static struct {
        // Keeps the zeroed record from matching a first call with test 0, no passes and start 0.
        bool valid;
        int testnum;
        long long passes;
        float start, answer;
    } last = {};
    if (!(last.valid && last.testnum == testnum && last.passes == passes && last.start == start))
        last = {true, testnum, passes, start,
                inkernelarithmetic([&] { return knownword<formtype>(testnum, passes, start); })};
    return last.answer;
}
