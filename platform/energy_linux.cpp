#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "energy.h"
#include "systemfile.h"

namespace {

// What reading path found: a figure, a file only root may read, or neither.
enum class got { figure, rootonly, nothing };

got readfigure(const char* path, uint64_t* value) {
    char text[64];
    errno = 0;
    if (!readsystemline(path, text, sizeof text)) return errno == EACCES || errno == EPERM ? got::rootonly : got::nothing;
    return parsecounter(text, value) ? got::figure : got::nothing;
}

// The entries of root whose names start with prefix, in name order.
std::vector<std::string> entries(const char* root, const char* prefix) {
    std::vector<std::string> names;
    DIR* d = opendir(root);
    if (!d) return names;
    while (dirent* e = readdir(d))
        if (strncmp(e->d_name, prefix, strlen(prefix)) == 0) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

struct found {
    std::vector<energycounter> counters;
    bool rootonly = false;
    // A counter's sort key: its package or socket, then its die.
    std::vector<std::pair<long, energycounter>> keyed;

    // At most so many counters: the state line stays bounded.
    void add(long key, const energycounter& c) {
        if (keyed.size() < 64) keyed.push_back({key, c});
    }
    void take(got g) { rootonly = rootonly || g == got::rootonly; }
    bool finish() {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& k : keyed) counters.push_back(k.second);
        keyed.clear();
        return !counters.empty();
    }
};

// The powercap package zones: intel-rapl:N named "package-N" (or
// "package-N-die-M"), their sub-zones and the platform's psys zone left out.
void powercapzones(found* f) {
    const char root[] = "/sys/class/powercap";
    for (const std::string& zone : entries(root, "intel-rapl:")) {
        int n = 0, used = 0;
        if (sscanf(zone.c_str(), "intel-rapl:%d%n", &n, &used) != 1 || zone[used] != 0) continue;
        char path[600], name[64];
        snprintf(path, sizeof path, "%s/%s/name", root, zone.c_str());
        if (!readsystemline(path, name, sizeof name)) continue;
        int package = 0, die = -1, at = 0;
        if (sscanf(name, "package-%d%n", &package, &at) != 1 || package < 0 || package > 4095) continue;
        if (name[at] != 0 && (sscanf(name + at, "-die-%d%n", &die, &used) != 1 || name[at + used] != 0 || die < 0 || die > 255))
            continue;
        energycounter c = {};
        if (die >= 0)
            snprintf(c.label, sizeof c.label, "package %d die %d", package, die);
        else
            snprintf(c.label, sizeof c.label, "package %d", package);
        snprintf(path, sizeof path, "%s/%s/energy_uj", root, zone.c_str());
        const got g = readfigure(path, &c.value);
        f->take(g);
        if (g != got::figure) continue;
        snprintf(path, sizeof path, "%s/%s/max_energy_range_uj", root, zone.c_str());
        if (readfigure(path, &c.range) != got::figure) c.range = 0;
        f->add(long(package) * 256 + std::max(die, 0), c);
    }
}

// A hwmon chip's name, where it has one.
bool chipnamed(const std::string& dir, const char* name) {
    char text[64];
    return readsystemline((dir + "/name").c_str(), text, sizeof text) && strcmp(text, name) == 0;
}

// amd_energy's socket counters (energyK_input labelled "EsocketS"), its
// cores' left out.
void amdenergy(found* f) {
    const char root[] = "/sys/class/hwmon";
    for (const std::string& chip : entries(root, "hwmon")) {
        const std::string dir = std::string(root) + "/" + chip;
        if (!chipnamed(dir, "amd_energy")) continue;
        for (const std::string& file : entries(dir.c_str(), "energy")) {
            int k = 0, used = 0, socket = 0;
            if (sscanf(file.c_str(), "energy%d_input%n", &k, &used) != 1 || file[used] != 0) continue;
            char path[600], label[64];
            snprintf(path, sizeof path, "%s/energy%d_label", dir.c_str(), k);
            if (!readsystemline(path, label, sizeof label) || sscanf(label, "Esocket%d%n", &socket, &used) != 1 ||
                label[used] != 0 || socket < 0 || socket > 4095)
                continue;
            energycounter c = {};
            snprintf(c.label, sizeof c.label, "socket %d", socket);
            snprintf(path, sizeof path, "%s/%s", dir.c_str(), file.c_str());
            const got g = readfigure(path, &c.value);
            f->take(g);
            if (g == got::figure) f->add(socket, c);
        }
    }
}

// The ACPI power meters (power_meter chips): each one's average power.
void powermeters(found* f) {
    const char root[] = "/sys/class/hwmon";
    int meter = 0;
    for (const std::string& chip : entries(root, "hwmon")) {
        const std::string dir = std::string(root) + "/" + chip;
        if (!chipnamed(dir, "power_meter")) continue;
        energycounter c = {};
        c.meter = true;
        snprintf(c.label, sizeof c.label, "meter %d", meter);
        const got g = readfigure((dir + "/power1_average").c_str(), &c.value);
        f->take(g);
        if (g == got::figure) f->add(meter++, c);
    }
}

}  // namespace

energysample readenergy() {
    found f;
    powercapzones(&f);
    if (!f.finish()) amdenergy(&f);
    if (!f.finish()) powermeters(&f);
    if (f.finish()) return {f.counters, energyunreadable::none};
    return {{}, f.rootonly ? energyunreadable::rootonly : energyunreadable::nocounter};
}
