// Where the test builds inject the faults that prove the checks catch them:
// the passes and words of a worker's run, and of a quorv pass. The programs
// link passhooks.cpp, which changes nothing; the fault builds (tests/,
// *-faulty) link their own definitions in its place, so that the programs
// people run carry no fault code.
#pragma once

struct workerrun {
    int passes;  // passes over the worker's words
    int count;   // the worker's words
};

// A worker's run; last marks the worker that holds the array's last words.
workerrun hookedworkerrun(int passes, int count, bool last);

// After a worker's passes (or a retest's) over count words of data from
// first, of the build's word.
void hookedslicedone(float* data, int first, int count);
void hookedslicedone(double* data, int first, int count);

// Before the kernel computes passes of test over n words at x: true where
// the hook computed them itself (a fault build's model of a faulty unit).
bool hookedcompute(float* x, int n, int passes, int testnum);
bool hookedcompute(double* x, int n, int passes, int testnum);

// quorv: the passes of a row and the words every pass covers.
int hookedpasses(int passes);
int hookedwords(int words);
