// zorbin-report: reads the suite's logs and summarises, exports, compares,
// checks, plots or pages the runs they hold.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "check.h"
#include "figures.h"
#include "files.h"
#include "fleet.h"
#include "html.h"
#include "logmodel.h"
#include "outputs.h"
#include "platform.h"
#include "metrics.h"
#include "outputfile.h"
#include "programhelp.h"
#include "filearguments.h"
#include "sources.h"
#include "verdictphrases.h"

// Turns a command line into one mode, a list of log sources and a few output paths, then reads the
// logs and writes what that mode asks for. main hands over to run, which parses the arguments,
// refuses outputs that clash with inputs, reads a baseline if the mode needs one, and feeds each
// source through readsource into one shared logcontents. The summary, CSV, JSON and comparison
// modes work from a callback that sees each run as it is read; the others wait until the sources
// are read and work from what logcontents holds. Problems gathered while reading go to standard
// error and also decide the exit status at the end of run. The order matters: sources are
// deduplicated before they are labelled, and labelled before they are read.
static const char usage[] =
    "Usage: zorbin-report [--csv | --json] LOG...\n"
    "       zorbin-report compare LOG...\n"
    "       zorbin-report check BASELINE LOG... [--tolerance N%] [--accept-partial]\n"
    "       zorbin-report plot LOG... -o FILE.png|FILE.svg\n"
    "       zorbin-report html LOG... -o FILE.html\n"
    "       zorbin-report processors LOG...\n"
    "       zorbin-report metrics LOG... [-o FILE.prom]\n"
    "       zorbin-report fleet NODE=LOG... [--status FILE] [--baseline FILE [--check FILE]]\n"
    "                           [--title TEXT] [--json FILE] [--states FILE] [--metrics FILE.prom]\n"
    "                           [-o FILE.html]\n"
    "\n"
    "Reads TarnelLog.txt, QuorvLog.txt and CudaLog.txt files (written on Linux or\n"
    "Windows) and splits them into runs; - reads standard input. NAME=LOG names\n"
    "the file's runs NAME in a comparison; else the shortest distinct part of the\n"
    "path names them. A file given twice is read once. A LOG with * or ? that\n"
    "names no file itself is the files it matches, in sorted order, as the shell\n"
    "would expand it (for cmd.exe, which does not): \"run/fn*/TarnelLog.txt\";\n"
    "@LIST reads the LOGs from the file LIST, one a line.\n"
    "\n"
    "  (no command)  one summary per run: program, date, machine, rows, checks, end\n"
    "  --csv         one record per row and reliability report, with the run's and\n"
    "                the machine's fields, and one per processor verdict of a CPU\n"
    "                reliability run (record \"verdict\")\n"
    "  --json        the same records as JSON (format \"zorbin-report rows\", version 1),\n"
    "                the verdicts in an array of their own\n"
    "  compare       one table per program (reliability runs apart), a line per\n"
    "                row, a column per file, machine, thread count and build: the\n"
    "                median of its runs, how many, their spread, and the ratio to\n"
    "                the first column\n"
    "  check         lists each row of the logs below the baseline's median for its\n"
    "                program, threads, test, words and operations by more than the\n"
    "                tolerance (default: the baseline's spread, at least 5%), each\n"
    "                failed row, and each run that failed, did not run, or did not\n"
    "                finish its table or reliability test (stopped, cut short, rows\n"
    "                missing), which fails the check unless --accept-partial accepts\n"
    "                the unfinished ones; BASELINE is a log or a JSON of --json;\n"
    "                a BASELINE alone is read and its passed rows counted\n"
    "  plot          MFLOPS against words for 2, 8 and 32 operations per word, a\n"
    "                line per column (and MFLOPS against minutes for reliability\n"
    "                runs), drawn by gnuplot\n"
    "  html          one self-contained page: the comparison, its charts, each\n"
    "                machine and how each run ended, and a grid of each reliability\n"
    "                run's processors with the failing ones marked\n"
    "  processors    where the CPU reliability runs found wrong words, a line each:\n"
    "                \"on processor 5 (package 0, core 5), again in 9 of 10 retests\",\n"
    "                and each run that did not pass without naming a processor; each\n"
    "                GPU device of a run of several that did not pass, with its\n"
    "                outcome and the multiprocessor its wrong words were computed on\n"
    "  fleet         each node (NAME=LOG, a log that is not there included) in one\n"
    "                state: failed, stopped, killed or hung, no log, never ran, below\n"
    "                the baseline, below the fleet (its median of each row, by more\n"
    "                than its spread, at least 5%, on half the node's rows), passed;\n"
    "                the nodes that do not pass first, and the host list to run\n"
    "                again. --status FILE reads the fleet job's \"NODE STATUS\" lines\n"
    "                (an exit status, or running, nostatus, never); --baseline FILE\n"
    "                checks each node against it, --check FILE writes that check;\n"
    "                --title TEXT heads every output; --json FILE writes the nodes\n"
    "                as JSON, --states FILE their \"NODE STATUS STATE\" lines,\n"
    "                --metrics FILE.prom each node's state and ratio as metrics, -o\n"
    "                FILE.html a page with a grid of the nodes\n"
    "  metrics       the last run of each log and program as Prometheus's text\n"
    "                format (prom is the same), for node_exporter's textfile\n"
    "                collector: passed or not, how it ended and when, its rows' or\n"
    "                reports' MFLOPS, the processors and devices that computed wrong\n"
    "                words, the machine's state after it (power included), the\n"
    "                MFLOPS per watt, the build; -o FILE.prom\n"
    "                writes it under a temporary name and renames it\n"
    "\n"
    "Lines that cannot be read (a damaged figure among them) are named on standard\n"
    "error with file and line; the rest is still read.\n"
    "\n"
    "Exit status: 0; 1 when anything could not be read, or check listed a row or\n"
    "a run that did not pass, or checked none; 2 for a wrong command line.\n";

// Returns the exit status as well as printing, so that a caller can refuse an argument with a
// single return statement.
static int wrongcommandline(const std::string& what) {
    fprintf(stderr, "zorbin-report: %s\n\n%s", what.c_str(), usage);
    return 2;
}

// Reads one source into logs; its runs carry its label.
static void readsource(const logsource& s, logcontents* logs) {
    // Earlier sources have already put their runs in logs, so the count before reading marks where
    // this source's runs begin. With 3 runs held and 2 more read, only runs 3 and 4 get this
    // label.
    const size_t first = logs->runs.size();
    const std::string name = shownpath(s.path);
    if (s.path == "-") {
        // Standard input is not closed here, unlike a file opened below, because this function did
        // not open it.
        readlogfile("(standard input)", stdin, logs);
    } else {
        struct stat st;
        FILE* in = nullptr;
        // fopen can open a directory for reading on Linux and fail only at the first read, so
        // directories are sorted out first. When stat itself fails, control goes on to fopen,
        // whose errno then gives the reason.
        if (stat(s.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            logs->problems.push_back({name, 0, "is a directory"});
        } else if (!(in = fopen(s.path.c_str(), "rb"))) {
            logs->problems.push_back({name, 0, std::string("cannot be read: ") + strerror(errno)});
        } else {
            readlogfile(name, in, logs);
            fclose(in);
        }
    }
    for (size_t i = first; i < logs->runs.size(); i++) logs->runs[i].source = s.label;
}

// Whether two paths name one regular file (by any link), or both standard input.
static bool samefile(const std::string& a, const std::string& b) {
    // "-" is no path, so it is compared as text before the file system is asked: it equals only
    // another "-", even if a file of that name exists.
    if (a == "-" || b == "-") return a == b;
    return sameregularfile(a, b);
}

// The same file named twice (by any path) is read once.
static std::vector<logsource> distinctsources(const std::vector<logsource>& given) {
    std::vector<logsource> kept;
    std::map<std::string, std::string> seen;  // each regular file's identity, and the path it was first given by
    for (const logsource& s : given) {
        // Standard input gets an empty identity and so skips the lookup. A source without an
        // identity is kept as it stands and is left for the reader to deal with.
        const std::string identity = s.path == "-" ? "" : regularfileidentity(s.path);
        if (!identity.empty()) {
            auto same = seen.find(identity);
            if (same != seen.end()) {
                fprintf(stderr, "zorbin-report: %s: the same file as %s, read once\n", shownpath(s.path).c_str(),
                        shownpath(same->second).c_str());
                continue;
            }
            seen[identity] = s.path;
        }
        kept.push_back(s);
    }
    return kept;
}

// Notices are printed here but do not count as failures: the exit status and the baseline's result
// look at problems only.
static void writeproblems(const logcontents& logs) {
    for (const readproblem& p : logs.notices) fprintf(stderr, "zorbin-report: %s:%d: %s\n", p.file.c_str(), p.line, p.what.c_str());
    for (const readproblem& p : logs.problems) {
        if (p.line)
            fprintf(stderr, "zorbin-report: %s:%d: %s\n", p.file.c_str(), p.line, p.what.c_str());
        else
            fprintf(stderr, "zorbin-report: %s: %s\n", p.file.c_str(), p.what.c_str());
    }
}

// The baseline of check: a JSON of --json, or logs. A JSON that cannot
// serve is no baseline at all; a log's damaged lines are named, and its
// other rows still serve.
enum class baselineread { whole, damaged, unusable };
static baselineread readbaseline(const logsource& s, baseline* b) {
    // Set before the file is opened, since the messages below, and those of baselinealone, name
    // the baseline by it.
    b->name = shownpath(s.path);
    FILE* in = s.path == "-" ? stdin : fopen(s.path.c_str(), "rb");
    if (!in) {
        fprintf(stderr, "zorbin-report: %s: cannot be read: %s\n", b->name.c_str(), strerror(errno));
        return baselineread::unusable;
    }
    // Its kind by its first byte that is no blank; the bytes read to find
    // it are the start of either reading.
    std::string head;
    // The length is tested before fgetc, so that no byte is taken from the stream and then lost
    // when head is full. Leading blanks stay in head: a file starting with two spaces and a brace
    // gives a head of three characters whose last is the brace. The limit keeps a file of nothing
    // but blanks from filling memory.
    for (int c; head.size() < longestline && (c = fgetc(in)) != EOF;) {
        head += char(c);
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
    }
    baselineread result = baselineread::whole;
    // An empty file leaves head empty, where back() may not be called; it is then read as a log.
    // Head is passed on to either reader because a pipe on standard input cannot be rewound.
    if (!head.empty() && head.back() == '{') {
        const std::string why = baselinefromjson(head, in, b);
        if (!why.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", b->name.c_str(), why.c_str());
            // No return here, so that the file is still closed below.
            result = baselineread::unusable;
        }
    } else {
        // These logs are local: the baseline keeps what baselinefromlogs takes from them, and
        // their problems are printed here because the caller's writeproblems will not see them.
        logcontents logs;
        readlogfile(b->name, in, &logs, head);
        writeproblems(logs);
        // The rows that could be read are still used after this; the callers keep the damage in
        // mind and end with status 1.
        if (!logs.problems.empty()) result = baselineread::damaged;
        baselinefromlogs(logs, b);
    }
    if (in != stdin) fclose(in);
    return result;
}

// The fleet job's record of its nodes' tasks, at most 16 MiB of it.
static bool readstatuses(const std::string& path, std::string* text) {
    int error = 0;
    // The reason comes back through error rather than errno, which later calls could have changed
    // by the time it is printed.
    if (readboundedfile(path, 16u << 20, text, &error)) return true;
    fprintf(stderr, "zorbin-report: %s: cannot be read: %s\n", shownpath(path).c_str(), strerror(error));
    return false;
}

// A baseline checked alone: that it reads whole and holds a passed row to
// check against, before a fleet's runs need it.
static int baselinealone(const logsource& s) {
    // Status 0 needs both a whole reading and at least one passed row. A damaged baseline with 12
    // passed rows still prints its count, with the damage mentioned, but returns 1.
    baseline b;
    const baselineread read = readbaseline(s, &b);
    if (read == baselineread::unusable) return 1;
    if (b.rows == 0) {
        fprintf(stderr, "zorbin-report: %s: holds no passed row to check against\n", b.name.c_str());
        return 1;
    }
    printf("Baseline %s: %zu passed rows%s\n", b.name.c_str(), b.rows, read == baselineread::whole ? "" : ", some lines damaged");
    return read == baselineread::whole ? 0 : 1;
}


// No output may replace a file it is made from: a log, the baseline, the
// fleet's status file, or the other output.
static bool outputisinput(const std::string& output, const std::vector<logsource>& sources, const std::string& statusfile,
                          const std::string& otheroutput) {
    // Returns true after naming the clash on standard error, so the caller has only to return its
    // status. An empty statusfile or otheroutput means there is none, and its test is skipped.
    for (const logsource& s : sources)
        if (samefile(output, s.path)) {
            fprintf(stderr, "zorbin-report: %s: is %s, one of the logs read; the output would replace it\n",
                    shownpath(output).c_str(), shownpath(s.path).c_str());
            return true;
        }
    // The names are compared as text as well as by file, so that two equal names match whatever
    // the file system says of them, for instance when the file is not there yet.
    if (!statusfile.empty() && (output == statusfile || samefile(output, statusfile))) {
        fprintf(stderr, "zorbin-report: %s: is %s, the status file read; the output would replace it\n", shownpath(output).c_str(),
                shownpath(statusfile).c_str());
        return true;
    }
    if (!otheroutput.empty() && (output == otheroutput || samefile(output, otheroutput))) {
        fprintf(stderr, "zorbin-report: %s: is %s, the other output; one would replace the other\n", shownpath(output).c_str(),
                shownpath(otheroutput).c_str());
        return true;
    }
    return false;
}

// Returns the exit status: 2 for a command line that cannot be carried out, 1 when something could
// not be read or written or a check did not pass, 0 otherwise. Refusals of the command line come
// before the logs are read.
static int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || ishelpword(args[0].c_str())) {
        // Asked for, the usage is the program's output and a success; with no arguments it is an
        // error message, so it goes to standard error with status 2.
        fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        printf("zorbin-report, rows format version 1\n");
        return 0;
    }
    std::string mode = "summary", image;
    // -1 stands for no tolerance given. It cannot be mistaken for a real one, because the parsing
    // below accepts only values from 0 up to but not including 1.
    double tolerance = -1;
    bool acceptpartial = false;
    std::string jsonfile, statusfile, fleetbaseline, checkfile, statesfile, metricsfile, title;
    for (const char* m : {"--csv", "--json", "compare", "plot", "check", "html", "processors", "fleet", "metrics", "prom"})
        if (args[0] == m) {
            mode = std::string(m) == "prom" ? "metrics" : m;
            args.erase(args.begin());
        }
    std::vector<logsource> sources;
    for (size_t i = 0; i < args.size(); i++) {
        // An option is taken only if a value follows it. A last "-o" without one, or "-o" in a
        // mode that has no such output, falls through to the unknown option message below.
        if ((mode == "plot" || mode == "html" || mode == "fleet" || mode == "metrics") && args[i] == "-o" && i + 1 < args.size()) {
            image = args[++i];
            continue;
        }
        if (mode == "fleet" && i + 1 < args.size()) {
            // Picks the variable the option fills, or null for an argument that is none of these
            // and goes on to the tests below. The value is stored unexamined, so a title may begin
            // with a dash; an option given twice keeps its last value.
            std::string* value = args[i] == "--json"       ? &jsonfile
                                 : args[i] == "--status"   ? &statusfile
                                 : args[i] == "--baseline" ? &fleetbaseline
                                 : args[i] == "--check"    ? &checkfile
                                 : args[i] == "--states"   ? &statesfile
                                 : args[i] == "--metrics"  ? &metricsfile
                                 : args[i] == "--title"    ? &title
                                                           : nullptr;
            if (value) {
                *value = args[++i];
                continue;
            }
        }
        if (mode == "check" && args[i] == "--accept-partial") {
            acceptpartial = true;
            continue;
        }
        if (mode == "check" && args[i] == "--tolerance" && i + 1 < args.size()) {
            std::string t = args[++i];
            // The percent sign may be left out: "5%" and "5" both become 0.05.
            if (!t.empty() && t.back() == '%') t.pop_back();
            char* end = nullptr;
            // The set of characters is checked first because strtod would also take signs,
            // exponents, "inf" and "nan". Text refused here becomes -1, which the range test below
            // rejects.
            tolerance = t.empty() || t.find_first_not_of("0123456789.") != std::string::npos ? -1 : strtod(t.c_str(), &end) / 100;
            // The order of the two tests matters: end is still null when strtod was not called,
            // but then the tolerance is -1 and *end is not reached. *end catches text that strtod
            // read only in part, so "1.2.3" is refused at its second point and "." at its start.
            // "100%" gives 1 and is out of range.
            if (!(tolerance >= 0 && tolerance < 1) || *end)
                return wrongcommandline("--tolerance takes a share from 0% to 99%, not " + printable(args[i]));
            continue;
        }
        // An option this command does not know is a wrong command line, not a file.
        if (args[i].size() > 1 && args[i][0] == '-') return wrongcommandline("unknown option " + printable(args[i]));
        // A lone "-" is one character long, so the option test above lets it through as a source.
        // One argument can add several sources, in the order the expansion lists them.
        const expandedfiles files = expandfileargument(args[i]);
        if (!files.error.empty()) return wrongcommandline(shownpath(args[i]) + ": " + files.error);
        for (const std::string& f : files.files) sources.push_back(sourceof(f));
    }
    // Counted after expansion, so a pattern matching a single file is also a baseline alone. The
    // tolerance and --accept-partial play no part then.
    if (mode == "check" && sources.size() == 1) return baselinealone(sources[0]);
    // A plot or page has nowhere to go without -o, and --check has nothing to compare with unless
    // --baseline is given. For metrics and fleet -o stays optional, as both can write their text
    // to standard output.
    if (sources.empty() || ((mode == "plot" || mode == "html") && image.empty()) || (!checkfile.empty() && fleetbaseline.empty())) {
        fputs(usage, stderr);
        return 2;
    }
    // No output may replace an input or another output.
    {
        // In check mode the baseline is still the first of the sources here, so it is covered too.
        // A fleet's baseline is held apart from them and has to be added.
        std::vector<logsource> inputs = sources;
        if (!fleetbaseline.empty()) inputs.push_back({fleetbaseline, fleetbaseline});
        const std::vector<std::string> outputs = {image, jsonfile, checkfile, statesfile};
        for (size_t i = 0; i < outputs.size(); i++) {
            if (outputs[i].empty()) continue;
            // Starting at i + 1 compares each pair of this list once, and an output is not
            // compared with itself, which would look like a clash.
            for (size_t k = i + 1; k < outputs.size(); k++)
                if (!outputs[k].empty() && outputisinput(outputs[i], inputs, statusfile, outputs[k])) return 2;
            // An output with no later one filled in never enters the loop above, so its inputs are
            // checked here, with no other output to compare.
            if (outputisinput(outputs[i], inputs, statusfile, "")) return 2;
        }
    }
    baseline base;
    // Stays true in modes that read no baseline, so that it does not affect their exit status.
    bool baselinewhole = true;
    if (mode == "fleet" && !fleetbaseline.empty()) {
        // Read before the logs, so that an unusable baseline ends the program before the longer
        // work starts.
        const baselineread read = readbaseline({fleetbaseline, fleetbaseline}, &base);
        if (read == baselineread::unusable) return 1;
        baselinewhole = read == baselineread::whole;
    }
    if (mode == "check") {
        // Done before the baseline is read, because standard input can be used up only once:
        // "check - -" is refused here instead of finding nothing left for the second reading.
        for (size_t i = 1; i < sources.size(); i++)
            if (samefile(sources[0].path, sources[i].path)) {
                fprintf(stderr, "zorbin-report: %s: the baseline is also one of the logs to check (%s)\n",
                        shownpath(sources[0].path).c_str(), shownpath(sources[i].path).c_str());
                return 2;
            }
        const baselineread read = readbaseline(sources[0], &base);
        if (read == baselineread::unusable) return 1;
        baselinewhole = read == baselineread::whole;
        // The baseline leaves the list before the rest are labelled and read, so it is not checked
        // against itself and is not counted in the number of sources given to writecheck.
        sources.erase(sources.begin());
    }
    // Duplicates must go before the labels are made: a label is the shortest part of a path that
    // tells it from the others, and a path listed twice has no such part.
    sources = distinctsources(sources);
    labelsources(&sources);
    logcontents logs;
    // The summary, CSV, JSON and comparison are written or gathered run by run
    // as the reader finishes each, and the run let go: a log of any length is
    // read in little memory.
    const bool streamed = mode == "summary" || mode == "--csv" || mode == "--json" || mode == "compare";
    jsonwriter json{stdout, {}, {}, {}};
    comparison compared;
    // The callbacks below hold this by reference, so the reading loop must set it before each
    // source. They need it because readsource labels the runs only after the whole file is read,
    // too late for a run that is written as it finishes.
    std::string label;  // of the source being read
    if (mode == "metrics") logs.finished = [&](runrecord& r, size_t) { r.source = label; };
    if (streamed) {
        if (mode == "--csv") writecsvheader(stdout);
        if (mode == "--json") jsonstart(&json);
        logs.finished = [&](runrecord& r, size_t index) {
            r.source = label;
            if (mode == "summary") writesummary(stdout, r);
            // The index starts at 0 and the numbers written at 1, so the first run is number 1 in
            // CSV and JSON alike.
            if (mode == "--csv") writecsvrun(stdout, r, index + 1);
            if (mode == "--json") jsonrun(&json, r, index + 1);
            if (mode == "compare") comparerun(&compared, r);
            // Must stay the last step, since it moves the record's contents away or drops them.
            // JSON and the comparison keep a reduced record; the summary and CSV are done with the
            // run once it is printed.
            r = mode == "--json" || mode == "compare" ? ownfieldsof(std::move(r)) : runrecord{};
        };
    }
    std::vector<std::string> nodes, missing;
    for (const logsource& s : sources) {
        label = s.label;
        // A fleet's node without a log is one of its findings, not a problem.
        if (mode == "fleet") {
            // Added before the test for a missing log, so nodes lists the missing ones too and
            // missing is a part of it.
            nodes.push_back(s.label);
            // A directory in a log's place (a node's failed run) is no log either.
            struct stat st;
            const bool exists = stat(s.path.c_str(), &st) == 0;
            // Only a log that is not there, or a directory in its place, counts as missing.
            // Another failure, such as a path that may not be searched, goes on to readsource and
            // becomes a problem that makes the exit status 1. errno is looked at only when stat
            // has just failed, as it means nothing after a success.
            if (s.path != "-" && ((!exists && errno == ENOENT) || (exists && S_ISDIR(st.st_mode)))) {
                missing.push_back(s.label);
                continue;
            }
        }
        readsource(s, &logs);
    }
    writeproblems(logs);
    if (mode == "fleet") {
        // The null pointer tells fleetof that no baseline was given; base itself is empty then and
        // must not be taken for one.
        fleetreport f = fleetof(logs, nodes, missing, fleetbaseline.empty() ? nullptr : &base);
        f.title = printable(title);
        if (!statusfile.empty()) {
            std::string text;
            // Leaves before the text or a file is written, so an unreadable status file gives no
            // report that lacks its statuses.
            if (!readstatuses(statusfile, &text)) return 1;
            takestatuses(text, &f);
        }
        std::string checked;
        if (f.checked) {
            bool passed = false;
            // A fleet has no --tolerance or --accept-partial, so -1 and false are passed. The
            // number of sources includes the nodes whose log is missing.
            checked = checktext(base, logs, -1, sources.size(), false, &passed);
            // A damaged baseline may lack rows that would have shown a node to be slow, so the
            // check does not count as passed even if each row compared was good. This is set
            // before writefleet and the other writers read f.
            f.checkpassed = passed && baselinewhole;
            f.checkfile = checkfile.empty() ? "" : shownpath(checkfile);
        }
        // The text first, where a fleet job writes its summary: the other
        // outputs after it.
        writefleet(stdout, f);
        fflush(stdout);
        bool failed = false;
        // An empty path means the output was not asked for. A failed write is remembered rather
        // than returned at once, so that one bad path does not cost the outputs after it.
        auto write = [&](const std::string& path, const std::string& text) {
            if (path.empty()) return;
            const std::string error = writewhole(path, text);
            if (!error.empty()) {
                fprintf(stderr, "zorbin-report: %s: %s\n", shownpath(path).c_str(), error.c_str());
                failed = true;
            }
        };
        write(checkfile, checked);
        write(statesfile, fleetstates(f));
        write(jsonfile, fleetjson(f));
        write(metricsfile, fleetmetrics(f));
        if (!image.empty()) write(image, fleetpage(f));
        if (failed) return 1;
    }
    bool listed = false;
    // Comes after the reading loop because the runs have to be written before the document is
    // closed, and logs then holds what was gathered from every source.
    if (mode == "--json") jsonfinish(&json, logs);
    if (mode == "compare") writecomparison(stdout, compared);
    if (mode == "processors")
        for (const std::string& p : processorlines(logs)) printf("%s\n", p.c_str());
    // writecheck returns whether the check passed, so listed is its opposite; in the other modes
    // it stays false.
    if (mode == "check") listed = !writecheck(stdout, base, logs, tolerance, sources.size(), acceptpartial);
    if (mode == "metrics") {
        const std::string text = metricstext(logs);
        if (image.empty()) {
            fputs(text.c_str(), stdout);
        } else if (const std::string error = writewhole(image, text); !error.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", shownpath(image).c_str(), error.c_str());
            return 1;
        }
    }
    if (mode == "plot" || mode == "html") {
        // Both writers return an empty string for success and otherwise the reason, which is
        // printed with the output's name.
        const std::string error = mode == "plot" ? writeplot(logs, image) : writehtml(logs, image);
        if (!error.empty()) {
            fprintf(stderr, "zorbin-report: %s: %s\n", shownpath(image).c_str(), error.c_str());
            return 1;
        }
    }
    // Standard output is buffered, so a full disk may show only at this flush, while ferror still
    // remembers a write that failed earlier. errno may be 0 by then, and EIO stands in so that the
    // message does not report success.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "zorbin-report: cannot write standard output: %s\n", strerror(errno ? errno : EIO));
        return 1;
    }
    // Partial runs accepted, or in a fleet (where a cut log is a node's
    // state), a run cut short is no reading problem either.
    const bool unread = std::any_of(logs.problems.begin(), logs.problems.end(),
                                    [&](const readproblem& p) { return !((acceptpartial || mode == "fleet") && p.cutshort); });
    // The conditional applies to the whole condition: 0 needs no unread input, a whole baseline
    // and a passed check. A single log cut short gives 1 in a summary, but does not by itself
    // count against a fleet. A fleet's failing nodes do not change the status either; they are
    // reported in its outputs.
    return !unread && baselinewhole && !listed ? 0 : 1;
}

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails and is named, and the output
    // it was for is not replaced; it does not end the process half done.
    ignorewritesignals();
    // Memory can run out well into the reading, so rows already streamed to standard output stay
    // there, and status 1 is what tells a caller that they are not complete.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Input beyond the memory this process may use (a limit set by ulimit).
        fprintf(stderr, "zorbin-report: out of memory: the input is too large for the memory this process may use\n");
        return 1;
    }
}
