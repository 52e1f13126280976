// avxstart: starts kestrel, the AVX build of the CPU benchmark, where the
// processor reports AVX; otherwise records in the log that it cannot run.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "avxoptions.h"
#include "console.h"
#include "buildbanner.h"
#include "hostinfo.h"
#include "programhelp.h"
#include "runcontrol.h"

extern char** environ;

static const char title[] = "64 Bit MP AVX Zorbin 2";
static const char separator[] = "##############################################\n\n";

#ifdef AVXSTART_WITHOUT_AVX
// Test build: the processor identification with its AVX bit cleared.
static void maskedcpuid(uint32_t leaf, uint32_t regs[4]) {
    cpuidinstruction(leaf, regs);
    if (leaf == 1) regs[2] &= ~(1u << 28);
}
#endif

static void identify() {
#ifdef AVXSTART_WITHOUT_AVX
    hostinputs in;
    gathersystem(&in);
    in.cpuid = maskedcpuid;
    buildinfolines(in);
#else
    hostinfo();
#endif
}

// kestrel beside this program, found from the running program itself; empty
// when the program's own path cannot be found (never the current directory
// or the PATH).
static std::string kestrelpath(std::string* why) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        *why = strerror(n < 0 ? errno : ENOENT);
        return "";
    }
    self[n] = 0;
    std::string dir(self);
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos) {
        *why = "not an absolute path";
        return "";
    }
    return dir.substr(0, slash) + "/kestrel";
}

// kestrel while it runs; the stop signals that another process sends to
// avxstart are passed on to it. Those the terminal sends (Ctrl-C, a hang-up)
// reach kestrel itself, as a member of the same process group.
static volatile pid_t child = 0;

static void passon(int sig, siginfo_t* info, void*) {
    if (child > 0 && info->si_code != SI_KERNEL) kill(child, sig);
}

static void passsignals() {
    struct sigaction sa = {};
    sa.sa_sigaction = passon;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

// Runs kestrel with R, T and M directly, without a shell, and passes on its
// exit status.
static int startkestrel(const avxoptions& o) {
    std::string why;
    const std::string path = kestrelpath(&why);
    if (path.empty()) {
        printf(" Cannot find kestrel: the path of this program cannot be read (%s)\n", why.c_str());
        return 1;
    }
    std::string r = std::to_string(o.passes), t = std::to_string(o.threads), m = std::to_string(o.minutes);
    char* argv[] = {const_cast<char*>("kestrel"), const_cast<char*>("R"), r.data(), const_cast<char*>("T"),
                    t.data(), const_cast<char*>("M"), m.data(), nullptr};
    fflush(stdout);
    pid_t pid;
    // The stop signals wait until kestrel's process id is known; kestrel
    // starts with them open.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
    sigprocmask(SIG_BLOCK, &stops, &before);
    passsignals();
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &before);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    int error = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (!error) child = pid;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (error) {
        printf(" Cannot start %s: %s\n", path.c_str(), strerror(error));
        return 1;
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            printf(" Lost %s: %s\n", path.c_str(), strerror(errno));
            return 1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    printf(" %s ended by signal %d\n", path.c_str(), WTERMSIG(status));
    return 128 + WTERMSIG(status);
}

// The record that AVX is missing, on the console and in the CPU benchmarks' log.
static int cannotrun(const avxoptions& o) {
    printf("\n\n");
    char date[26];
    datetext(date);
    FILE* log = openrunlog("TarnelLog.txt");
    if (!log) {
        printf(" Cannot open results file \n\n");
        printf(" Press Enter\n");
        waitenter();
        return 0;
    }
    for (int i = 0; i < infolinecount; i++) printf("%s\n", infolines[i]);
    printf("\n");
    fprintf(log, "\n%s", separator);
    for (int i = 1; i < infolinecount; i++) fprintf(log, "%s \n", infolines[i]);
    printf("  %s, %d Threads, %s\n", title, o.threads, date);
    fprintf(log, "  %s, %d Threads, %s\n", title, o.threads, date);
    printf("  Cannot run, AVX instructions not available\n\n");
    fprintf(log, "  Cannot run, AVX instructions not available\n\n");
    const bool written = closerunlog(log);
    printf("\n Press Enter\n");
    waitenter();
    return written ? 0 : 1;
}

static const char usage[] =
    "Usage: avxstart [R passes] [T threads] [M minutes]\n"
    "\n"
    "Starts kestrel, the AVX build of the CPU benchmark, from the directory of this\n"
    "program, where the processor reports AVX, with R, T and M (see kestrel --help;\n"
    "without R: 2500 x the processors, without T: the processors). Without AVX it\n"
    "records in TarnelLog.txt that kestrel cannot run, and waits for Enter.\n"
    "\n"
    "Exit status: kestrel's own; 1 when kestrel cannot be found or started; 0 after\n"
    "the record that AVX is missing.\n";

int main(int argc, char** argv) {
    programstart();
    if (answerhelp(argc, argv, usage, "avxstart, built by " BUILDCOMPILER " for " BUILDTARGET)) return 0;
    identify();
    avxoptions o = computeavxoptions(argc, argv, cpuident.cpucount);
    return cpuident.hasavx ? startkestrel(o) : cannotrun(o);
}
