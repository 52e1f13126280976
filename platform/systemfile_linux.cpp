#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "systemfile.h"

namespace {

// A descriptor of path's regular file, opened without waiting; -1 for
// anything else.
int openregular(const char* path) {
    // O_NONBLOCK: a FIFO put in a file's place opens at once, and is then refused.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool readsystemfile(const char* path, char* text, size_t size) {
    if (size == 0) return false;
    text[0] = 0;
    const int fd = openregular(path);
    if (fd < 0) return false;
    size_t used = 0;
    while (used + 1 < size) {
        const ssize_t got = read(fd, text + used, size - 1 - used);
        if (got <= 0) break;
        used += size_t(got);
    }
    close(fd);
    text[used] = 0;
    return used > 0;
}

bool readsystemtext(const char* path, std::string* text, size_t most) {
    text->clear();
    const int fd = openregular(path);
    if (fd < 0) return false;
    char buf[65536];
    ssize_t got;
    while (text->size() < most && (got = read(fd, buf, std::min(sizeof buf, most - text->size()))) > 0)
        text->append(buf, size_t(got));
    close(fd);
    return !text->empty();
}

bool readsystemline(const char* path, char* text, size_t size) {
    if (!readsystemfile(path, text, size)) return false;
    text[strcspn(text, "\n")] = 0;
    return true;
}
