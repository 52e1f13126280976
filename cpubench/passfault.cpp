/*
 * Holds the selected fault, none at first, and finds a fault by exact, case-sensitive comparison
 * of its name.
 */
#include "passfault.h"

#include <cstring>

passfault injectedfault = passfault::none;

passfault passfaultnamed(const char* name) {
    if (strcmp(name, "unchanged") == 0) return passfault::wordunchanged;
    if (strcmp(name, "skipped") == 0) return passfault::sliceskipped;
    if (strcmp(name, "toofew") == 0) return passfault::passtoofew;
    return passfault::none;
}
