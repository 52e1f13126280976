#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"

extern char** environ;

FILE* createnewfile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        errno = error;
    }
    return f;
}

bool flushtodisk(FILE* f) { return fflush(f) == 0 && fsync(fileno(f)) == 0; }

std::string runfrompath(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error) return "cannot start " + program + ": " + strerror(error);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return program + " failed";
    return "";
}

bool replacefile(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

size_t folderlength(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string newtemporaryfolder(const std::string& prefix, std::string* error) {
    std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        *error = strerror(errno);
        return "";
    }
    return pattern;
}

std::string regularfileidentity(const std::string& path) {
    struct stat x;
    if (stat(path.c_str(), &x) != 0 || !S_ISREG(x.st_mode)) return "";
    return std::to_string(x.st_dev) + ":" + std::to_string(x.st_ino);
}

bool sameregularfile(const std::string& a, const std::string& b) {
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && S_ISREG(x.st_mode) && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}
