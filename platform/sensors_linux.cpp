#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outsidetext.h"
#include "sensors.h"
#include "systemfile.h"

static void keephotter(double celsius, const char* chip, const char* sensor, temperaturereading* best, bool* found) {
    if (*found && celsius <= best->celsius) return;
    best->celsius = celsius;
    if (sensor)
        snprintf(best->label, sizeof best->label, "%s %s", chip, sensor);
    else
        snprintf(best->label, sizeof best->label, "%s", chip);
    makeprintable(best->label);  // a driver's or a fixture's label may hold anything
    *found = true;
}

// One hwmon chip: its temp<N>_input files, each named by its temp<N>_label
// or, without one, as temp<N>.
static void readchip(const char* dir, temperaturereading* best, bool* found) {
    char path[800], name[64];
    snprintf(path, sizeof path, "%s/name", dir);
    if (!readsystemline(path, name, sizeof name) || !processorchip(name)) return;
    DIR* d = opendir(dir);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        int n = 0, used = 0;
        if (sscanf(e->d_name, "temp%d_input%n", &n, &used) != 1 || e->d_name[used] != 0) continue;
        char value[64], label[64];
        double celsius;
        snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
        if (!readsystemline(path, value, sizeof value) || !parsemillidegrees(value, &celsius)) continue;
        snprintf(path, sizeof path, "%s/temp%d_label", dir, n);
        if (!readsystemline(path, label, sizeof label) || !label[0]) snprintf(label, sizeof label, "temp%d", n);
        keephotter(celsius, name, label, best, found);
    }
    closedir(d);
}

// Calls each(entry directory) for the entries of root whose names start with prefix.
template <class F>
static void eachentry(const char* root, const char* prefix, F each) {
    DIR* d = opendir(root);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (strncmp(e->d_name, prefix, strlen(prefix)) != 0) continue;
        char dir[512];
        snprintf(dir, sizeof dir, "%s/%s", root, e->d_name);
        each(dir);
    }
    closedir(d);
}

bool readhottesttemperature(temperaturereading* t) {
    bool found = false;
    eachentry("/sys/class/hwmon", "hwmon", [&](const char* dir) { readchip(dir, t, &found); });
    if (found) return true;
    eachentry("/sys/class/thermal", "thermal_zone", [&](const char* dir) {
        char path[800], type[64], value[64];
        double celsius;
        snprintf(path, sizeof path, "%s/type", dir);
        if (!readsystemline(path, type, sizeof type) || !processorzone(type)) return;
        snprintf(path, sizeof path, "%s/temp", dir);
        if (!readsystemline(path, value, sizeof value) || !parsemillidegrees(value, &celsius)) return;
        keephotter(celsius, type, nullptr, t, &found);
    });
    return found;
}

bool readprocessortimes(processortimes* t) {
    char line[512];
    return readsystemline("/proc/stat", line, sizeof line) && parseprocessortimes(line, t);
}

void readmachinechecks(machinechecks* m) {
    *m = {};
    eachentry("/sys/devices/system/edac/mc", "mc", [&](const char* dir) {
        char path[800], text[32];
        uint64_t ce = 0, ue = 0;
        char* end;
        snprintf(path, sizeof path, "%s/ce_count", dir);
        if (!readsystemline(path, text, sizeof text)) return;
        ce = strtoull(text, &end, 10);
        if (end == text) return;
        snprintf(path, sizeof path, "%s/ue_count", dir);
        if (readsystemline(path, text, sizeof text)) {
            ue = strtoull(text, &end, 10);
            if (end == text) ue = 0;
        }
        m->hasmemory = true;
        m->corrected += ce;
        m->uncorrected += ue;
    });
    // /proc/interrupts holds a column per processor: large on large machines.
    std::string text(4u << 20, '\0');
    m->hasexceptions = readsystemfile("/proc/interrupts", text.data(), text.size()) &&
                       parsemcecount(text.c_str(), &m->exceptions);
}
