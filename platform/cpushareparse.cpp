#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "cpushare.h"

// A whole unsigned decimal number, blanks and a line end after it allowed.
static bool wholenumber(const char* text, uint64_t* value, const char** after = nullptr) {
    if (*text < '0' || *text > '9') return false;
    char* end;
    errno = 0;
    const unsigned long long v = strtoull(text, &end, 10);
    if (errno) return false;
    if (after)
        *after = end;
    else {
        while (*end == ' ' || *end == '\n') end++;
        if (*end) return false;
    }
    *value = v;
    return true;
}

bool parsepressuretotal(const char* text, uint64_t* microseconds) {
    if (strncmp(text, "some ", 5) != 0) return false;
    const char* end = strchr(text, '\n');
    const std::string line(text, end ? size_t(end - text) : strlen(text));
    const size_t at = line.find(" total=");
    if (at == std::string::npos) return false;
    return wholenumber(line.c_str() + at + 7, microseconds);
}

// Quota over period in processors; false for no limit or a period of 0.
static bool quotaprocessors(uint64_t quota, uint64_t period, double* processors) {
    if (period == 0 || quota == 0) return false;
    *processors = double(quota) / double(period);
    return true;
}

bool parsecpumax(const char* text, double* processors) {
    uint64_t quota, period;
    const char* rest;
    if (strncmp(text, "max", 3) == 0) return false;
    if (!wholenumber(text, &quota, &rest) || *rest != ' ' || !wholenumber(rest + 1, &period)) return false;
    return quotaprocessors(quota, period, processors);
}

bool parsecfsquota(const char* quota, const char* period, double* processors) {
    uint64_t q, p;
    if (!wholenumber(quota, &q) || !wholenumber(period, &p)) return false;  // "-1": no limit
    return quotaprocessors(q, p, processors);
}

bool parsestatvalue(const char* text, const char* key, uint64_t* value) {
    const size_t len = strlen(key);
    for (const char* line = text; line && *line; line = strchr(line, '\n')) {
        if (*line == '\n') line++;
        if (strncmp(line, key, len) == 0 && line[len] == ' ') {
            const char* rest;
            return wholenumber(line + len + 1, value, &rest) && (*rest == '\n' || *rest == 0);
        }
    }
    return false;
}

bool parsecgroupline(const char* text, std::string* path, int* version) {
    std::istringstream lines(text);
    std::string line, unified;
    bool hasunified = false;
    while (std::getline(lines, line)) {
        // "ID:CONTROLLERS:PATH"; the path may hold colons itself.
        const size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), where = line.substr(second + 1);
        if (where.empty() || where[0] != '/') continue;
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            unified = where;
            hasunified = true;
            continue;
        }
        std::istringstream names(controllers);
        std::string name;
        while (std::getline(names, name, ','))
            if (name == "cpu") {
                *path = where;
                *version = 1;
                return true;
            }
    }
    if (!hasunified) return false;
    *path = unified;
    *version = 2;
    return true;
}

// mountinfo escapes blanks and backslashes in paths as octal (\040).
static std::string unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool parsecgroupmount(const char* mountinfo, const std::string& path, int version, std::string* directory) {
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") dash++;
        if (f.size() < 5 || dash + 3 >= f.size()) continue;
        const std::string& type = f[dash + 1];
        bool fits = false;
        if (version == 2) fits = type == "cgroup2";
        if (version == 1 && type == "cgroup") {
            std::istringstream options(f[dash + 3]);
            for (std::string o; std::getline(options, o, ',');) fits = fits || o == "cpu";
        }
        if (!fits) continue;
        const std::string root = unescaped(f[3]), mountpoint = unescaped(f[4]);
        std::string inside = path;
        // The mount shows the hierarchy from its root on; a path outside it
        // (a cgroup namespace shows "/") is taken as within the mount.
        if (root != "/" && inside.compare(0, root.size(), root) == 0 &&
            (inside.size() == root.size() || inside[root.size()] == '/'))
            inside.erase(0, root.size());
        *directory = mountpoint;
        if (!inside.empty() && inside != "/") directory->append(inside);
        return true;
    }
    return false;
}
