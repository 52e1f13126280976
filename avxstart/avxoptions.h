// avxstart's option rules: the passes, threads and minutes it hands to kestrel.
#pragma once

struct avxoptions {
    int passes;
    int threads;
    int minutes;
};

// argv as avxstart received it; cpucount from the processor identification.
avxoptions computeavxoptions(int argc, char** argv, int cpucount);
