#include "platform.h"
#include "systemfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int64_t monotonicnanoseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t perfcounter() { return perfcountersource(); }

int64_t perffrequency() { return 1000000000; }

// Reads up to three dot-separated numbers from a kernel release such as
// "6.1.0-18-amd64"; missing numbers stay 0.
static void releasenumbers(const char* release, uint32_t n[3]) {
    n[0] = n[1] = n[2] = 0;
    const char* p = release;
    for (int i = 0; i < 3; i++) {
        char* end;
        unsigned long v = strtoul(p, &end, 10);
        if (end == p) return;
        n[i] = uint32_t(v);
        if (*end != '.') return;
        p = end + 1;
    }
}

void getversion(osversion* v) {
    memset(v, 0, sizeof *v);
    utsname u;
    if (uname(&u) != 0) return;
    uint32_t n[3];
    releasenumbers(u.release, n);
    v->major = n[0];
    v->minor = n[1];
    v->build = n[2];
    v->platformid = platformlinux;
    snprintf(v->csdversion, sizeof v->csdversion, "%s", u.version);
    snprintf(v->sysname, sizeof v->sysname, "%s", u.sysname);
}

void getsysteminfo(systeminfo* s) {
#if defined(__x86_64__)
    s->architecture = 9;
    s->processortype = 8664;
#elif defined(__aarch64__)
    s->architecture = 12;  // Windows' number for ARM64
    s->processortype = 0;
#else
    s->architecture = 0;
    s->processortype = 586;
#endif
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        s->processors = uint32_t(CPU_COUNT(&set));
    else
        s->processors = 1;
}

// Value in kB of one "Name:   1234 kB" line of a /proc file, or 0.
static uint64_t prockilobytes(const char* path, const char* name) {
    char text[16384];
    if (!readsystemfile(path, text, sizeof text)) return 0;
    const size_t len = strlen(name);
    for (const char* line = text; line; line = strchr(line, '\n')) {
        if (*line == '\n') line++;
        if (strncmp(line, name, len) == 0 && line[len] == ':') return strtoull(line + len + 1, nullptr, 10);
    }
    return 0;
}

// A byte count narrowed to the address width of the build, saturating as a
// 32-bit program's memory status does above 4 GiB.
static uintptr_t addresswide(uint64_t bytes) {
    if (bytes > UINTPTR_MAX) return UINTPTR_MAX;
    return uintptr_t(bytes);
}

void getmemorystatus(memorystatus* m) {
    m->totalphys = addresswide(prockilobytes("/proc/meminfo", "MemTotal") * 1024);
    m->availphys = addresswide(prockilobytes("/proc/meminfo", "MemAvailable") * 1024);
#if defined(__x86_64__)
    const uint64_t space = uint64_t(1) << 47;  // x86-64 user address space
#elif defined(__aarch64__)
    const uint64_t space = uint64_t(1) << 48;  // AArch64 user address space, 48-bit addresses
#else
    const uint64_t space = uint64_t(1) << 32;  // 32-bit process on a 64-bit kernel
#endif
    uint64_t used = prockilobytes("/proc/self/status", "VmSize") * 1024;
    m->totalvirtual = addresswide(space);
    m->availvirtual = addresswide(used < space ? space - used : 0);
}

void* alignedalloc(size_t alignment, size_t bytes) {
    return aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void alignedfree(void* p) { free(p); }

void* pagealloc(size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void pagefree(void* region, size_t bytes) {
    if (region) munmap(region, bytes ? bytes : 1);
}

void guardstandarddescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int n = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (n >= 0 && n != fd) {
            dup2(n, fd);
            close(n);
        }
    }
}

void ignorewritesignals() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

void dropconsole() {
    fflush(stdout);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    clearerr(stdout);
}

static bool consoleisterminal() { return isatty(STDOUT_FILENO); }

void lineconsole() {
    if (!consoleisterminal()) setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void consolewriteraw(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, text, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        text += n;
        left -= size_t(n);
    }
}

FILE* openlogfile(const char* name, char* reason, size_t reasonsize) {
    // Without waiting: a FIFO or a device is refused, never opened for good.
    const int fd = open(name, O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        snprintf(reason, reasonsize, "%s", strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        snprintf(reason, reasonsize, "not a regular file");
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "a+");
    if (!f) {
        snprintf(reason, reasonsize, "%s", strerror(errno));
        close(fd);
    }
    return f;
}

// A write lock on the whole file, owned by the open file: it conflicts with
// the POSIX record locks that Wine takes for a Windows run's LockFileEx and
// works over NFS, where flock locks may not.
static lockresult lockwith(FILE* f, int command) {
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    while (fcntl(fileno(f), command, &whole) != 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EACCES ? lockbusy : lockunsupported;
    }
    return lockheld;
}

lockresult trylockfile(FILE* f) { return lockwith(f, F_OFD_SETLK); }
lockresult waitlockfile(FILE* f) { return lockwith(f, F_OFD_SETLKW); }

const int stopsignals[3] = {SIGINT, SIGTERM, SIGHUP};
// What the signal handlers reach, for which a signal brings no argument:
// the run's stop handler, and the terminal as the program found it, restored
// where a stop comes during a raw key wait.
static struct {
    void (*stophandler)(int);
    termios savedterminal;
    volatile sig_atomic_t terminalraw;
} signalstate;

static void onstopsignal(int sig) {
    const int saved = errno;
    if (signalstate.stophandler) signalstate.stophandler(sig);
    errno = saved;
}

void catchstopsignals(void (*handler)(int sig)) {
    signalstate.stophandler = handler;
    struct sigaction sa = {};
    sa.sa_handler = onstopsignal;
    sigemptyset(&sa.sa_mask);
    for (int s : stopsignals) sigaddset(&sa.sa_mask, s);
    sa.sa_flags = SA_RESTART;
    for (int s : stopsignals) sigaction(s, &sa, nullptr);
}

void releasestopsignals() {
    for (int s : stopsignals) signal(s, SIG_DFL);
}

void endbysignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

const char* signalname(int sig) {
    switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

int stopexitstatus(int sig) { return 128 + sig; }
const char stopstatuswords[] = "128 + n stopped by signal n (SIGINT, SIGTERM or SIGHUP)";

static void restoreterminal() {
    if (signalstate.terminalraw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &signalstate.savedterminal);
        signalstate.terminalraw = 0;
    }
}

static void restoreonsignal(int sig) {
    restoreterminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void readkey() {
    unsigned char c;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &signalstate.savedterminal) != 0) {
        (void)!read(STDIN_FILENO, &c, 1);
        return;
    }
    struct sigaction sa = {}, oldint, oldterm, oldhup, oldquit;
    sa.sa_handler = restoreonsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldint);
    sigaction(SIGTERM, &sa, &oldterm);
    sigaction(SIGHUP, &sa, &oldhup);
    sigaction(SIGQUIT, &sa, &oldquit);

    termios raw = signalstate.savedterminal;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signalstate.terminalraw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    (void)!read(STDIN_FILENO, &c, 1);
    restoreterminal();

    sigaction(SIGINT, &oldint, nullptr);
    sigaction(SIGTERM, &oldterm, nullptr);
    sigaction(SIGHUP, &oldhup, nullptr);
    sigaction(SIGQUIT, &oldquit, nullptr);
}

int threadprocessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

extern char** environ;

void runbeside(const char* name, char* const argv[], childrun* r) {
    memset(r, 0, sizeof *r);
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    char* slash = nullptr;
    if (n > 0) {
        self[n] = 0;
        slash = strrchr(self, '/');
    }
    if (!slash) {
        r->outcome = childnotfound;
        snprintf(r->reason, sizeof r->reason, "%s", strerror(n < 0 ? errno : ENOENT));
        return;
    }
    *slash = 0;
    snprintf(r->path, sizeof r->path, "%s/%.63s", self, name);
    fflush(stdout);
    execve(r->path, argv, environ);
    r->outcome = childnotstarted;
    snprintf(r->reason, sizeof r->reason, "%s", strerror(errno));
}

char** environmententries() { return environ; }
void unsetenvironment(const char* name) { unsetenv(name); }
void setenvironment(const char* name, const char* value) { setenv(name, value, 1); }


