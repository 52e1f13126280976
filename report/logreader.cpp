// Reads the suite's three logs line by line. Every line a program writes is
// known here by its declared format (loglines.h, stateline.h) and read by it
// (linescan), and its figures are taken only as the programs print them (unsigned decimals with the format's digits, within the ranges
// the programs can print). A line that is none of them, a damaged figure or a
// row cut off before its verdict is a problem that names the file and the
// line, and reading goes on.
#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "figures.h"
#include "linereading.h"
#include "logmodel.h"
#include "readgpu.h"
#include "readinfo.h"
#include "readprocessors.h"
#include "readrows.h"
#include "readstate.h"
#include "stateline.h"

namespace {

const std::string_view separator = loglines::runseparator;
const std::string_view stars = loglines::runstars;
constexpr int problemlimit = 20;

// Every text of a run as printable UTF-8, whatever a damaged line held: a
// field cut out of a line at a fixed place may split a character, and a tab
// is kept by the line reader. The notes keep their line ends.
void keepprintable(std::string* t) {
    if (std::any_of(t->begin(), t->end(), [](char c) { return (unsigned char)c < 0x20 || (unsigned char)c >= 0x7F; }))
        *t = printable(*t);
}

void printabletexts(runrecord* r) {
    for (std::string* t : {&r->title, &r->date, &r->build, &r->machine.processor, &r->machine.cpuline, &r->machine.os,
                           &r->machine.device, &r->limitline, &r->peakline, &r->energyunreadable, &r->stoppedby, &r->boundto, &r->noverdict,
                           &r->deviceuuid, &r->devicepci, &r->deviceoutcome, &r->whereverdict})
        keepprintable(t);
    for (rowrecord& row : r->rows) {
        keepprintable(&row.test);
        keepprintable(&row.first);
        keepprintable(&row.temperaturelabel);
    }
    for (reliabilityreport& x : r->reports) {
        keepprintable(&x.firstvalue);
        keepprintable(&x.where);
    }
    for (processorverdict& v : r->verdicts)
        for (std::string* t : {&v.place, &v.kind, &v.finding, &v.text}) keepprintable(t);
    for (auto* list : {&r->unexpected, &r->wronganswers, &r->errors})
        for (std::string& t : *list) keepprintable(&t);
    std::string notes;
    for (size_t at = 0; at < r->notes.size();) {
        const size_t end = std::min(r->notes.find('\n', at), r->notes.size());
        notes += printable(std::string_view(r->notes).substr(at, end - at));
        if (end < r->notes.size()) notes += '\n';
        at = end + 1;
    }
    r->notes = notes;
}

struct reader {
    reader(const std::string& f, logcontents* o) : file(f), out(o) {}
    const std::string& file;
    logcontents* out;
    int problems = 0;
    runrecord* run = nullptr;
    std::string pendingnotes;
    enum sectionkind { plain, unexpectedlist, wronglist, reportlist } section = plain;
    inforeading info;
    bool aftercpusavailable = false;  // the next separator is a run's second
    std::string problemtext;          // set by a line's reader when it knows the line but not its figures
    gpureading gpu;
    int reportsread = 0;  // a CPU reliability run's rows so far
    int current = 0;      // the line being read
    // A GPU run of several devices: each device's tagged lines are read into
    // a run of its own, with its own place in a reliability test's reports;
    // the run they belong to holds the lines they share.
    struct devicerun {
        runrecord run;
        gpureading gpu;
        sectionkind section = plain;
        int reportsread = 0;
    };
    std::map<int, devicerun> devices;
    runrecord* shared = nullptr;  // the run of the devices, while a device's line is read
    std::vector<std::string> newerfigures;  // the state items of a newer build named so far in this file

    void problem(int line, const std::string& what) {
        if (++problems <= problemlimit) out->problems.push_back({file, line, what});
    }

    // The device's run, begun from the shared run's heading at its first line.
    devicerun& deviceof(int n) {
        auto it = devices.find(n);
        if (it != devices.end()) return it->second;
        devicerun& d = devices[n];
        d.run = *run;
        d.run.rows.clear();
        d.run.reports.clear();
        d.run.errors.clear();
        d.run.devicesnamed.clear();
        d.run.device = n;
        const auto named = run->devicesnamed.find(n);
        if (named != run->devicesnamed.end() && !named->second.line.empty()) d.run.machine.device = named->second.line;
        return d;
    }

    // "GPU 2: LINE" (or "GPU 2:" for an empty line) of a run of several
    // devices: LINE read as a line of device 2's run.
    bool devicetagged(std::string_view s, int line) {
        if (!run || run->kind != runkind::gpu || shared || !startswith(s, "GPU ")) return false;
        size_t at = 4, digits = 0;
        long long n = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 5) n = n * 10 + (s[at++] - '0'), digits++;
        if (digits == 0 || n > maxdevices || at >= s.size() || s[at] != ':' || (at + 1 < s.size() && s[at + 1] != ' '))
            return false;
        const std::string_view rest = at + 2 <= s.size() ? s.substr(at + 2) : std::string_view();
        devicerun& d = deviceof(int(n));
        shared = run;
        run = &d.run;
        std::swap(gpu, d.gpu);
        std::swap(reportsread, d.reportsread);
        std::swap(section, d.section);
        readline(rest, line);
        std::swap(section, d.section);
        std::swap(reportsread, d.reportsread);
        std::swap(gpu, d.gpu);
        run = shared;
        shared = nullptr;
        return true;
    }

    // The shared run ends: its devices' runs take its end (the information
    // lines, the stop, each device's outcome) and stand in its place.
    void closedevices() {
        if (devices.empty()) return;
        runrecord whole = std::move(out->runs.back());
        out->runs.pop_back();
        for (auto& [n, d] : devices) {
            runrecord& r = d.run;
            r.machine.processor = whole.machine.processor;
            r.machine.mhz = whole.machine.mhz;
            r.machine.cpuline = whole.machine.cpuline;
            r.machine.os = whole.machine.os;
            r.machine.memorymb = whole.machine.memorymb;
            r.machine.cpus = whole.machine.cpus;
            r.ended = whole.ended;
            r.stoppedby = whole.stoppedby;
            r.endedonerror = r.endedonerror || whole.endedonerror;
            if (!r.errorstatus) r.errorstatus = whole.errorstatus;
            const auto named = whole.devicesnamed.find(n);
            if (named != whole.devicesnamed.end()) {
                r.deviceuuid = named->second.uuid;
                r.devicepci = named->second.pci;
                r.deviceoutcome = named->second.outcome;
            }
            out->runs.push_back(std::move(r));
            run = &out->runs.back();
            finishrun();
        }
        devices.clear();
        run = nullptr;
    }

    void finishrun() {
        run->rows.shrink_to_fit();  // a table's few rows hold no room for more
        verdictsfromreports(run);
        printabletexts(run);
        if (out->finished) out->finished(*run, out->runs.size() - 1);
    }

    void closerun() {
        if (run && !run->ended) {
            problem(run->line, "the run that starts here was cut short: its end is missing");
            if (problems <= problemlimit) out->problems.back().cutshort = true;
        }
        if (run && !devices.empty())
            closedevices();
        else if (run)
            finishrun();
        run = nullptr;
    }

    void startrun(runkind kind, int line) {
        closerun();
        out->runs.push_back({});
        run = &out->runs.back();
        run->file = file;
        run->line = line;
        run->kind = kind;
        run->notes = pendingnotes;
        pendingnotes.clear();
        section = plain;
        gpu = {};
        reportsread = 0;
    }

    // A known line whose figure is damaged: named, and the line taken.
    bool bad(const std::string& what) {
        problemtext = what;
        return true;
    }

    void addrow(rowrecord row) {
        if (run->reliability) {
            row.report = ++reportsread;
            gpu.seconds += row.seconds;
            row.minutes = gpu.seconds / 60;
        }
        // Room for a whole table at once, and none wasted.
        if (run->rows.empty() && !run->reliability)
            run->rows.reserve(run->kind == runkind::gpu ? loglines::gputablerows : loglines::cputablerows);
        run->rows.push_back(std::move(row));
    }

    // An item this reader does not know: a newer build's figure, named once
    // per file by its word, never a damaged line; kept with its row.
    void newerfigure(std::string_view item, rowrecord* state) {
        const std::string word(item.substr(0, item.find(' ')));
        state->otherstate += (state->otherstate.empty() ? "" : stateline::separator) + std::string(item);
        if (std::find(newerfigures.begin(), newerfigures.end(), word) != newerfigures.end()) return;
        newerfigures.push_back(word);
        out->notices.push_back({file, current, "newer figure \"" + std::string(item) + "\" in a state line: not read"});
    }

    // "  State after report N at M minutes: FIGURES" gives its report's row the
    // figures; "  State after the table: FIGURES" gives them to the table's rows.
    bool readstate(std::string_view s) {
        const size_t colon = s.find(": ");
        if (colon == std::string_view::npos) return bad("a state line cut off or damaged");
        rowrecord state;
        const stateread read = readstatefigures(s.substr(colon + 2), &state);
        if (!read.problem.empty()) return bad(read.problem);
        for (std::string_view item : read.newer) newerfigure(item, &state);
        if (!state.energyunreadable.empty()) run->energyunreadable = state.energyunreadable;
        if (startswith(s, stateline::aftertable)) {
            for (rowrecord& row : run->rows)
                if (row.report == 0) takestate(&row, state);
            return true;
        }
        linescan::fields f;
        long long v;
        double minutes;
        const std::string_view head = s.substr(0, colon + 2);
        if (!linescan::scan(head, stateline::afterreport, &f) || !unsignedin(f[0], 1, INT_MAX, &v))
            return bad(damaged("report", firstword(head.substr(prefix<stateline::afterreport>.size()))));
        if (!fixeddecimal(f[1], 1, &minutes)) return bad(damaged("minutes", f[1]));
        if (run->rows.empty() || run->rows.back().report != v)
            return bad("a state line of report " + std::string(f[0]) + ", which is not the report before it");
        takestate(&run->rows.back(), state);
        // The run's own minutes, its start and calibration included, over the reports' seconds summed.
        run->rows.back().minutes = minutes;
        return true;
    }

    // The summary of the machine's state at the end, kept as written; the
    // throttled line gives the charts the report and the clock it fell from.
    bool readsummary(std::string_view s) {
        if (startswith(s, prefix<loglines::gpudevicestate>) || startswith(s, prefix<loglines::summaryclock>) ||
            startswith(s, prefix<loglines::summaryhottest>) || startswith(s, loglines::summarynotemperature))
            return true;
        if (startswith(s, prefix<loglines::summarylost>) || startswith(s, prefix<loglines::summarylostmany>)) {
            run->lostsensors = trimmed(s);
            return true;
        }
        if (startswith(s, prefix<loglines::summarymachinechecks>)) {
            run->machinechecks = trimmed(s);
            return true;
        }
        // The power at the end, the processors' or a GPU's: its words after
        // the head, and the MFLOPS per watt where the line gives them.
        for (const auto& [format, line] : {std::pair{loglines::summarypower, &run->powerline},
                                           std::pair{loglines::summarydevicepower, &run->devicepowerline}}) {
            const std::string_view head = loglines::prefixof(format);
            if (!startswith(s, head)) continue;
            *line = trimmed(s.substr(head.size()));
            const std::string ratio = std::string(format) + loglines::summarypowerratio;
            linescan::fields f;
            double v;
            if (linescan::scan(s, ratio, &f) && fixeddecimal(f[6], 1, &v)) run->mflopsperwatt = v;
            return true;
        }
        if (startswith(s, prefix<loglines::rowperwatt>)) {
            linescan::fields f;
            double v;
            if (!linescan::scan(s, loglines::rowperwatt, &f) || !fixeddecimal(f[0], 1, &v)) return bad(damaged("MFLOPS per watt", s));
            run->mflopsperwatt = v;
            run->perwattline = trimmed(s);
            return true;
        }
        if (startswith(s, prefix<loglines::summarylowshare>)) {
            run->lowshare = trimmed(s);
            return true;
        }
        if (startswith(s, prefix<loglines::summarythrottled>)) {
            run->throttled = trimmed(s);
            static const std::string throttled = std::string(loglines::summarythrottled) + "%s";  // its MFLOPS may follow
            static const std::string single = std::string(loglines::summarythrottledsingle) + "%s";
            linescan::fields f;
            long long v;
            if (linescan::scan(s, throttled, &f) || linescan::scan(s, single, &f)) {
                if (unsignedin(f[0], 1, INT_MAX, &v)) run->throttledreport = int(v);
                if (unsignedin(f[4], 1, 1000000, &v)) run->throttledfrom = double(v);
            }
            return true;
        }
        return false;
    }

    bool readcommon(std::string_view s, int line) {
        linescan::fields f;
        if (istestname(s)) {
            rowrecord row;
            const int decimals = run->kind == runkind::gpu ? loglines::gpufirstdecimals
                                 : run->wordbytes == 8     ? loglines::cpufirstdecimalsdouble
                                                           : loglines::cpufirstdecimals;
            const std::string why = readrow(s, line, run->kind == runkind::gpu, decimals, &row);
            if (!why.empty()) return bad(why);
            addrow(std::move(row));
            return true;
        }
        if (startswith(s, prefix<stateline::afterreport>) || startswith(s, stateline::aftertable)) return readstate(s);
        if (readsummary(s)) return true;
        if (startswith(s, loglines::errorprefix) || startswith(s, prefix<loglines::cudasafecallerror>) ||
            startswith(s, prefix<loglines::cutilcheckerror>)) {
            run->errors.push_back(trimmed(s));
            // The reports that follow are checked against the first report's word 0, which is wrong.
            if (startswith(s, prefix<loglines::gpunotknownanswer>)) run->referencewrong = true;
            return true;
        }
        if (startswith(s, loglines::unexpectedheading)) {
            section = unexpectedlist;
            return true;
        }
        if (s == loglines::wrongheading) {
            section = wronglist;
            return true;
        }
        if (startswith(s, prefix<loglines::errorend>)) {
            run->endedonerror = true;
            run->ended = true;
            long long v;
            if (linescan::scan(s, loglines::errorend, &f) && unsignedin(f[0], 0, 255, &v)) run->errorstatus = int(v);
            return true;
        }
        // The end's count of failed rows or reports: the rows themselves are
        // what the outputs count, the line is only read whole.
        if (startswith(s, prefix<loglines::failedcheck>)) {
            long long failed, checked;
            if (!linescan::scan(s, loglines::failedcheck, &f) || !unsignedin(f[0], 1, INT_MAX, &failed) ||
                !unsignedin(f[1], failed, INT_MAX, &checked))
                return bad(damaged("failed rows", firstword(s.substr(prefix<loglines::failedcheck>.size()))));
            return true;
        }
        if (startswith(s, prefix<loglines::stopline>)) {
            if (linescan::scan(s, loglines::stopline, &f)) run->stoppedby = std::string(f[0]);
            return true;
        }
        if (startswith(s, linescan::lineof(loglines::gpureportheading, 0)) && run->kind == runkind::gpu) {
            section = reportlist;  // a GPU reliability run's reports follow
            return true;
        }
        // A CPU table's heading names its words' bytes.
        if (run->kind != runkind::gpu && s == linescan::lineof(loglines::cpuheadingdouble, 0)) {
            run->wordbytes = 8;
            return true;
        }
        // The headings' lines, their trailing blanks taken off as every line's are.
        for (const char* heading : {loglines::cpuheading, loglines::cpuheadingdouble, loglines::gpuheading, loglines::gpureportheading})
            for (int n : {0, 1})
                if (linescan::scan(s, linescan::lineof(heading, n), &f)) return true;
        return false;
    }

    bool readcpu(std::string_view s) {
        linescan::fields f;
        long long v;
        if (startswith(s, prefix<loglines::endoftest>)) {
            run->ended = true;
            return true;
        }
        if (startswith(s, prefix<loglines::reliabilityheading>)) {
            run->reliability = true;
            if (run->wordsmode.empty()) run->wordsmode = "uniform", run->startvalues = 1;
            if (!linescan::scan(s, loglines::reliabilityheading, &f) || !unsignedin(f[0], 0, 1000000, &v))
                return bad(damaged("minutes", firstword(s.substr(prefix<loglines::reliabilityheading>.size()))));
            run->reliabilityminutes = int(v);
            return true;
        }
        if (startswith(s, prefix<loglines::variedheading>)) {
            const std::string why = readvariedheading(s, run);
            return why.empty() || bad(why);
        }
        if (startswith(s, prefix<loglines::replayheading>)) {
            if (!linescan::scan(s, loglines::replayheading, &f) || !seedfigure(f[1])) return bad("a replay's heading cut off or damaged");
            run->reliability = true;
            run->wordsmode = "replay";
            run->seed = std::string(f[1]);
            run->replayof = trimmed(s);
            return true;
        }
        if (endswith(s, loglines::betweenfields(loglines::cpusavailable, 0))) {
            if (!linescan::scan(s, loglines::cpusavailable, &f) || !unsignedin(f[0], 0, 1 << 20, &v)) return bad(damaged("CPUs", firstword(s)));
            aftercpusavailable = true;
            return true;
        }
        if (startswith(trimmedview(s), loglines::compiledby) && linescan::scan(s, loglines::bannerline, &f)) {
            run->build = trimmed(s);
            return true;
        }
        // avxstart's record that kestrel cannot run, and a wide build's own.
        if (linescan::scan(s, loglines::cannotrun, &f)) {
            run->errors.push_back(trimmed(s));
            run->cannotrun = true;
            run->ended = true;
            return true;
        }
        if (run->ended && linescan::scan(s, loglines::missing, &f)) {
            run->errors.push_back(trimmed(s));
            return true;
        }
        if (startswith(s, prefix<loglines::limitline>))
            return readmeasured(s, loglines::limitline, loglines::limitnotmeasured, "arithmetic limit", &run->limitline, &run->limitmflops);
        if (startswith(s, prefix<loglines::peakline>))
            return readmeasured(s, loglines::peakline, loglines::peaknotmeasured, "peak", &run->peakline, &run->peakmflops);
        std::string why;
        if (readprocessorline(s, current, run, &why)) return why.empty() || bad(why);
        return readtitle(s, loglines::cputitle);
    }

    // A line after the table that measured the workers in the registers (the
    // limit, the peak): its figure first, then what it was measured with and
    // against, or why it was not measured.
    bool readmeasured(std::string_view s, const char* format, const char* notmeasured, const char* what, std::string* line, double* mflops) {
        linescan::fields f;
        long long v;
        *line = trimmed(s);
        if (linescan::scan(s, notmeasured, &f)) return true;
        const std::string measured = std::string(format) + "%s";  // what it is against follows
        if (!linescan::scan(s, measured, &f) || !unsignedin(f[0], 1, maxmflops, &v))
            return bad(damaged(what, firstword(s.substr(loglines::prefixof(format).size()))));
        // Measured on a loaded machine: the line says what it was, but its
        // figure is not the machine's.
        if (s.find(loglines::prefixof(loglines::measuredloaded)) == std::string_view::npos) *mflops = double(v);
        return true;
    }

    // The title line "  TITLE, N Threads, DATE" (quorv: "threads").
    bool readtitle(std::string_view s, const char* format) {
        linescan::fields f;
        long long v;
        if (!run->title.empty() || !linescan::scan(s, format, &f)) return false;
        if (!unsignedin(f[1], 0, maxthreads, &v)) return bad(damaged("threads", f[1]));
        run->title = std::string(f[0]);
        run->threads = int(v);
        run->date = std::string(f[2]);
        return true;
    }

    bool readquorv(std::string_view s) {
        if (startswith(s, prefix<loglines::quorvvia>)) {
            run->build = trimmed(s);
            return true;
        }
        return readtitle(s, loglines::quorvtitle);
    }

    // The option notes: a value beyond its range (in every log), quorv's
    // threads and words it cannot use.
    static bool isnote(std::string_view s) {
        linescan::fields f;
        return startswith(s, "  ") && ((s.find("nvalid.") != std::string_view::npos &&
                                        (linescan::scan(s, loglines::quorvthreadsnote, &f) || linescan::scan(s, loglines::quorvwordsnote, &f))) ||
                                       (s.find("range: ") != std::string_view::npos && linescan::scan(s, loglines::rangenote, &f)) ||
                                       (startswith(s, "  D ") && (linescan::scan(s, loglines::seednote, &f) || linescan::scan(s, loglines::seedtablenote, &f))));
    }

    void readline(std::string_view s, int line) {
        current = line;
        if (devicetagged(s, line)) return;
        // Rows are most of a log: read them first.
        if (run && section == plain && istestname(s)) {
            problemtext.clear();
            readcommon(s, line);
            if (!problemtext.empty()) problem(line, problemtext);
            return;
        }
        if (s == separator) {
            const bool second = aftercpusavailable && run && run->kind == runkind::cpu;
            aftercpusavailable = false;
            if (!second) startrun(runkind::cpu, line);
            return;
        }
        const bool blank = s.find_first_not_of(' ') == std::string_view::npos;
        if (!blank) aftercpusavailable = false;
        if (s == stars) {
            startrun(runkind::gpu, line);  // the kind is settled by the title line
            return;
        }
        const bool note = isnote(s);
        // quorv's option messages come before the run they belong to.
        if (note && (!run || run->ended)) {
            pendingnotes += trimmed(s) + "\n";
            return;
        }
        // The CPU and GPU logs' option notes come inside their run.
        if (note) {
            run->notes += trimmed(s) + "\n";
            return;
        }
        if (!run) {
            if (blank) return;
            problem(line, "not a line of a TarnelLog.txt, QuorvLog.txt or CudaLog.txt");
            return;
        }
        if (run->kind == runkind::gpu && run->title.empty() && startswith(s, std::string("  ") + loglines::quorvname)) run->kind = runkind::quorv;
        if (blank) {
            if (section != reportlist) section = plain;
            return;
        }
        // A list holds its entries; a row or any other line ends it.
        if (section == unexpectedlist || section == wronglist) {
            if (listentry(s)) {
                (section == unexpectedlist ? run->unexpected : run->wronganswers).push_back(trimmed(s));
                return;
            }
            section = plain;
        }
        problemtext.clear();
        bool last = false;
        bool known = readinfoline(s, &info, &run->machine, &last, &problemtext) || readcommon(s, line);
        // The information block closes the quorv and GPU logs' runs.
        if (last && run->kind != runkind::cpu) run->ended = true;
        if (!known) {
            switch (run->kind) {
            case runkind::cpu: known = readcpu(s); break;
            case runkind::quorv: known = readquorv(s); break;
            case runkind::gpu: known = readgpuline(s, line, section == reportlist, &gpu, run, &problemtext); break;
            }
        }
        if (!problemtext.empty())
            problem(line, problemtext);
        else if (!known)
            problem(line, std::string("not a line of ") + kindname(run->kind) + " log");
    }
};

// Splits the bytes into lines (LF or CRLF ends) for the reader, holding at
// most one line: a longer one is named and skipped to its end.
struct linesplitter {
    static constexpr size_t skiplimit = size_t(64) << 20;
    reader* r;
    size_t firstrun;  // the runs read before this file
    std::string held;
    size_t skipped = 0;  // bytes of the overlong line so far
    int line = 0;
    bool overlong = false;
    bool started = false;
    bool stopped = false;  // the text is no log at all (UTF-16)

    void take(std::string_view s) {
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);  // the CPU log's lines end in a blank
        bool high = false;
        for (unsigned char c : s) {
            if ((c < 32 && c != '\t') || c == 127) {
                r->problem(line, "unreadable characters");
                return;
            }
            high = high || c >= 0x80;
        }
        if (!high || validutf8(s)) {
            r->readline(s, line);
        } else {
            const std::string text = windowstoutf8(s);  // a Windows code page's bytes
            r->readline(text, line);
        }
    }

    void endline(std::string_view tail) {
        line++;
        if (overlong)
            overlong = false;
        else if (held.empty())
            take(tail);
        else {
            held.append(tail);
            take(held);
        }
        held.clear();
    }

    // A line grown past the longest a program writes: named at once and
    // skipped to its end; in a file that has shown no run yet, or once the
    // skipped bytes pass skiplimit, the file is no log and reading stops.
    void startoverlong() {
        overlong = true;
        skipped = 0;
        held.clear();
        r->problem(line + 1, "a line longer than " + std::to_string(longestline) + " bytes: damaged, skipped");
        if (r->out->runs.size() == firstrun) {
            r->problem(0, "no log: its first run did not start within the first " + std::to_string(longestline) + " bytes of a line");
            stopped = true;
        }
    }

    void feed(const char* data, size_t n) {
        if (stopped) return;
        std::string_view s(data, n);
        if (!started && !s.empty()) {
            started = true;
            const char* why = textencodingproblem(s);
            if (why) {
                r->problem(0, why);
                stopped = true;
                return;
            }
            if (startswith(s, "\xEF\xBB\xBF")) s.remove_prefix(3);
        }
        while (!s.empty() && !stopped) {
            const size_t nl = s.find('\n');
            const std::string_view part = s.substr(0, nl);
            if (!overlong && held.size() + part.size() > longestline) startoverlong();
            if (stopped) return;
            if (overlong && (skipped += part.size()) > skiplimit) {
                r->problem(line + 1, "reading stopped: the line is still not ended after " + std::to_string(skiplimit >> 20) + " MiB");
                stopped = true;
                return;
            }
            if (nl == std::string_view::npos) {
                if (!overlong) held.append(part);
                return;
            }
            endline(overlong ? std::string_view() : part);
            s.remove_prefix(nl + 1);
        }
    }

    void finish() {
        if (!stopped && !held.empty()) endline({});
    }
};

void endlog(reader& r, size_t firstrun, bool empty) {
    r.closerun();
    if (r.out->runs.size() == firstrun && r.problems == 0)
        r.problem(0, empty ? "empty: no run found" : "no run of TarnelLog.txt, QuorvLog.txt or CudaLog.txt found");
    if (r.problems > problemlimit)
        r.out->problems.push_back({r.file, 0, std::to_string(r.problems - problemlimit) + " more lines could not be read"});
}

}  // namespace

const char* kindname(runkind k) {
    switch (k) {
    case runkind::cpu: return "a TarnelLog.txt";
    case runkind::quorv: return "a QuorvLog.txt";
    default: return "a CudaLog.txt";
    }
}

const char* endingof(const runrecord& r) {
    if (!r.stoppedby.empty()) return "stopped";
    if (r.endedonerror) return "error";
    return r.ended ? "ended" : "cut short";
}

void readlog(const std::string& file, const std::string& text, logcontents* out) {
    reader r(file, out);
    const size_t firstrun = out->runs.size();
    linesplitter split{&r, firstrun, {}};
    split.feed(text.data(), text.size());
    split.finish();
    endlog(r, firstrun, text.empty());
}

void readlogfile(const std::string& file, FILE* in, logcontents* out, std::string_view head) {
    reader r(file, out);
    const size_t firstrun = out->runs.size();
    linesplitter split{&r, firstrun, {}};
    std::vector<char> buffer(1 << 16);
    split.feed(head.data(), head.size());
    size_t total = head.size();
    for (size_t n; !split.stopped && (n = fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
        split.feed(buffer.data(), n);
        total += n;
    }
    if (ferror(in)) r.problem(0, std::string("cannot be read to its end: ") + strerror(errno));
    split.finish();
    endlog(r, firstrun, total == 0);
}
