#include "passhooks.h"

workerrun hookedworkerrun(int passes, int count, bool) { return {passes, count}; }
void hookedslicedone(float*, int, int) {}
void hookedslicedone(double*, int, int) {}
bool hookedcompute(float*, int, int, int) { return false; }
bool hookedcompute(double*, int, int, int) { return false; }
int hookedpasses(int passes) { return passes; }
int hookedwords(int words) { return words; }
