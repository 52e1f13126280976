// avxstart: starts kestrel, the AVX build of the CPU benchmark, where the
// processor reports AVX; otherwise records in the log that it cannot run.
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
#include "hostinfo.h"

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

// kestrel beside this program, found from the running program itself.
static std::string kestrelpath() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "kestrel";
    self[n] = 0;
    std::string dir(self);
    size_t slash = dir.rfind('/');
    return (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/kestrel";
}

// Runs kestrel with R, T and M directly, without a shell, and passes on its
// exit status.
static int startkestrel(const avxoptions& o) {
    const std::string path = kestrelpath();
    std::string r = std::to_string(o.passes), t = std::to_string(o.threads), m = std::to_string(o.minutes);
    char* argv[] = {const_cast<char*>("kestrel"), const_cast<char*>("R"), r.data(), const_cast<char*>("T"),
                    t.data(), const_cast<char*>("M"), m.data(), nullptr};
    fflush(stdout);
    pid_t pid;
    int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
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
    FILE* log = fopen("TarnelLog.txt", "a+");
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
    fclose(log);
    printf("\n Press Enter\n");
    waitenter();
    return 0;
}

int main(int argc, char** argv) {
    identify();
    avxoptions o = computeavxoptions(argc, argv, cpuident.cpucount);
    return cpuident.hasavx ? startkestrel(o) : cannotrun(o);
}
