#include "passhooks.h"

workerrun hookedworkerrun(int passes, int count, bool) { return {passes, count}; }
int hookedpasses(int passes) { return passes; }
int hookedwords(int words) { return words; }
