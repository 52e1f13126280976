// zorbin-report: reads the suite's logs and summarises, exports, compares,
// checks, plots or pages the runs they hold.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "html.h"
#include "logmodel.h"
#include "outputs.h"
#include "programhelp.h"
#include "sources.h"

static const char usage[] =
    "Usage: zorbin-report [--csv | --json] LOG...\n"
    "       zorbin-report compare LOG...\n"
    "       zorbin-report check BASELINE LOG... [--tolerance N%]\n"
    "       zorbin-report plot LOG... -o FILE.png|FILE.svg\n"
    "       zorbin-report html LOG... -o FILE.html\n"
    "\n"
    "Reads TarnelLog.txt, QuorvLog.txt and CudaLog.txt files (written on Linux or\n"
    "Windows) and splits them into runs; - reads standard input. NAME=LOG names\n"
    "the file's runs NAME in a comparison; else the shortest distinct part of the\n"
    "path names them. A file given twice is read once.\n"
    "\n"
    "  (no command)  one summary per run: program, date, machine, rows, checks, end\n"
    "  --csv         one record per row and reliability report, with the run's and\n"
    "                the machine's fields\n"
    "  --json        the same records as JSON (format \"zorbin-report rows\", version 1)\n"
    "  compare       one table per program (reliability runs apart), a line per\n"
    "                row, a column per file, machine, thread count and build: the\n"
    "                median of its runs, how many, their spread, and the ratio to\n"
    "                the first column\n"
    "  check         lists each row of the logs below the baseline's median for its\n"
    "                program, threads, test, words and operations by more than the\n"
    "                tolerance (default: the baseline's spread, at least 5%), and\n"
    "                each failed row; BASELINE is a log or a JSON of --json\n"
    "  plot          MFLOPS against words for 2, 8 and 32 operations per word, a\n"
    "                line per column (and MFLOPS against minutes for reliability\n"
    "                runs), drawn by gnuplot\n"
    "  html          one self-contained page: the comparison, its charts, each\n"
    "                machine and how each run ended\n"
    "\n"
    "Lines that cannot be read (a damaged figure among them) are named on standard\n"
    "error with file and line; the rest is still read.\n"
    "\n"
    "Exit status: 0; 1 when anything could not be read, or check listed a row or\n"
    "checked none; 2 for a wrong command line.\n";

static int wrongcommandline(const std::string& what) {
    fprintf(stderr, "zorbin-report: %s\n\n%s", what.c_str(), usage);
    return 2;
}

// Reads one source into logs; its runs carry its label.
static void readsource(const logsource& s, logcontents* logs) {
    const size_t first = logs->runs.size();
    if (s.path == "-") {
        readlogfile("(standard input)", stdin, logs);
    } else {
        struct stat st;
        FILE* in = nullptr;
        if (stat(s.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            logs->problems.push_back({s.path, 0, "is a directory"});
        } else if (!(in = fopen(s.path.c_str(), "rb"))) {
            logs->problems.push_back({s.path, 0, std::string("cannot be read: ") + strerror(errno)});
        } else {
            readlogfile(s.path, in, logs);
            fclose(in);
        }
    }
    for (size_t i = first; i < logs->runs.size(); i++) logs->runs[i].source = s.label;
}

// The same file named twice (by any path) is read once.
static std::vector<logsource> distinctsources(const std::vector<logsource>& given) {
    struct seenfile {
        dev_t device;
        ino_t inode;
        std::string path;
    };
    std::vector<logsource> kept;
    std::vector<seenfile> seen;
    for (const logsource& s : given) {
        struct stat st;
        if (s.path != "-" && stat(s.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            auto same = std::find_if(seen.begin(), seen.end(), [&](const seenfile& f) { return f.device == st.st_dev && f.inode == st.st_ino; });
            if (same != seen.end()) {
                fprintf(stderr, "zorbin-report: %s: the same file as %s, read once\n", s.path.c_str(), same->path.c_str());
                continue;
            }
            seen.push_back({st.st_dev, st.st_ino, s.path});
        }
        kept.push_back(s);
    }
    return kept;
}

static void writeproblems(const logcontents& logs) {
    for (const readproblem& p : logs.problems) {
        if (p.line)
            fprintf(stderr, "zorbin-report: %s:%d: %s\n", p.file.c_str(), p.line, p.what.c_str());
        else
            fprintf(stderr, "zorbin-report: %s: %s\n", p.file.c_str(), p.what.c_str());
    }
}

// The baseline of check: a JSON of --json, or logs.
static bool readbaseline(const logsource& s, baseline* b) {
    b->name = s.path;
    FILE* in = s.path == "-" ? stdin : fopen(s.path.c_str(), "rb");
    if (!in) {
        fprintf(stderr, "zorbin-report: %s: cannot be read: %s\n", s.path.c_str(), strerror(errno));
        return false;
    }
    int c;
    while ((c = fgetc(in)) == ' ' || c == '\n' || c == '\r' || c == '\t') {
    }
    if (c != EOF) ungetc(c, in);
    bool ok = true;
    if (c == '{') {
        std::string text;
        char buffer[1 << 16];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        const std::string why = baselinefromjson(text, b);
        if (!why.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", s.path.c_str(), why.c_str());
            ok = false;
        }
    } else {
        logcontents logs;
        readlogfile(s.path, in, &logs);
        writeproblems(logs);
        ok = logs.problems.empty();
        baselinefromlogs(logs, b);
    }
    if (in != stdin) fclose(in);
    return ok;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || ishelpword(args[0].c_str())) {
        fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        printf("zorbin-report, rows format version 1\n");
        return 0;
    }
    std::string mode = "summary", image;
    double tolerance = -1;
    for (const char* m : {"--csv", "--json", "compare", "plot", "check", "html"})
        if (args[0] == m) {
            mode = m;
            args.erase(args.begin());
        }
    std::vector<logsource> sources;
    for (size_t i = 0; i < args.size(); i++) {
        if ((mode == "plot" || mode == "html") && args[i] == "-o" && i + 1 < args.size()) {
            image = args[++i];
            continue;
        }
        if (mode == "check" && args[i] == "--tolerance" && i + 1 < args.size()) {
            std::string t = args[++i];
            if (!t.empty() && t.back() == '%') t.pop_back();
            char* end = nullptr;
            tolerance = t.empty() || t.find_first_not_of("0123456789.") != std::string::npos ? -1 : strtod(t.c_str(), &end) / 100;
            if (!(tolerance >= 0 && tolerance < 1) || *end) return wrongcommandline("--tolerance takes a share from 0% to 99%, not " + args[i]);
            continue;
        }
        // An option this command does not know is a wrong command line, not a file.
        if (args[i].size() > 1 && args[i][0] == '-') return wrongcommandline("unknown option " + args[i]);
        sources.push_back(sourceof(args[i]));
    }
    const size_t needed = mode == "check" ? 2 : 1;
    if (sources.size() < needed || ((mode == "plot" || mode == "html") && image.empty())) {
        fputs(usage, stderr);
        return 2;
    }
    baseline base;
    bool baselineread = true;
    if (mode == "check") {
        baselineread = readbaseline(sources[0], &base);
        sources.erase(sources.begin());
    }
    sources = distinctsources(sources);
    labelsources(&sources);
    logcontents logs;
    for (const logsource& s : sources) readsource(s, &logs);
    writeproblems(logs);
    bool listed = false;
    if (mode == "summary") writesummaries(stdout, logs);
    if (mode == "--csv") writecsv(stdout, logs);
    if (mode == "--json") writejson(stdout, logs);
    if (mode == "compare") writecomparison(stdout, logs);
    if (mode == "check") listed = !writecheck(stdout, base, logs, tolerance, sources.size());
    if (mode == "plot" || mode == "html") {
        const std::string error = mode == "plot" ? writeplot(logs, image) : writehtml(logs, image);
        if (!error.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", image.c_str(), error.c_str());
            return 1;
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "zorbin-report: cannot write standard output: %s\n", strerror(errno ? errno : EIO));
        return 1;
    }
    return logs.problems.empty() && baselineread && !listed ? 0 : 1;
}
