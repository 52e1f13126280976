#include "windowsrun.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2epatterns.h"

std::string linuxprogram(const std::string& name) { return std::string(BINDIR) + "/" + name; }
std::string windowsprogram(const std::string& name) { return std::string(WINBINDIR) + "/" + name + ".exe"; }

std::string withoutcr(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// Wine itself, on a loaded machine, now and then fails to start a program
// ("ShellExecuteEx failed: Internal error") before any of it ran: that start
// is tried again, twice at most; a program that ran is never run twice.
static bool winecouldnotstart(const runresult& r) {
    return (r.out + r.err).find("ShellExecuteEx failed") != std::string::npos;
}

runresult runwindows(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                     std::vector<std::string> env) {
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("WINEDEBUG=-all");
    runresult r = runprogram("/usr/bin/wine", argv, dir, env);
    for (int again = 0; again < 2 && winecouldnotstart(r); again++) r = runprogram("/usr/bin/wine", argv, dir, env);
    r.out = withoutcr(r.out);
    r.err = withoutcr(r.err);
    return r;
}

std::vector<std::string> rows(const std::string& text) {
    static const std::regex cpu(R"( (Data in & out|Calculate only|Calculate     |Shared Memory |Data out only )( +[0-9]+ +[0-9]+ +[0-9]+) +[0-9.]+ +[0-9]+ +([0-9.]+ +(Yes|No)))");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, m, cpu)) out.push_back(m[1].str() + m[2].str() + " " + m[3].str());
    return out;
}

// A line with what differs between two runs and two systems masked: dates,
// the system's version line and name, the compiler's version, the steal
// share, the pressure and the cgroup quota that only Linux counts, the power
// that only Linux reads (and each system's reason where it cannot), a limit
// or peak that one run measured on a loaded machine, and every number with the
// blanks that align it.
std::string masked(std::string l) {
    l = std::regex_replace(l, std::regex(datepattern), "DATE");
    l = std::regex_replace(l, std::regex(R"(, measured on a loaded machine \(processor time [0-9.]+%\): not this machine's (peak|limit)$)"), "");
    if (l.rfind("  State after ", 0) == 0)
        l = std::regex_replace(l, std::regex(R"(, (steal|pressure|throttled) [0-9]+\.[0-9]%|, quota [0-9.]+ processors|, power [0-9.]+ W \([^)]*\)|, energy not readable: [^,]*)"), "");
    l = std::regex_replace(l, std::regex(R"(^  (Linux|Windows NT)  Version .*)"), "  SYSTEM VERSION");
    l = std::regex_replace(l, std::regex(R"(\b(Linux|Windows)\b)"), "SYSTEM");
    l = std::regex_replace(l, std::regex(R"(GCC [^ ,]+)"), "GCC");
    return std::regex_replace(l, std::regex(R"( *-?[0-9][0-9.]*)"), " #");
}

void expectsamelayout(const std::string& linuxtext, const std::string& windowstext, const std::string& what) {
    std::vector<std::string> a = splitlines(linuxtext), b = splitlines(windowstext);
    ASSERT_EQ(a.size(), b.size()) << what << "\nLinux:\n" << linuxtext << "\nWindows:\n" << windowstext;
    for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(masked(a[i]), masked(b[i])) << what << " line " << i;
}

// The process of a Windows program that Wine runs: the one whose command
// line is the program's Windows path (Z:\\dir\\name.exe ...), not the
// launcher's.
static int windowsprocess(const std::string& dirname, const std::string& exe) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    int found = 0;
    for (dirent* e; (e = readdir(proc)) && !found;) {
        const int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f("/proc/" + std::string(e->d_name) + "/cmdline");
        std::stringstream text;
        text << f.rdbuf();
        const std::string cmdline = text.str();
        if (cmdline.rfind("Z:\\", 0) == 0 && cmdline.find(dirname) != std::string::npos &&
            cmdline.find(exe) != std::string::npos)
            found = pid;
    }
    closedir(proc);
    return found;
}

int waitwindowsprocess(const std::string& dir, const std::string& exe) {
    const std::string dirname = dir.substr(dir.rfind('/') + 1);
    int pid = 0;
    for (int i = 0; i < 100 && !(pid = windowsprocess(dirname, exe)); i++) usleep(100000);
    return pid;
}

