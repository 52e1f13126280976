#include "sources.h"

#include <sys/stat.h>

#include "files.h"
#include "outsidetext.h"

static std::vector<std::string> partsof(std::string path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const size_t folder = folderlength(path);
        const std::string part = path.substr(folder);
        if (!part.empty() && part != ".") parts.insert(parts.begin(), part);
        path.resize(folder > 0 ? folder - 1 : 0);
    }
    return parts;
}

std::string shownpath(const std::string& path) { return printable(path); }

logsource sourceof(const std::string& argument) {
    const size_t eq = argument.find('=');
    struct stat st;
    if (eq == std::string::npos || eq == 0 || folderlength(argument.substr(0, eq)) > 0 || stat(argument.c_str(), &st) == 0)
        return {argument, "", false};
    return {argument.substr(eq + 1), printable(argument.substr(0, eq)), true};
}

void labelsources(std::vector<logsource>* sources) {
    std::vector<std::vector<std::string>> parts;
    for (const logsource& s : *sources) parts.push_back(s.path == "-" ? std::vector<std::string>{"(standard input)"} : partsof(s.path));
    // The file name, where every path has the same one and a folder before it.
    bool samename = parts.size() > 1;
    for (const auto& p : parts) samename = samename && p.size() > 1 && p.back() == parts[0].back();
    if (samename)
        for (auto& p : parts) p.pop_back();
    // A label's parts are joined as its path's last ones were: "a\fn01" from
    // a path typed on Windows with backslashes.
    std::vector<char> separators;
    for (const logsource& s : *sources) {
        const size_t folder = folderlength(s.path);
        separators.push_back(folder > 0 && s.path[folder - 1] == '\\' ? '\\' : '/');
    }
    auto suffix = [](const std::vector<std::string>& p, size_t n, char separator) {
        std::string s;
        for (size_t i = p.size() > n ? p.size() - n : 0; i < p.size(); i++) s += (s.empty() ? "" : std::string(1, separator)) + p[i];
        return s;
    };
    for (size_t i = 0; i < sources->size(); i++) {
        logsource& s = (*sources)[i];
        if (s.labelled) continue;
        size_t n = 1;
        for (; n < parts[i].size(); n++) {
            bool distinct = true;
            for (size_t j = 0; j < parts.size() && distinct; j++)
                distinct = j == i || suffix(parts[j], n, '/') != suffix(parts[i], n, '/');
            if (distinct) break;
        }
        s.label = printable(parts[i].empty() ? s.path : suffix(parts[i], n, separators[i]));
    }
}
