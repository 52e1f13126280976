// The loop-parallelisation runtime as quorv's kernels rely on it: the body is
// called, on up to nthreads threads, with sub-ranges [start, end) that are
// non-empty, bounded by multiples of 8 and together cover [0, limit) exactly
// once; the call returns only after every body call has finished.
// Built on OpenMP (GCC's libgomp) with exactly nthreads threads requested.
#pragma once

using rangebody = void (*)(int start, int end, void* captured);

// limit must be a multiple of 8. Called by every member of a team that
// parallelteam runs, it is a work-sharing loop of that team instead: each
// member takes its share of the same range and the team meets at its end
// (nthreads is then the team's).
void parallelrange(int limit, int nthreads, rangebody body, void* captured);

// Runs member(captured) on every thread of a team of nthreads, the calling
// thread among them, each in the kernels' arithmetic; returns when all have.
// One region for many passes: the team is formed once, not once a pass.
void parallelteam(int nthreads, void (*member)(void* captured), void* captured);
// Whether the calling thread is its team's first (the one that called
// parallelteam), or runs in no team.
bool teamleader();

// Switches off the runtime's dynamic adjustment of team sizes and starts the
// team of nthreads threads, outside every timed interval; returns the size
// of the team that ran. The runtime keeps the team for the later passes.
int startparallelteam(int nthreads);
// Processors the program might run on before the runtime started, when known.
void noteprocessorsatstart(int processors);

// Called, instead of the runtime's own fatal message, when a thread of the
// team cannot be created, with its context and the system's error number;
// must not return. Set while a run's team may be created.
void setthreadfailurehook(void (*hook)(void* context, int error), void* context);

// The OpenMP version the runtime was built for, e.g. "4.5".
const char* parallelversion();
