/*
 * Creates a temporary file next to the target, then moves it over the target. writewhole does it
 * all in one call, while tempbeside hands back a closed, empty file that its caller fills by name
 * and then passes to replacewith, or removes if filling it fails.
 */
#include "outputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.h"

// EIO stands in when errno is 0, so the text still names an error.
static std::string failure(const char* what) { return std::string(what) + ": " + strerror(errno ? errno : EIO); }

// Opens a new file beside path for writing: its name is path's folder, a
// random one and path's extension.
static FILE* newfilebeside(const std::string& path, std::string* temp) {
    const size_t folder = folderlength(path);
    const std::string name = path.substr(folder);
    const size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".csv" gives "", "a.csv" gives ".csv".
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int attempt = 0; attempt < 100; attempt++) {
        *temp = path.substr(0, folder) + ".zorbin-report-" + randomletters(6) + extension;
        errno = 0;
        if (FILE* f = createnewfile(*temp)) return f;
        // Only a name already taken is worth another try.
        if (errno != EEXIST) break;
    }
    return nullptr;
}

std::string tempbeside(const std::string& path, std::string* temp) {
    FILE* f = newfilebeside(path, temp);
    if (!f) return failure("cannot be written");
    fclose(f);
    return "";
}

std::string replacewith(const std::string& temp, const std::string& path) {
    if (replacefile(temp, path)) return "";
    // Taken before remove, which may change errno.
    const std::string why = failure("cannot be written");
    remove(temp.c_str());
    return why;
}

std::string writewhole(const std::string& path, const std::string& content) {
    std::string temp;
    FILE* f = newfilebeside(path, &temp);
    if (!f) return failure("cannot be written");
    const bool written = fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool flushed = flushtodisk(f);
    // fclose comes first so that a failed write cannot skip it.
    if (fclose(f) != 0 || !written || !flushed) {
        const std::string why = failure("cannot be written");
        remove(temp.c_str());
        return why;
    }
    return replacewith(temp, path);
}
