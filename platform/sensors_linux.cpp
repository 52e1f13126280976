/*
 * Reads processor temperatures, hypervisor steal time and machine-check counts from sysfs and
 * /proc. For temperatures, the hwmon chips come first: their directories are collected, sorted so
 * that chips of one name lie together, given distinguishing names and then read sensor by sensor.
 * The thermal zones are asked only when no chip gave a reading. A temperature that cannot be read
 * or parsed is left out, not reported as 0. No state is kept between calls.
 */
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outsidetext.h"
#include "sensors.h"
#include "systemfile.h"

// A sensor's limit: the lower of the limits it has. A limit of 0 degrees or
// below is a driver's way of having none.
static void keeplimit(const char* path, temperaturereading* r) {
    char value[64];
    double celsius;
    // A limit file that is missing or does not parse leaves r as it was, so callers can try files
    // a sensor may not have.
    if (!readsystemline(path, value, sizeof value) || !parsemillidegrees(value, &celsius) || celsius <= 0) return;
    // With a max of 95 and a crit of 105 the limit is 95, in whichever order the two files are
    // tried. The limit means nothing while haslimit is false.
    if (!r->haslimit || celsius < r->limit) r->limit = celsius;
    r->haslimit = true;
}

// A null sensor makes the label the chip's name alone, which is how the thermal zones are named. A
// label too long for its field is cut by snprintf. The reading starts without a limit because r is
// zeroed.
static temperaturereading reading(double celsius, const char* chip, const char* sensor) {
    temperaturereading r = {};
    r.celsius = celsius;
    if (sensor)
        snprintf(r.label, sizeof r.label, "%s %s", chip, sensor);
    else
        snprintf(r.label, sizeof r.label, "%s", chip);
    makeprintable(r.label);  // a driver's or a fixture's label may hold anything
    return r;
}

// One hwmon chip, named chip: its temp<N>_input files, each named by its
// temp<N>_label or, without one, as temp<N>, with temp<N>_max and _crit.
static void readchip(const char* dir, const char* chip, std::vector<temperaturereading>* all) {
    char path[800];
    DIR* d = opendir(dir);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        int n = 0, used = 0;
        // sscanf returns 1 for temp1_label too, since its count covers just the number; used then
        // stays 0 and the name's first character fails the test. With temp1_input, used is 11, the
        // name's end. A longer name that starts the same way is refused there.
        if (sscanf(e->d_name, "temp%d_input%n", &n, &used) != 1 || e->d_name[used] != 0) continue;
        char value[64], label[64];
        double celsius;
        snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
        // One sensor that gives no value now is passed over; the chip's other sensors are still
        // read.
        if (!readsystemline(path, value, sizeof value) || !parsemillidegrees(value, &celsius)) continue;
        snprintf(path, sizeof path, "%s/temp%d_label", dir, n);
        if (!readsystemline(path, label, sizeof label) || !label[0]) snprintf(label, sizeof label, "temp%d", n);
        temperaturereading r = reading(celsius, chip, label);
        for (const char* limit : {"max", "crit"}) {
            snprintf(path, sizeof path, "%s/temp%d_%s", dir, n, limit);
            keeplimit(path, &r);
        }
        // The readings of a chip follow the order of readdir, which is not sorted by sensor
        // number.
        all->push_back(r);
    }
    closedir(d);
}

// Calls each(entry directory, entry name) for the entries of root whose names start with prefix.
template <class F>
static void eachentry(const char* root, const char* prefix, F each) {
    DIR* d = opendir(root);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        // The prefix also keeps out the entries . and .. that readdir returns.
        if (strncmp(e->d_name, prefix, strlen(prefix)) != 0) continue;
        char dir[512];
        snprintf(dir, sizeof dir, "%s/%s", root, e->d_name);
        each(dir, e->d_name);
    }
    closedir(d);
}

// The processor packages the system shows.
static int socketcount() {
    std::vector<int> packages;
    eachentry("/sys/devices/system/cpu", "cpu", [&](const char* dir, const char* name) {
        char path[800], text[32];
        // cpufreq and cpuidle share the prefix; a digit must follow for the entry to be a
        // processor. After the prefix matched, name[3] is at worst the ending 0.
        if (name[3] < '0' || name[3] > '9') return;
        snprintf(path, sizeof path, "%s/topology/physical_package_id", dir);
        if (!readsystemline(path, text, sizeof text)) return;
        const int package = atoi(text);
        // Distinct ids are counted, as many processors share a package: the ids 0, 0, 1, 1 make 2
        // sockets. Where no id can be read the count is 0.
        if (std::find(packages.begin(), packages.end(), package) == packages.end()) packages.push_back(package);
    });
    return int(packages.size());
}

// The resolved device path serves for ordering alone; the sensor files are read through dir.
struct processorchipdir {
    std::string dir, name, device;
};

std::vector<temperaturereading> readtemperatures() {
    std::vector<temperaturereading> all;
    std::vector<processorchipdir> chips;
    eachentry("/sys/class/hwmon", "hwmon", [&](const char* dir, const char*) {
        char path[800], name[64];
        snprintf(path, sizeof path, "%s/name", dir);
        if (!readsystemline(path, name, sizeof name) || !processorchip(name)) return;
        // The class entry links to the chip's device: its path orders chips
        // of one name as the system numbers them (0000:00:18.3 before
        // 00:19.3, coretemp.2 before coretemp.10).
        char* device = realpath(dir, nullptr);
        // Where realpath fails, the class path stands in, so the chip still has something to sort
        // by. The strings are copied before the buffer is freed.
        chips.push_back({dir, name, device ? device : dir});
        free(device);
    });
    // The loop below needs equal names side by side. Comparing lengths before text puts coretemp.2
    // ahead of coretemp.10, which a plain text comparison would turn round.
    std::sort(chips.begin(), chips.end(), [](const processorchipdir& a, const processorchipdir& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.device.size() != b.device.size()) return a.device.size() < b.device.size();
        return a.device < b.device;
    });
    // Stays -1 until two chips share a name. Counting the sockets reads a file for each processor,
    // so it is done at most once and not at all when the names are distinct.
    int sockets = -1;
    for (size_t i = 0, first = 0; i < chips.size(); i++) {
        if (chips[i].name != chips[first].name) first = i;
        // first and last enclose the chips that share this name. For coretemp, k10temp, k10temp
        // the third chip has first 1 and last 2, so it goes to chipname as place 1 of 2.
        size_t last = first;
        while (last + 1 < chips.size() && chips[last + 1].name == chips[first].name) last++;
        const int count = int(last - first + 1);
        if (count > 1 && sockets < 0) sockets = socketcount();
        char name[96];
        chipname(chips[i].name.c_str(), int(i - first), count, sockets, name, sizeof name);
        readchip(chips[i].dir.c_str(), name, &all);
    }
    if (!all.empty()) return all;
    eachentry("/sys/class/thermal", "thermal_zone", [&](const char* dir, const char*) {
        char path[800], type[64], value[64];
        double celsius;
        snprintf(path, sizeof path, "%s/type", dir);
        if (!readsystemline(path, type, sizeof type) || !processorzone(type)) return;
        snprintf(path, sizeof path, "%s/temp", dir);
        if (!readsystemline(path, value, sizeof value) || !parsemillidegrees(value, &celsius)) return;
        temperaturereading r = reading(celsius, type, nullptr);
        // The zone's limit is its critical trip point.
        for (int n = 0; n < 32; n++) {
            char trip[32];
            snprintf(path, sizeof path, "%s/trip_point_%d_type", dir, n);
            // The first number without a readable type ends the search; 32 is just an upper bound.
            if (!readsystemline(path, trip, sizeof trip)) break;
            snprintf(path, sizeof path, "%s/trip_point_%d_temp", dir, n);
            if (strcmp(trip, "critical") == 0) keeplimit(path, &r);
        }
        all.push_back(r);
    });
    return all;
}

bool readprocessortimes(processortimes* t) {
    char line[512];
    return readsystemline("/proc/stat", line, sizeof line) && parseprocessortimes(line, t);
}

void readmachinechecks(machinechecks* m) {
    *m = {};
    eachentry("/sys/devices/system/edac/mc", "mc", [&](const char* dir, const char*) {
        char path[800], text[32];
        uint64_t ce = 0, ue = 0;
        char* end;
        snprintf(path, sizeof path, "%s/ce_count", dir);
        // A controller without a readable corrected count is left out whole, while one that lacks
        // a usable ue_count still counts, with 0 uncorrected errors.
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
    // The flag needs both steps to succeed, and the && keeps a buffer that was not filled from
    // being parsed.
    m->hasexceptions = readsystemfile("/proc/interrupts", text.data(), text.size()) &&
                       parsemcecount(text.c_str(), &m->exceptions);
}
