#include "outputfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static std::string failure(const char* what) { return std::string(what) + ": " + strerror(errno ? errno : EIO); }

std::string tempbeside(const std::string& path, std::string* temp) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    std::string pattern = folder + ".zorbin-report-XXXXXX" + extension;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const int fd = mkstemps(buffer.data(), int(extension.size()));
    if (fd < 0) return failure("cannot be written");
    // mkstemps makes the file for its owner alone; the output is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ok = fchmod(fd, 0666 & ~mask) == 0;
    close(fd);
    *temp = buffer.data();
    if (!ok) {
        const std::string why = failure("cannot be written");
        unlink(temp->c_str());
        return why;
    }
    return "";
}

std::string replacewith(const std::string& temp, const std::string& path) {
    if (rename(temp.c_str(), path.c_str()) == 0) return "";
    const std::string why = failure("cannot be written");
    unlink(temp.c_str());
    return why;
}

std::string writewhole(const std::string& path, const std::string& content) {
    std::string temp;
    std::string why = tempbeside(path, &temp);
    if (!why.empty()) return why;
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) {
        why = failure("cannot be written");
        unlink(temp.c_str());
        return why;
    }
    const bool written = fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool flushed = fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (fclose(f) != 0 || !written || !flushed) {
        why = failure("cannot be written");
        unlink(temp.c_str());
        return why;
    }
    return replacewith(temp, path);
}
