// quorv's environment with a fixed spin count (FIXEDSPIN: a count, or
// "infinite"), linked by bench/quorv in place of the program's own, so that
// the wait policies run side by side.
#include "waitpolicy.h"

__attribute__((constructor(101))) static void setompenvironment() { takeoverompenvironment(FIXEDSPIN); }
