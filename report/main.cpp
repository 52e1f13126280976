// zorbin-report: reads the suite's logs and summarises, exports, compares or
// plots the runs they hold.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "logmodel.h"
#include "outputs.h"
#include "programhelp.h"

static const char usage[] =
    "Usage: zorbin-report [--csv | --json] LOG...\n"
    "       zorbin-report compare LOG...\n"
    "       zorbin-report plot LOG... -o FILE.png|FILE.svg\n"
    "\n"
    "Reads TarnelLog.txt, QuorvLog.txt and CudaLog.txt files (written on Linux or\n"
    "Windows) and splits them into runs; - reads standard input.\n"
    "\n"
    "  (no command)  one summary per run: program, date, machine, rows, checks, end\n"
    "  --csv         one record per row, with the run's and the machine's fields\n"
    "  --json        the same records as JSON (format \"zorbin-report rows\", version 1)\n"
    "  compare       one table per program, a line per row, a column per machine\n"
    "                and thread count: the median of its runs, how many, their\n"
    "                spread, and the ratio to the first column\n"
    "  plot          MFLOPS against words for 2, 8 and 32 operations per word, a\n"
    "                line per machine, drawn by gnuplot\n"
    "\n"
    "Lines that cannot be read are named on standard error with file and line; the\n"
    "rest is still read.\n"
    "\n"
    "Exit status: 0; 1 when anything could not be read; 2 for a wrong command line.\n";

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
    if (args[0] == "--csv" || args[0] == "--json" || args[0] == "compare" || args[0] == "plot") {
        mode = args[0];
        args.erase(args.begin());
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); i++) {
        if (mode == "plot" && args[i] == "-o" && i + 1 < args.size()) {
            image = args[++i];
            continue;
        }
        // An option this command does not know is a wrong command line, not a file.
        if (args[i].size() > 1 && args[i][0] == '-') {
            fprintf(stderr, "zorbin-report: unknown option %s\n\n%s", args[i].c_str(), usage);
            return 2;
        }
        files.push_back(args[i]);
    }
    if (files.empty() || (mode == "plot" && image.empty())) {
        fputs(usage, stderr);
        return 2;
    }
    logcontents logs;
    for (const std::string& f : files) {
        std::ostringstream text;
        if (f == "-") {
            text << std::cin.rdbuf();
            readlog("(standard input)", text.str(), &logs);
            continue;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(f, ec)) {
            logs.problems.push_back({f, 0, "is a directory"});
            continue;
        }
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            logs.problems.push_back({f, 0, std::string("cannot be read: ") + strerror(errno)});
            continue;
        }
        text << in.rdbuf();
        readlog(f, text.str(), &logs);
    }
    for (const readproblem& p : logs.problems) {
        if (p.line)
            fprintf(stderr, "zorbin-report: %s:%d: %s\n", p.file.c_str(), p.line, p.what.c_str());
        else
            fprintf(stderr, "zorbin-report: %s: %s\n", p.file.c_str(), p.what.c_str());
    }
    if (mode == "summary") writesummaries(stdout, logs);
    if (mode == "--csv") writecsv(stdout, logs);
    if (mode == "--json") writejson(stdout, logs);
    if (mode == "compare") writecomparison(stdout, logs);
    if (mode == "plot") {
        const std::string error = writeplot(logs, image);
        if (!error.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", image.c_str(), error.c_str());
            return 1;
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "zorbin-report: cannot write standard output: %s\n", strerror(errno ? errno : EIO));
        return 1;
    }
    return logs.problems.empty() ? 0 : 1;
}
