// Reads the suite's three logs line by line. Every line a program writes is
// known here by its start (and its fields, where it carries figures); a line
// that is none of them, or a row cut off before its verdict, is a problem
// that names the file and the line, and reading goes on.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "logmodel.h"

namespace {

const std::string separator(46, '#');
const std::string stars = " " + std::string(56, '*');
const char* const testnames[] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ", "Shared Memory "};
constexpr int problemlimit = 20;

bool startswith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endswith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> t;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') j++;
        if (j > i) t.push_back(s.substr(i, j - i));
        i = j;
    }
    return t;
}

bool integer(std::string_view s, long long* v) {
    if (s.empty() || s.size() > 20) return false;
    std::string t(s);
    char* end;
    *v = strtoll(t.c_str(), &end, 10);
    return *end == 0;
}

bool real(std::string_view s, double* v) {
    if (s.empty() || s.size() > 40) return false;
    std::string t(s);
    char* end;
    *v = strtod(t.c_str(), &end);
    return *end == 0;
}

// The number that ends text before suffix, e.g. "... Measured 1995 MHz".
bool numberbefore(std::string_view s, std::string_view suffix, long long* v, size_t* at) {
    if (!endswith(s, suffix)) return false;
    std::string_view head = s.substr(0, s.size() - suffix.size());
    size_t start = head.find_last_not_of("0123456789");
    start = start == std::string_view::npos ? 0 : start + 1;
    if (start == head.size()) return false;
    *at = start;
    return integer(head.substr(start), v);
}

std::string trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// A table row: a test name in 15 columns, words, operations, passes,
// seconds, MFLOPS, then the first result and Yes or "See later No".
bool readrow(std::string_view s, int line, rowrecord* row) {
    if (s.size() < 16 || s[0] != ' ') return false;
    std::string_view name = s.substr(1, 14);
    bool known = false;
    for (const char* n : testnames) known = known || name == n;
    if (!known) return false;
    std::vector<std::string_view> t = tokens(s.substr(15));
    long long words, ops, passes;
    double seconds, mflops;
    if (t.size() < 7 || !integer(t[0], &words) || !integer(t[1], &ops) || !integer(t[2], &passes) ||
        !real(t[3], &seconds) || !real(t[4], &mflops))
        return false;
    row->line = line;
    row->test = trimmed(name);
    row->words = words;
    row->ops = int(ops);
    row->passes = passes;
    row->seconds = seconds;
    row->mflops = mflops;
    double first;
    if (t.size() == 7 && t[6] == "Yes" && real(t[5], &first)) {
        row->first = std::string(t[5]);
        row->passed = true;
        return true;
    }
    if (t.size() == 8 && t[5] == "See" && t[6] == "later" && t[7] == "No") {
        row->passed = false;
        return true;
    }
    return false;
}

// A reliability report: number, seconds, MFLOPS, then "None found" or the
// error count, the first wrong word and its value.
bool readreport(std::string_view s, int line, reliabilityreport* r) {
    std::vector<std::string_view> t = tokens(s);
    long long n, errors, index;
    double seconds, mflops, value;
    if (t.size() < 5 || !integer(t[0], &n) || !real(t[1], &seconds) || !real(t[2], &mflops)) return false;
    *r = {};
    r->line = line;
    r->number = int(n);
    r->seconds = seconds;
    r->mflops = mflops;
    if (t.size() == 5 && t[3] == "None" && t[4] == "found") return true;
    if (t.size() == 6 && integer(t[3], &errors) && integer(t[4], &index) && real(t[5], &value)) {
        r->errors = errors;
        r->firstindex = index;
        r->firstvalue = std::string(t[5]);
        return true;
    }
    return false;
}

struct reader {
    reader(const std::string& f, logcontents* o) : file(f), out(o) {}
    const std::string& file;
    logcontents* out;
    int problems = 0;
    runrecord* run = nullptr;
    std::string pendingnotes;
    enum { plain, unexpectedlist, wronglist } section = plain;
    bool afterarchitecture = false;
    bool aftercpusavailable = false;  // the next separator is a run's second

    void problem(int line, const std::string& what) {
        if (++problems <= problemlimit) out->problems.push_back({file, line, what});
    }

    void closerun() {
        if (run && !run->ended) problem(run->line, "the run that starts here was cut short: its end is missing");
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
    }

    // Lines of the information block, in every log.
    bool readinfo(std::string_view s) {
        machinerecord& m = run->machine;
        long long v;
        size_t at;
        if (afterarchitecture) {
            afterarchitecture = false;
            m.os = trimmed(s);
            return true;
        }
        if (startswith(s, "  CPUID and RDTSC") || startswith(s, " Hardware  Information") ||
            startswith(s, " Windows  Information") || startswith(s, "  Windows GetSystemInfo") ||
            startswith(s, "  Has MMX") || startswith(s, "  No MMX"))
            return true;
        if (startswith(s, "  CPU ")) {
            m.cpuline = trimmed(s);
            return true;
        }
        if (numberbefore(s, " MHz", &v, &at) && at >= 9 && s.substr(at - 9, 9) == "Measured ") {
            m.mhz = int(v);
            m.processor = trimmed(s.substr(0, at - 9));
            return true;
        }
        size_t arch = s.find(" processor architecture, ");
        if (arch != std::string_view::npos) {
            std::vector<std::string_view> t = tokens(s.substr(arch + 25));
            if (!t.empty() && integer(t[0], &v)) m.cpus = int(v);
            afterarchitecture = true;
            return true;
        }
        if (startswith(s, "  Memory ")) {
            std::vector<std::string_view> t = tokens(s);
            if (t.size() >= 2 && integer(t[1], &v)) m.memorymb = int(v);
            return true;
        }
        if (startswith(s, "  User Virtual Space ")) {
            // The information block closes the quorv and GPU logs' runs.
            if (run->kind != runkind::cpu) run->ended = true;
            return true;
        }
        return false;
    }

    bool readcommon(std::string_view s, int line) {
        rowrecord row;
        if (readrow(s, line, &row)) {
            run->rows.push_back(row);
            return true;
        }
        if (startswith(s, " ERROR") || startswith(s, "cudaSafeCall()") || startswith(s, "cutilCheckMsg()")) {
            run->errors.push_back(trimmed(s));
            return true;
        }
        if (startswith(s, " First Unexpected Results")) {
            section = unexpectedlist;
            return true;
        }
        if (s == " First Results Not The Known Answer") {
            section = wronglist;
            return true;
        }
        if (startswith(s, " Run ended on an error")) {
            run->endedonerror = true;
            run->ended = true;
            return true;
        }
        if (startswith(s, " Run stopped by ")) {
            std::vector<std::string_view> t = tokens(s);
            if (t.size() >= 4) run->stoppedby = std::string(t[3]);
            return true;
        }
        if (startswith(s, "  Test ") || startswith(s, "                    Words  Word") ||
            startswith(s, "                   Words  /Wd"))
            return true;
        return false;
    }

    bool readcpu(std::string_view s) {
        long long v;
        size_t at;
        if (startswith(s, "               End of test ")) {
            run->ended = true;
            return true;
        }
        if (startswith(s, " Reliability Test around ")) {
            std::vector<std::string_view> t = tokens(s);
            if (t.size() >= 4 && integer(t[3], &v)) run->reliabilityminutes = int(v);
            return true;
        }
        if (numberbefore(s, " CPUs Available", &v, &at)) {
            aftercpusavailable = true;
            return true;
        }
        if (startswith(s, "        Compiled by ")) return true;
        // avxstart's record that kestrel cannot run, and a wide build's own.
        if (startswith(s, "  Cannot run, ") && endswith(s, " not available")) {
            run->errors.push_back(trimmed(s));
            run->ended = true;
            return true;
        }
        if (startswith(s, "  Missing: ") && run->ended) {
            run->errors.push_back(trimmed(s));
            return true;
        }
        if (startswith(s, "  Arithmetic limit ")) {
            std::vector<std::string_view> t = tokens(s);
            double v;
            if (t.size() >= 4 && t[3] == "MFLOPS" && real(t[2], &v) && v > 0) run->limitmflops = v;
            run->limitline = trimmed(s);
            return true;
        }
        return readtitle(s, " Threads, ");
    }

    // The title line "  TITLE, N Threads, DATE" (quorv: "threads").
    bool readtitle(std::string_view s, std::string_view word) {
        long long v;
        size_t threads = s.find(word);
        if (!startswith(s, "  ") || threads == std::string_view::npos || !run->title.empty()) return false;
        size_t comma = s.rfind(", ", threads);
        if (comma == std::string_view::npos || !integer(s.substr(comma + 2, threads - comma - 2), &v)) return false;
        run->title = std::string(s.substr(2, comma - 2));
        run->threads = int(v);
        run->date = std::string(s.substr(threads + word.size()));
        return true;
    }

    bool readquorv(std::string_view s) {
        if (startswith(s, "  Via ")) return true;
        return readtitle(s, " threads, ");
    }

    bool readgpu(std::string_view s, int line) {
        long long v;
        if (startswith(s, "  CUDA 3.1 ") && run->title.empty()) {
            std::string_view rest = s.substr(11);
            if (rest.size() > 25) {
                run->title = trimmed(rest.substr(0, rest.size() - 24));
                run->date = std::string(rest.substr(rest.size() - 24));
            }
            return true;
        }
        if (startswith(s, "  Device ")) {
            run->machine.device = trimmed(s);
            return true;
        }
        if (startswith(s, "  Using ")) {
            std::vector<std::string_view> t = tokens(s);
            if (t.size() >= 2 && integer(t[1], &v)) run->threads = int(v);
            return true;
        }
        if (startswith(s, "  Reliability") || s.find(" Reliability Test ") != std::string_view::npos) {
            std::vector<std::string_view> t = tokens(s);
            for (size_t i = 0; i + 1 < t.size(); i++)
                if (t[i + 1] == "minutes," && integer(t[i], &v)) run->reliabilityminutes = int(v);
            return true;
        }
        static const char* const known[] = {"  CUDA devices found", "  No CUDA devices found", "  OpenCL devices found",
                                            "  No OpenCL devices found", "  The OpenCL ", "  No OpenCL device has ",
                                            "  Global Memory ",
                                            "  Error ", " Extra tests", "  Repeat CUDA ", "  Tests - ",
                                            "  Results of all calculations", "                                       Word",
                                            "  Graphics RAM unknown"};
        for (const char* k : known)
            if (startswith(s, k)) return true;
        if (s.find(" MB Graphics RAM, Used ") != std::string_view::npos) return true;
        reliabilityreport r;
        if (!s.empty() && s[0] == ' ' && readreport(s, line, &r)) {
            run->reports.push_back(r);
            return true;
        }
        return false;
    }

    void readline(std::string_view s, int line) {
        for (unsigned char c : s)
            if ((c < 32 && c != '\t') || c == 127) {
                problem(line, "unreadable characters");
                return;
            }
        const bool note = s.find(" Threads invalid.") != std::string_view::npos ||
                          s.find(" Words invalid.") != std::string_view::npos ||
                          (startswith(s, "  ") && s.find(" is out of range: ") != std::string_view::npos);
        if (s == separator) {
            const bool second = aftercpusavailable && run && run->kind == runkind::cpu;
            aftercpusavailable = false;
            if (!second) startrun(runkind::cpu, line);
            return;
        }
        if (!trimmed(s).empty()) aftercpusavailable = false;
        if (s == stars) {
            startrun(runkind::gpu, line);  // the kind is settled by the title line
            return;
        }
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
            if (trimmed(s).empty()) return;
            problem(line, "not a line of a TarnelLog.txt, QuorvLog.txt or CudaLog.txt");
            return;
        }
        if (run->kind == runkind::gpu && run->title.empty() && s.find(" Qpar ") != std::string_view::npos)
            run->kind = runkind::quorv;
        if (trimmed(s).empty()) {
            section = plain;
            return;
        }
        if (section == unexpectedlist || section == wronglist) {
            if (startswith(s, " Data") || startswith(s, " Calculate") || startswith(s, " Shared")) {
                (section == unexpectedlist ? run->unexpected : run->wronganswers).push_back(trimmed(s));
                return;
            }
            section = plain;
        }
        bool known = readinfo(s) || readcommon(s, line);
        if (!known) {
            switch (run->kind) {
            case runkind::cpu: known = readcpu(s); break;
            case runkind::quorv: known = readquorv(s); break;
            case runkind::gpu: known = readgpu(s, line); break;
            }
        }
        if (!known) {
            bool rowstart = false;
            for (const char* n : testnames) rowstart = rowstart || (s.size() > 15 && s.substr(1, 14) == n);
            problem(line, rowstart ? "a row cut off or damaged" : std::string("not a line of ") + kindname(run->kind) + " log");
        }
    }
};

}  // namespace

const char* kindname(runkind k) {
    switch (k) {
    case runkind::cpu: return "a TarnelLog.txt";
    case runkind::quorv: return "a QuorvLog.txt";
    default: return "a CudaLog.txt";
    }
}

void readlog(const std::string& file, const std::string& text, logcontents* out) {
    reader r(file, out);
    const size_t firstrun = out->runs.size();
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view s(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);  // the CPU log's lines end in a blank
        r.readline(s, ++line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    r.closerun();
    if (out->runs.size() == firstrun && r.problems == 0)
        r.problem(0, text.empty() ? "empty: no run found" : "no run of TarnelLog.txt, QuorvLog.txt or CudaLog.txt found");
    if (r.problems > problemlimit)
        out->problems.push_back({file, 0, std::to_string(r.problems - problemlimit) + " more lines could not be read"});
}
