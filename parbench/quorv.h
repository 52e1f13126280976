// quorv's run driver: options R, T and W, the log "QuorvLog.txt", nine rows
// whose passes are divided among threads by the loop-parallelisation
// runtime, the information lines at the end of the log, and a key wait.
// Returns the exit status: 0, 1 (an array could not be had) or 2 (a row
// failed its check).
#pragma once

int quorvmain(int argc, char** argv);

constexpr int maxquorvwords = 21474836;  // 100 x W must stay within 32 bits

struct quorvoptions {
    int passes;
    int words;
    int nthreads;
    int tvalue;       // last T value read, 0 for a non-number
    bool badthreads;  // a T value other than 1, 2, 4, 8 or 16
    int wvalue;       // a W value above the limit, or 0
    // Values typed beyond the int range (nullptr for none): the messages
    // name them as typed.
    const char* rangedpasses;
    const char* rangedthreads;
    const char* rangedwords;
};
quorvoptions readquorvoptions(int argc, char** argv);
