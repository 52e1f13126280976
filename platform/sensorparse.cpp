/*
 * Turns the text of Linux's counters and temperature readings into numbers, picks out the sensor
 * names that belong to a processor, and makes labels for its chips. The functions work on their
 * arguments alone and open no file. A parser stores its result only once it has succeeded, so
 * after false the caller's value is unchanged.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sensors.h"

bool parseprocessortimes(const char* text, processortimes* t) {
    // The space after "cpu" keeps out the lines of single processors, such as "cpu0".
    if (strncmp(text, "cpu ", 4) != 0) return false;
    const char* p = text + 4;
    uint64_t total = 0, steal = 0;
    // user nice system idle iowait irq softirq steal; guest time is already
    // counted in user and nice, so the sum stops at steal.
    for (int column = 0; column < 8; column++) {
        while (*p == ' ') p++;
        // strtoull would skip a line end and accept a sign; this test makes a line with fewer than
        // eight columns fail instead of reading on into the next.
        if (*p < '0' || *p > '9') return false;
        char* end;
        errno = 0;
        const unsigned long long v = strtoull(p, &end, 10);
        if (errno) return false;
        total += v;
        if (column == 7) steal = v;
        p = end;
    }
    *t = {total, steal};
    return true;
}

bool parsemcecount(const char* interrupts, uint64_t* count) {
    for (const char* line = interrupts; line && *line; line = strchr(line, '\n')) {
        if (*line == '\n') line++;
        const char* p = line;
        while (*p == ' ') p++;
        if (strncmp(p, "MCE:", 4) != 0) continue;
        p += 4;
        uint64_t sum = 0;
        // One count per processor, then the line's name ("Machine check exceptions").
        for (;;) {
            while (*p == ' ') p++;
            // "MCE: 0 2 1 Machine check exceptions" stops at the M with a sum of 3.
            if (*p < '0' || *p > '9') break;
            char* end;
            errno = 0;
            const unsigned long long v = strtoull(p, &end, 10);
            if (errno) return false;
            sum += v;
            p = end;
        }
        *count = sum;
        return true;
    }
    return false;
}

bool parsemillidegrees(const char* text, double* celsius) {
    char* end;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || errno) return false;
    while (*end == '\n' || *end == ' ') end++;
    if (*end) return false;
    // Only -100 to 250 degrees Celsius is accepted; "45500" becomes 45.5.
    if (v < -100000 || v > 250000) return false;
    *celsius = double(v) / 1000;
    return true;
}

// The list must end with nullptr, and the match is exact, case included.
static bool namedin(const char* name, const char* const* names) {
    for (; *names; names++)
        if (strcmp(name, *names) == 0) return true;
    return false;
}

bool processorchip(const char* name) {
    static const char* const chips[] = {"k10temp", "k8temp", "coretemp", "zenpower", "via_cputemp",
                                        "cpu_thermal", "cpu-thermal", nullptr};
    return namedin(name, chips);
}

bool processorzone(const char* type) {
    static const char* const zones[] = {"x86_pkg_temp", "acpitz", "cpu_thermal", "cpu-thermal", "soc_thermal",
                                        nullptr};
    return namedin(type, zones);
}

void chipname(const char* name, int place, int count, int sockets, char* out, unsigned size) {
    if (count <= 1) {
        snprintf(out, size, "%s", name);
    } else if (sockets >= 2 && count % sockets == 0) {
        // Chips are taken to be ordered socket by socket. With 4 chips on 2 sockets, place 3
        // becomes "socket 1 k10temp 2": sockets count from 0, the chips within one from 1.
        const int per = count / sockets;
        if (per == 1)
            snprintf(out, size, "socket %d %s", place, name);
        else
            snprintf(out, size, "socket %d %s %d", place / per, name, place % per + 1);
    } else {
        snprintf(out, size, "%s %d", name, place + 1);
    }
}
