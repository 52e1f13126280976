#include "filearguments.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sources.h"

bool wildcardmatch(std::string_view pattern, std::string_view name) {
    // Greedy with one point to go back to: the last * and where its run ended.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            p++;
            n++;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') p++;
    return p == pattern.size();
}

static bool haswildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
static bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
static bool isseparator(char c) { return c == '/' || c == '\\'; }

// The files a pattern matches, part by part from the left.
static expandedfiles expandpattern(const std::string& pattern) {
    const char separator = pattern.find('\\') != std::string::npos && pattern.find('/') == std::string::npos ? '\\' : '/';
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t i = 0; i <= pattern.size(); i++)
        if (i == pattern.size() || isseparator(pattern[i])) {
            parts.push_back(pattern.substr(at, i - at));
            at = i + 1;
        }
    // The paths matched so far, each with what joins the next part to it.
    std::vector<std::string> matched = {""};
    for (size_t k = 0; k < parts.size(); k++) {
        const std::string& part = parts[k];
        const bool last = k + 1 == parts.size();
        std::vector<std::string> next;
        for (const std::string& base : matched) {
            if (!haswildcard(part)) {
                next.push_back(base + part);
                continue;
            }
            std::error_code e;
            std::vector<std::string> names;
            for (std::filesystem::directory_iterator d(base.empty() ? "." : base, e), end; !e && d != end; d.increment(e)) {
                const std::string name = d->path().filename().string();
                // Hidden files only where the part itself starts with a dot.
                if (name[0] == '.' && part[0] != '.') continue;
                if (!wildcardmatch(part, name)) continue;
                std::error_code te;
                if (!last && !d->is_directory(te)) continue;
                names.push_back(name);
            }
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) next.push_back(base + name);
        }
        if (next.size() > mostexpandedfiles)
            return {{}, "matches more than " + std::to_string(mostexpandedfiles) + " files"};
        if (!last)
            for (std::string& m : next) m += separator;
        matched.swap(next);
    }
    // A part without wildcards names what may not be there.
    std::vector<std::string> files;
    for (const std::string& m : matched) {
        struct stat st;
        if (stat(m.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) files.push_back(m);
    }
    if (files.empty()) return {{}, "matches no file"};
    return {files, ""};
}

bool readboundedfile(const std::string& path, size_t most, std::string* text, int* error) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) {
        *error = errno;
        return false;
    }
    char block[65536];
    for (size_t n; text->size() < most && (n = fread(block, 1, sizeof block, in)) > 0;) text->append(block, n);
    const bool failed = ferror(in);
    fclose(in);
    if (failed) *error = EIO;
    return !failed;
}

// A list file's lines, each expanded as an argument of its own (a line
// beginning with @ is a path: lists do not nest).
static expandedfiles expandlist(const std::string& name) {
    std::string text;
    int error = 0;
    if (!readboundedfile(name, mostlistbytes, &text, &error))
        return {{}, "the list of files cannot be read: " + std::string(strerror(error))};
    expandedfiles out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const expandedfiles one = haswildcard(line) && !exists(line) ? expandpattern(line) : expandedfiles{{line}, ""};
        if (!one.error.empty()) return {{}, shownpath(line) + ": " + one.error};
        out.files.insert(out.files.end(), one.files.begin(), one.files.end());
        if (out.files.size() > mostexpandedfiles) return {{}, "names more than " + std::to_string(mostexpandedfiles) + " files"};
    }
    if (out.files.empty()) return {{}, "the list of files names no file"};
    return out;
}

expandedfiles expandfileargument(const std::string& argument) {
    if (exists(argument)) return {{argument}, ""};
    if (argument.size() > 1 && argument[0] == '@') return expandlist(argument.substr(1));
    if (haswildcard(argument)) return expandpattern(argument);
    return {{argument}, ""};
}
