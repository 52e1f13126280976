/*
 * Reads the start of a file into the caller's buffer through a descriptor that is closed on each
 * path, and cuts that text at its first newline where one line is wanted.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "systemfile.h"

bool readsystemfile(const char* path, char* text, size_t size) {
    if (size == 0) return false;
    text[0] = 0;
    // O_NONBLOCK: a FIFO put in a file's place opens at once, and is then refused.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asked of the open descriptor, not of the path, so the file tested is the file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    size_t used = 0;
    // A read may return less than was asked for; the spare byte is for the ending 0.
    while (used + 1 < size) {
        const ssize_t got = read(fd, text + used, size - 1 - used);
        if (got <= 0) break;
        used += size_t(got);
    }
    close(fd);
    text[used] = 0;
    return used > 0;
}

bool readsystemline(const char* path, char* text, size_t size) {
    if (!readsystemfile(path, text, size)) return false;
    text[strcspn(text, "\n")] = 0;
    return true;
}
