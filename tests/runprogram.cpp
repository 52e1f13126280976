/*
 * Runs programs as child processes for the tests and builds, reads and removes the files they work
 * on. Starting forks a child whose output goes to two capture files, and the returned pid and file
 * names are what finishing needs to reap it, read both files and delete them. Between the two, a
 * test can poll a file the program writes. Fixture trees are built from short text entries.
 */
#include "runprogram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

runresult runprogram(const std::string& path, const std::vector<std::string>& args,
                     const std::string& cwd, const std::vector<std::string>& env) {
    return finishprogram(startprogram(path, args, cwd, env));
}

// The child changes to cwd before it opens the capture files and runs path, so a relative cwd
// would be applied twice, and a relative path is looked up from cwd.
runningprogram startprogram(const std::string& path, const std::vector<std::string>& args,
                            const std::string& cwd, const std::vector<std::string>& env) {
    // Output goes through files so that neither stream can block the other.
    static int serial = 0;
    // Keeps captures apart when several programs share one cwd: the first gets .stdout1.capture,
    // the next .stdout2.capture.
    serial++;
    std::string outname = cwd + "/.stdout" + std::to_string(serial) + ".capture";
    std::string errname = cwd + "/.stderr" + std::to_string(serial) + ".capture";
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer itself; env outlives it here because execv follows at once, and
        // the parent's environment is untouched.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return {pid, outname, errname};
}

runresult finishprogram(const runningprogram& p) {
    int status = 0;
    while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    runresult r;
    // A program killed by signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readfile(p.outname);
    r.err = readfile(p.errname);
    unlink(p.outname.c_str());
    unlink(p.errname.c_str());
    return r;
}

bool waitforfile(const std::string& path, bool (*ready)(const std::string& text), double timeout) {
    // Only the sleeps are counted, so slow reads stretch the real wait. A missing file reads as
    // empty text, which ready must cope with.
    for (double waited = 0; waited < timeout; waited += 0.02) {
        if (ready(readfile(path))) return true;
        usleep(20000);
    }
    return false;
}

bool waitforfile(const runningprogram& p, const std::string& path, bool (*ready)(const std::string& text),
                 double timeout) {
    for (double waited = 0; waited < timeout; waited += 0.02) {
        if (ready(readfile(path))) return true;
        // With WNOHANG, waitid also returns 0 while the program still runs, leaving si_pid at this
        // zero. Once it has ended, the file is read again, for it may have been written since the
        // last look.
        siginfo_t info = {};
        // WNOWAIT leaves the ended program to finishprogram.
        if (waitid(P_PID, id_t(p.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == p.pid)
            return ready(readfile(path));
        usleep(20000);
    }
    return false;
}

bool maketree(const std::string& root, const std::vector<std::string>& entries) {
    bool made = true;
    for (const std::string& e : entries) {
        const size_t link = e.find(" -> ");
        // The arrow is sought first, so a link target may contain '='; otherwise the first '='
        // splits and content may hold more.
        const size_t eq = link == std::string::npos ? e.find('=') : link;
        const std::string path = root + "/" + e.substr(0, eq);
        // Makes each parent below root; failures are ignored here, since a parent often exists
        // already.
        for (size_t at = path.find('/', root.size() + 1); at != std::string::npos; at = path.find('/', at + 1))
            mkdir(path.substr(0, at).c_str(), 0755);
        if (link != std::string::npos) {
            made = made && symlink(e.substr(link + 4).c_str(), path.c_str()) == 0;
        } else if (eq == std::string::npos && path.back() == '|') {
            made = made && mkfifo(path.substr(0, path.size() - 1).c_str(), 0644) == 0;
        } else if (eq == std::string::npos) {
            made = made && (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST);
        } else {
            std::string content = e.substr(eq + 1);
            const size_t mode = content.rfind('@');
            // "1000\n@0400" ends in '@' and four characters starting with 0, so the content is
            // "1000\n" and the mode octal 0400.
            const bool moded = mode != std::string::npos && content.size() - mode == 5 && content[mode + 1] == '0';
            std::ofstream(path) << (moded ? content.substr(0, mode) : content);
            if (moded) made = made && chmod(path.c_str(), mode_t(std::stoi(content.substr(mode + 1), nullptr, 8))) == 0;
            made = made && access(path.c_str(), F_OK) == 0;
        }
    }
    return made;
}

std::string maketempdir() {
    std::string t = (std::filesystem::temp_directory_path() / "suitetest.XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
    return t;
}

void removetree(const std::string& path) {
    // The error code keeps remove_all from throwing out of tempdir's destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool fileexists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text ending in a newline yields a last empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::vector<int> allowedcpus(int below) {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int n = 0; n < below && n < CPU_SETSIZE; n++)
        if (CPU_ISSET(n, &set)) cpus.push_back(n);
    return cpus;
}
