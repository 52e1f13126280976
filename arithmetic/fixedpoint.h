// The word that passes applications of step give from start. A word that
// step no longer changes stays as it is, so the iteration ends there: the
// known answers of long rows cost no more than the formula's convergence.
#pragma once

template <class W, class F>
W iterateword(W start, long long passes, F step) {
    W x = start;
    for (long long p = 0; p < passes; p++) {
        const W next = step(x);
        if (next == x) break;
        x = next;
    }
    return x;
}
