/*
 * Looks only at the first argument, compares it whole and with case, and prints nothing when it
 * matches none of the words.
 */
#include "programhelp.h"

#include <cstdio>
#include <cstring>

bool answerhelp(int argc, char** argv, const char* usage, const char* version) {
    if (argc < 2) return false;
    const char* a = argv[1];
    if (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0 || strcmp(a, "help") == 0 || strcmp(a, "/?") == 0) {
        fputs(usage, stdout);
        return true;
    }
    if (strcmp(a, "--version") == 0) {
        printf("%s\n", version);
        return true;
    }
    return false;
}
