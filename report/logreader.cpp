// Reads the suite's three logs line by line. Every line a program writes is
// known here by its start, and its figures are read only as the programs
// print them (unsigned decimals with the format's digits, within the ranges
// the programs can print). A line that is none of them, a damaged figure or a
// row cut off before its verdict is a problem that names the file and the
// line, and reading goes on.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "figures.h"
#include "loglines.h"
#include "logmodel.h"
#include "stateline.h"

namespace {

const std::string_view separator = loglines::runseparator;
const std::string_view stars = loglines::runstars;
const char* const testnames[] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ", "Shared Memory "};
constexpr int problemlimit = 20;

// Most lines are tried against many prefixes: their last bytes, which
// differ most, are compared before the rest.
bool startswith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && (p.empty() || s[p.size() - 1] == p.back()) && s.substr(0, p.size()) == p;
}
// A format's prefix, found once when the reader is compiled.
template <const char* format>
constexpr std::string_view prefix = loglines::prefixof(format);

bool endswith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

// Every text of a run as printable UTF-8, whatever a damaged line held: a
// field cut out of a line at a fixed place may split a character, and a tab
// is kept by the line reader. The notes keep their line ends.
void keepprintable(std::string* t) {
    if (std::any_of(t->begin(), t->end(), [](char c) { return (unsigned char)c < 0x20 || (unsigned char)c >= 0x7F; }))
        *t = printable(*t);
}

void printabletexts(runrecord* r) {
    for (std::string* t : {&r->title, &r->date, &r->build, &r->machine.processor, &r->machine.cpuline, &r->machine.os,
                           &r->machine.device, &r->limitline, &r->peakline, &r->stoppedby, &r->boundto, &r->noverdict})
        keepprintable(t);
    for (rowrecord& row : r->rows) {
        keepprintable(&row.test);
        keepprintable(&row.first);
        keepprintable(&row.temperaturelabel);
    }
    for (reliabilityreport& x : r->reports) keepprintable(&x.firstvalue);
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

// A line's words between blanks, without allocating. No line the programs
// write has more than the limit; a longer one is cut there and then fits
// no shape.
struct tokenlist {
    static constexpr size_t limit = 32;
    std::string_view t[limit];
    size_t n = 0;
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    std::string_view operator[](size_t i) const { return t[i]; }
    std::string_view back() const { return n ? t[n - 1] : std::string_view(); }
};

tokenlist tokens(std::string_view s) {
    tokenlist t;
    size_t i = 0;
    while (i < s.size() && t.n < tokenlist::limit) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') j++;
        if (j > i) t.t[t.n++] = s.substr(i, j - i);
        i = j;
    }
    return t;
}

// The words of a declared format's fixed text after its nth field, its line
// ends left out.
tokenlist wordsafter(std::string_view format, int n) {
    std::string_view text = loglines::betweenfields(format, n);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return tokens(text);
}

// s without its leading and trailing blanks.
std::string_view trimmedview(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Where s holds what at or after from, outside a label's escapes (stateline.h).
size_t findunescaped(std::string_view s, std::string_view what, size_t from = 0) {
    for (size_t i = from; i + what.size() <= s.size(); i++) {
        if (s[i] == stateline::labelescape) {
            i++;
            continue;
        }
        if (s.substr(i, what.size()) == what) return i;
    }
    return std::string_view::npos;
}

// A label as it was before the state line escaped it.
std::string unescaped(std::string_view s) {
    std::string t;
    for (size_t i = 0; i < s.size(); i++) t += s[i] == stateline::labelescape && i + 1 < s.size() ? s[++i] : s[i];
    return t;
}

// The end of a state item that ends with last (after its label), where the
// separator or the line's end follows; the line's end where none does.
size_t itemend(std::string_view f, std::string_view last) {
    for (size_t at = findunescaped(f, last); at != std::string_view::npos; at = findunescaped(f, last, at + 1)) {
        const size_t end = at + last.size();
        if (end == f.size() || f.substr(end, std::string_view(stateline::separator).size()) == stateline::separator) return end;
    }
    return f.size();
}

// The name of a figure and what was found, for a damaged line's problem.
std::string damaged(const char* field, std::string_view text) {
    return std::string("damaged figure: ") + field + " \"" + std::string(text.substr(0, 40)) + "\" is not as the programs write it";
}

bool istestname(std::string_view s) {
    if (s.size() < 16 || s[0] != ' ') return false;
    for (const char* n : testnames)
        if (s.substr(1, 14) == n) return true;
    return false;
}

// The MFLOPS a row's other figures give, as the programs compute them from
// the unrounded seconds: empty when the printed figure lies in that range
// (the seconds printed with `decimals` decimals, the MFLOPS whole), else why not.
std::string mflopsmismatch(long long ops, long long words, long long passes, double seconds, int decimals, long long mflops) {
    const double half = 0.5 / std::pow(10.0, decimals);
    if (seconds <= half) return "";  // too short for its figure to tell
    const double work = double(ops) * double(words) * double(passes) / 1e6;
    const double low = work / (seconds + half) * (1 - 1e-5) - 1, high = work / (seconds - half) * (1 + 1e-5) + 1;
    if (double(mflops) >= low && double(mflops) <= high) return "";
    char why[200];
    snprintf(why, sizeof why, "damaged figures: MFLOPS %lld is not operations x words x passes / seconds (%.0f to %.0f)", mflops,
             std::ceil(low), std::floor(high));
    return why;
}

// A table row: a test name in 15 columns, words, operations, passes,
// seconds, MFLOPS, then the first result and Yes or "See later No". Returns
// empty when read, else what is wrong.
std::string readrow(std::string_view s, int line, int firstdecimals, rowrecord* row) {
    tokenlist t = tokens(s.substr(15));
    if (t.size() != 7 && t.size() != 8) return "a row cut off or damaged";
    long long words, ops, passes, mflops;
    double seconds, first;
    if (!unsignedin(t[0], 1, INT_MAX, &words)) return damaged("words", t[0]);
    if (!unsignedin(t[1], 2, 32, &ops) || (ops != 2 && ops != 8 && ops != 32)) return damaged("operations per word", t[1]);
    if (!unsignedin(t[2], 1, INT_MAX, &passes)) return damaged("passes", t[2]);
    if (!fixeddecimal(t[3], loglines::rowsecondsdecimals, &seconds)) return damaged("seconds", t[3]);
    if (!unsignedin(t[4], 0, maxmflops, &mflops)) return damaged("MFLOPS", t[4]);
    const std::string mismatch = mflopsmismatch(ops, words, passes, seconds, loglines::rowsecondsdecimals, mflops);
    if (!mismatch.empty()) return mismatch;
    row->line = line;
    row->test = trimmed(s.substr(1, 14));
    row->words = words;
    row->ops = int(ops);
    row->passes = passes;
    row->seconds = seconds;
    row->mflops = double(mflops);
    // The words after the figures, as the row's declarations have them.
    static const tokenlist passedwords = wordsafter(loglines::cpupassed, 1), failedwords = wordsafter(loglines::cpufailedlog, 0);
    if (t.size() == 6 + passedwords.size() && t[6] == passedwords[0]) {
        if (!fixeddecimal(t[5], firstdecimals, &first)) return damaged("first result", t[5]);
        row->first = std::string(t[5]);
        row->passed = true;
        return "";
    }
    if (t.size() == 5 + failedwords.size() && t[5] == failedwords[0] && t[6] == failedwords[1] && t[7] == failedwords[2]) {
        row->passed = false;
        return "";
    }
    return "a row cut off or damaged";
}

// An entry of the unexpected-word or known-answer list: a row's start, then
// "word N was X not Y" (and the bits).
bool listentry(std::string_view s) {
    if (!istestname(s)) return false;
    tokenlist t = tokens(s.substr(15));
    long long v;
    // The words between the entry's fields, as its declaration has them.
    auto word = [](int n) { return trimmedview(loglines::betweenfields(loglines::gpuunexpected, n)); };
    return t.size() >= 8 && unsignedin(t[0], 1, INT_MAX, &v) && t[3] == word(3) && unsignedin(t[4], 0, INT_MAX, &v) &&
           t[5] == word(4) && t[7] == word(5);
}

// A GPU reliability report: number, seconds, MFLOPS, then "None found" or the
// error count, the first wrong word and its value.
std::string readreport(std::string_view s, int line, reliabilityreport* r) {
    tokenlist t = tokens(s);
    long long n, errors, index, mflops;
    double seconds;
    if (t.size() != 5 && t.size() != 6) return "a report cut off or damaged";
    if (!unsignedin(t[0], 1, INT_MAX, &n)) return damaged("report number", t[0]);
    if (!fixeddecimal(t[1], loglines::reportsecondsdecimals, &seconds)) return damaged("seconds", t[1]);
    if (!unsignedin(t[2], 0, maxmflops, &mflops)) return damaged("MFLOPS", t[2]);
    *r = {};
    r->line = line;
    r->number = int(n);
    r->seconds = seconds;
    r->mflops = double(mflops);
    if (t.size() == 5 && endswith(s, loglines::nonefound)) return "";
    if (t.size() != 6) return "a report cut off or damaged";
    if (!unsignedin(t[3], 1, INT_MAX, &errors)) return damaged("errors", t[3]);
    if (!unsignedin(t[4], 0, INT_MAX, &index)) return damaged("first wrong word", t[4]);
    if (!wordvalue(t[5], 16)) return damaged("value", t[5]);
    r->errors = errors;
    r->firstindex = index;
    r->firstvalue = std::string(t[5]);
    return "";
}

struct reader {
    reader(const std::string& f, logcontents* o) : file(f), out(o) {}
    const std::string& file;
    logcontents* out;
    int problems = 0;
    runrecord* run = nullptr;
    std::string pendingnotes;
    enum { plain, unexpectedlist, wronglist, reportlist } section = plain;
    bool afterarchitecture = false;
    bool aftercpusavailable = false;  // the next separator is a run's second
    std::string problemtext;          // set by a line's reader when it knows the line but not its figures
    // A GPU reliability run's test, as its reports' rows carry it.
    std::string reltest, relfirst;
    long long relwords = 0, relpasses = 0;
    int relops = 0;
    double relseconds = 0;  // the reports' seconds so far
    int reportsread = 0;    // a CPU reliability run's rows so far
    int current = 0;        // the line being read
    std::vector<std::string> newerfigures;  // the state items of a newer build named so far in this file

    void problem(int line, const std::string& what) {
        if (++problems <= problemlimit) out->problems.push_back({file, line, what});
    }

    void closerun() {
        if (run && !run->ended) {
            problem(run->line, "the run that starts here was cut short: its end is missing");
            if (problems <= problemlimit) out->problems.back().cutshort = true;
        }
        if (run) {
            run->rows.shrink_to_fit();  // a table's few rows hold no room for more
            printabletexts(run);
            if (out->finished) out->finished(*run, out->runs.size() - 1);
        }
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
        reltest.clear();
        relfirst.clear();
        relwords = relpasses = 0;
        relops = 0;
        relseconds = 0;
        reportsread = 0;
    }

    // A known line whose figure is damaged: named, and the line taken.
    bool bad(const std::string& what) {
        problemtext = what;
        return true;
    }

    // Lines of the information block, in every log.
    bool readinfo(std::string_view s) {
        machinerecord& m = run->machine;
        long long v;
        if (afterarchitecture) {
            afterarchitecture = false;
            // The system line: "  NAME Version X.Y, ..."; anything else is read as itself.
            if (startswith(s, "  ") && s.find(" Version ") != std::string_view::npos) {
                m.os = trimmed(s);
                return true;
            }
        }
        if (startswith(s, "  CPUID and RDTSC") || startswith(s, " Hardware  Information") ||
            startswith(s, " Windows  Information") || startswith(s, "  Windows GetSystemInfo") ||
            startswith(s, "  Has MMX") || startswith(s, "  No MMX"))
            return true;
        if (startswith(s, "  CPU ")) {
            m.cpuline = trimmed(s);
            return true;
        }
        const std::string_view measuredword = loglines::infomeasuredword;
        const size_t measured = endswith(s, " MHz") ? s.rfind(measuredword) : std::string_view::npos;
        if (measured != std::string_view::npos && startswith(s, "  ")) {
            const size_t at = measured + measuredword.size();
            std::string_view figure = s.substr(at, s.size() - 4 - at);
            if (!unsignedin(figure, 0, 1000000, &v)) return bad(damaged("MHz", figure));
            m.mhz = int(v);
            m.processor = trimmed(s.substr(0, measured));
            return true;
        }
        const std::string_view architecture = loglines::infoarchitecture;
        // "8 CPUs", or "1 CPU" on one processor; "13 CPUs, limited to 2.0 by
        // the cgroup quota" under a quota.
        const std::string_view quotaprefix = prefix<loglines::infoquota>;
        const std::string_view quotasuffix = loglines::betweenfields(loglines::infoquota, 0);
        const size_t limited = endswith(s, quotasuffix) ? s.find(quotaprefix) : std::string_view::npos;
        std::string_view cpus = s;
        if (limited != std::string_view::npos) {
            std::string_view figure = s.substr(limited + quotaprefix.size());
            figure.remove_suffix(quotasuffix.size());
            double processors;
            if (!fixeddecimal(figure, 2, &processors)) return bad(damaged("quota", figure));
            m.quotaprocessors = processors;
            cpus = s.substr(0, limited);
        }
        // "2 CPUs, bound to processors 0-1 (2 of 16 online)": kept as written.
        const std::string_view boundprefix = prefix<loglines::infobound>;
        const size_t bound = endswith(cpus, " online)") ? cpus.find(boundprefix) : std::string_view::npos;
        if (bound != std::string_view::npos) {
            m.bound = "processors " + std::string(cpus.substr(bound + boundprefix.size()));
            cpus = cpus.substr(0, bound);
        }
        size_t arch = endswith(cpus, " CPUs") || endswith(cpus, " CPU") ? cpus.find(architecture) : std::string_view::npos;
        if (arch != std::string_view::npos) {
            tokenlist t = tokens(cpus.substr(arch + architecture.size()));
            afterarchitecture = true;
            if (t.size() != 2 || !(t[1] == "CPUs" || (t[1] == "CPU" && t[0] == "1")) || !unsignedin(t[0], 0, 1 << 20, &v))
                return bad(damaged("CPUs", t.empty() ? std::string_view() : t[0]));
            m.cpus = int(v);
            return true;
        }
        if (startswith(s, prefix<loglines::infomemory>)) {
            tokenlist t = tokens(s);
            if (t.size() < 3 || t[2] != "MB," || !unsignedin(t[1], 0, 1LL << 40, &v))
                return bad(damaged("memory", t.size() < 2 ? std::string_view() : t[1]));
            m.memorymb = int(v > INT_MAX ? INT_MAX : v);
            return true;
        }
        if (startswith(s, prefix<loglines::infovirtual>)) {
            // The information block closes the quorv and GPU logs' runs.
            if (run->kind != runkind::cpu) run->ended = true;
            return true;
        }
        return false;
    }

    void addrow(rowrecord row) {
        if (run->reliability) {
            row.report = ++reportsread;
            relseconds += row.seconds;
            row.minutes = relseconds / 60;
        }
        // Room for a whole table at once, and none wasted.
        if (run->rows.empty() && !run->reliability)
            run->rows.reserve(run->kind == runkind::gpu ? loglines::gputablerows : loglines::cputablerows);
        run->rows.push_back(std::move(row));
    }

    // The items of a state line (runkit/stateline.h), each read by its word;
    // an item of a newer build's is named once per file and left unread.
    bool readstatefigures(std::string_view f, rowrecord* state) {
        using namespace stateline;
        const std::string_view sep = stateline::separator;
        long long v;
        bool first = true;
        while (!f.empty()) {
            if (!first) {
                if (!startswith(f, sep)) return bad("a state line cut off or damaged");
                f.remove_prefix(sep.size());
            }
            // An item runs to the next separator; one with a label, to the
            // parenthesis that closes it or the words after it, where a
            // separator or the line's end follows (a label's own are escaped).
            size_t end = f.find(sep);
            if (startswith(f, std::string(hottestword) + " "))
                end = itemend(f, ")");
            else if (startswith(f, std::string(lostword) + " ") || startswith(f, std::string(lostmanyword) + " "))
                end = itemend(f, lostend);
            if (end == std::string_view::npos) end = f.size();
            const std::string_view item = f.substr(0, end);
            f.remove_prefix(end);
            const std::string_view word = item.substr(0, item.find(' '));
            // What follows the word and its blank; empty for a word alone.
            const std::string_view rest = item.substr(std::min(item.size(), word.size() + 1));
            if (first && word != clockword) return bad("a state line without its clock");
            first = false;
            if (item == clocknone || item == hottestnone) continue;
            if (word == clockword) {
                std::string_view c = rest;
                const size_t mhz = c.find(" MHz on ");
                if (mhz == std::string_view::npos || !unsignedin(c.substr(0, mhz), 1, 1000000, &v))
                    return bad(damaged("clock", c.substr(0, c.find(' '))));
                state->clockmhz = double(v);
                if (c.substr(mhz) == loglines::betweenfields(clockhostitem, 0)) continue;  // a GPU run's
                const std::string_view threads = c.substr(mhz + 8);
                const size_t blank = threads.find(' ');
                if (blank == std::string_view::npos || !unsignedin(threads.substr(0, blank), 1, maxthreads, &v) ||
                    (threads.substr(blank) != " thread" && threads.substr(blank) != " threads"))
                    return bad(damaged("clock threads", threads));
            } else if (word == withinword && startswith(rest, "the report ")) {
                // "within the report 2950 to 3100 MHz (14 samples)"
                const tokenlist w = tokens(rest);
                long long low, high, samples;
                if (w.size() != 8 || w[3] != "to" || w[5] != "MHz" || !startswith(w[6], "(") || w[7] != "samples)" ||
                    !unsignedin(w[2], 1, 1000000, &low) || !unsignedin(w[4], low, 1000000, &high) ||
                    !unsignedin(w[6].substr(1), 2, INT_MAX, &samples))
                    return bad(damaged("clock within the report", rest));
                state->withinlowest = double(low);
                state->withinhighest = double(high);
            } else if (word == hottestword) {
                std::string_view t = rest;
                const size_t unit = t.find(" C (");
                if (unit == std::string_view::npos || t.back() != ')') return bad("a state line cut off or damaged");
                std::string_view degrees = t.substr(0, unit);
                const bool below = startswith(degrees, "-");
                double c;
                if (!fixeddecimal(degrees.substr(below ? 1 : 0), 1, &c) || c > 250) return bad(damaged("temperature", degrees));
                state->hastemperature = true;
                state->temperature = below ? -c : c;
                std::string_view label = t.substr(unit + 4, t.size() - unit - 5);
                if (!readmargin(&label, state)) return false;
                state->temperaturelabel = unescaped(label);
            } else if (word == lostword || word == lostmanyword) {
                // "sensor LABEL no longer readable", "sensors LABEL and N more no longer readable"
                std::string_view what = rest;
                if (!endswith(what, lostend)) return bad(damaged("lost sensors", rest));
                what.remove_suffix(std::string_view(lostend).size());
                state->lostsensors = 1;
                if (word == lostmanyword) {
                    const size_t more = what.rfind(" and ");
                    if (more == std::string_view::npos || !endswith(what, " more") ||
                        !unsignedin(what.substr(more + 5, what.size() - more - 10), 1, INT_MAX - 1, &v))
                        return bad(damaged("lost sensors", rest));
                    state->lostsensors = int(v) + 1;
                }
            } else if (word == stealword) {
                if (!percentitem(rest, "steal", &state->stealpercent)) return false;
            } else if (word == processortimeword && startswith(rest, "time ")) {
                if (!percentitem(rest.substr(5), "processor time", &state->processortimepercent)) return false;
            } else if (word == pressureword) {
                if (!percentitem(rest, "pressure", &state->pressurepercent)) return false;
            } else if (word == throttledword) {
                if (!percentitem(rest, "throttled", &state->throttledpercent)) return false;
            } else if (word == memoryerrorsword && startswith(rest, "errors ")) {
                tokenlist e = tokens(rest);
                long long corrected, uncorrected;
                if (e.size() != 6 || e[2] != "corrected" || e[3] != "and" || e[5] != "uncorrected" ||
                    !unsignedin(e[1], 0, LLONG_MAX, &corrected) || !unsignedin(e[4], 0, LLONG_MAX, &uncorrected))
                    return bad(damaged("memory errors", rest));
                state->memoryerrors = corrected + uncorrected;
            } else if (word == machinechecksword && startswith(rest, "checks ")) {
                if (!unsignedin(rest.substr(7), 0, LLONG_MAX, &v)) return bad(damaged("machine checks", rest.substr(7)));
                state->machinechecks = v;
            } else if (word == quotaword) {
                const std::string_view unit = loglines::betweenfields(quotaitem, 0);  // " processors"
                double processors;
                if (!endswith(rest, unit) || !fixeddecimal(rest.substr(0, rest.size() - unit.size()), 2, &processors) ||
                    processors > maxthreads)
                    return bad(damaged("quota", rest));
                state->quotaprocessors = processors;
            } else {
                newerfigure(item, word);
            }
        }
        return !first || bad("a state line without its clock");
    }

    // A temperature label's margin to its limit, where the line gives one
    // (", 3.0 below its limit 100.0"), taken off the label into state.
    bool readmargin(std::string_view* label, rowrecord* state) {
        size_t comma = std::string_view::npos;
        for (size_t at = findunescaped(*label, ", "); at != std::string_view::npos; at = findunescaped(*label, ", ", at + 1)) comma = at;
        if (comma == std::string_view::npos) return true;
        const tokenlist m = tokens(label->substr(comma + 2));
        if (m.size() != 5 || (m[1] != "below" && m[1] != "above") || m[2] != "its" || m[3] != "limit") return true;
        double margin, limit;
        if (!fixeddecimal(m[0], 1, &margin) || !fixeddecimal(m[4], 1, &limit) || limit > 250)
            return bad(damaged("temperature limit", label->substr(comma + 2)));
        state->hastemperaturelimit = true;
        state->temperaturelimit = limit;
        label->remove_suffix(label->size() - comma);
        return true;
    }

    // "12.5%" (one decimal, 0.0 to 100.0) into share; false, the line damaged, for anything else.
    bool percentitem(std::string_view text, const char* what, double* share) {
        double v;
        if (text.empty() || text.back() != '%' || !fixeddecimal(text.substr(0, text.size() - 1), 1, &v) || v > 100)
            return bad(damaged(what, text));
        *share = v;
        return true;
    }

    // An item this reader does not know: a newer build's figure, named once
    // per file, never a damaged line.
    void newerfigure(std::string_view item, std::string_view word) {
        const std::string w(word);
        if (std::find(newerfigures.begin(), newerfigures.end(), w) != newerfigures.end()) return;
        newerfigures.push_back(w);
        out->notices.push_back({file, current, "newer figure \"" + std::string(item) + "\" in a state line: not read"});
    }

    static void takestate(rowrecord* row, const rowrecord& state) {
        row->clockmhz = state.clockmhz;
        row->withinlowest = state.withinlowest;
        row->withinhighest = state.withinhighest;
        row->hastemperature = state.hastemperature;
        row->temperature = state.temperature;
        row->temperaturelabel = state.temperaturelabel;
        row->hastemperaturelimit = state.hastemperaturelimit;
        row->temperaturelimit = state.temperaturelimit;
        row->lostsensors = state.lostsensors;
        row->stealpercent = state.stealpercent;
        row->processortimepercent = state.processortimepercent;
        row->pressurepercent = state.pressurepercent;
        row->quotaprocessors = state.quotaprocessors;
        row->throttledpercent = state.throttledpercent;
        row->memoryerrors = state.memoryerrors;
        row->machinechecks = state.machinechecks;
    }

    // "  State after report N at M minutes: FIGURES" gives its report's row the
    // figures; "  State after the table: FIGURES" gives them to the table's rows.
    bool readstate(std::string_view s) {
        const size_t colon = s.find(": ");
        if (colon == std::string_view::npos) return bad("a state line cut off or damaged");
        rowrecord state;
        if (!readstatefigures(s.substr(colon + 2), &state)) return true;
        if (startswith(s, "  State after the table: ")) {
            for (rowrecord& row : run->rows)
                if (row.report == 0) takestate(&row, state);
            return true;
        }
        tokenlist t = tokens(s.substr(0, colon));
        long long v;
        double minutes;
        if (t.size() != 7 || t[4] != "at" || t[6] != "minutes" || !unsignedin(t[3], 1, INT_MAX, &v))
            return bad(damaged("report", t.size() > 3 ? t[3] : std::string_view()));
        if (!fixeddecimal(t[5], 1, &minutes)) return bad(damaged("minutes", t[5]));
        if (run->rows.empty() || run->rows.back().report != v)
            return bad("a state line of report " + std::string(t[3]) + ", which is not the report before it");
        takestate(&run->rows.back(), state);
        // The run's own minutes, its start and calibration included, over the reports' seconds summed.
        run->rows.back().minutes = minutes;
        return true;
    }

    bool readcommon(std::string_view s, int line) {
        if (istestname(s)) {
            rowrecord row;
            const int decimals = run->kind == runkind::gpu ? loglines::gpufirstdecimals
                                 : run->wordbytes == 8     ? loglines::cpufirstdecimalsdouble
                                                           : loglines::cpufirstdecimals;
            const std::string why = readrow(s, line, decimals, &row);
            if (!why.empty()) return bad(why);
            addrow(std::move(row));
            return true;
        }
        if (startswith(s, "  State after ")) return readstate(s);
        // The device's own state, and the summary of the machine's state at the end.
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
        if (startswith(s, prefix<loglines::summarylowshare>)) {
            run->lowshare = trimmed(s);
            return true;
        }
        if (startswith(s, prefix<loglines::summarythrottled>)) {
            run->throttled = trimmed(s);
            // " Throttled: report 4 at ..., 13.3% below the first reports' 3000 MHz": the
            // report and the clock it fell from, for the charts' marks.
            const tokenlist t = tokens(s);
            long long v;
            if (t.size() > 2 && unsignedin(t[2], 1, INT_MAX, &v)) run->throttledreport = int(v);
            const size_t mhz = s.rfind(" MHz");
            const size_t from = mhz == std::string_view::npos ? mhz : s.rfind(' ', mhz - 1);
            if (from != std::string_view::npos && unsignedin(s.substr(from + 1, mhz - from - 1), 1, 1000000, &v))
                run->throttledfrom = double(v);
            return true;
        }
        if (startswith(s, " ERROR") || startswith(s, "cudaSafeCall()") || startswith(s, "cutilCheckMsg()")) {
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
            // " Run ended on an error (exit status 255)"
            const std::string_view status = s.substr(prefix<loglines::errorend>.size());
            long long v;
            if (endswith(status, ")") && unsignedin(status.substr(0, status.size() - 1), 0, 255, &v)) run->errorstatus = int(v);
            return true;
        }
        if (startswith(s, prefix<loglines::stopline>)) {
            tokenlist t = tokens(s);
            if (t.size() >= 4) run->stoppedby = std::string(t[3]);
            return true;
        }
        if (startswith(s, loglines::firstline(loglines::gpureportheading)) && run->kind == runkind::gpu) {
            section = reportlist;  // a GPU reliability run's reports follow
            return true;
        }
        // A CPU table's heading names its words' bytes.
        if (run->kind != runkind::gpu && s == loglines::firstline(loglines::cpuheadingdouble)) {
            run->wordbytes = 8;
            return true;
        }
        if (startswith(s, loglines::firstline(loglines::cpuheading)) || startswith(s, loglines::firstline(loglines::cpuheadingdouble)) ||
            startswith(s, loglines::secondline(loglines::cpuheading)) || startswith(s, loglines::secondline(loglines::cpuheadingdouble)) ||
            startswith(s, loglines::prefixof(loglines::gpuheading)) || startswith(s, loglines::secondline(loglines::gpuheading)) ||
            startswith(s, loglines::secondline(loglines::gpureportheading)))
            return true;
        return false;
    }

    bool readcpu(std::string_view s) {
        long long v;
        if (startswith(s, prefix<loglines::endoftest>)) {
            run->ended = true;
            return true;
        }
        if (startswith(s, prefix<loglines::reliabilityheading>)) {
            tokenlist t = tokens(s);
            run->reliability = true;
            if (t.size() != 5 || t[4] != "Minutes" || !unsignedin(t[3], 0, 1000000, &v))
                return bad(damaged("minutes", t.size() < 4 ? std::string_view() : t[3]));
            run->reliabilityminutes = int(v);
            return true;
        }
        if (endswith(s, loglines::betweenfields(loglines::cpusavailable, 0))) {
            tokenlist t = tokens(s);
            if (t.size() != 3 || !unsignedin(t[0], 0, 1 << 20, &v)) return bad(damaged("CPUs", t[0]));
            aftercpusavailable = true;
            return true;
        }
        if (startswith(s, prefix<loglines::bannerline>) && startswith(s.substr(prefix<loglines::bannerline>.size()), loglines::compiledby)) {
            run->build = trimmed(s);
            return true;
        }
        // avxstart's record that kestrel cannot run, and a wide build's own.
        if (startswith(s, prefix<loglines::cannotrun>) && endswith(s, " not available")) {
            run->errors.push_back(trimmed(s));
            run->cannotrun = true;
            run->ended = true;
            return true;
        }
        if (startswith(s, prefix<loglines::missing>) && run->ended) {
            run->errors.push_back(trimmed(s));
            return true;
        }
        if (startswith(s, prefix<loglines::limitline>))
            return readmeasured(s, 2, "arithmetic limit", &run->limitline, &run->limitmflops);
        if (startswith(s, prefix<loglines::peakline>))
            return readmeasured(s, 1, "peak", &run->peakline, &run->peakmflops);
        if (readprocessors(s)) return true;
        return readtitle(s, loglines::betweenfields(loglines::cputitle, 1));
    }

    // A line after the table that measured the workers in the registers (the
    // limit, the peak): its figure in word at, "MFLOPS" after it, or "not"
    // in its place where it was not measured.
    bool readmeasured(std::string_view s, size_t at, const char* what, std::string* line, double* mflops) {
        tokenlist t = tokens(s);
        long long v;
        *line = trimmed(s);
        if (t.size() > at && t[at] == "not") return true;
        if (t.size() < at + 2 || t[at + 1] != "MFLOPS" || !unsignedin(t[at], 1, maxmflops, &v))
            return bad(damaged(what, t.size() <= at ? std::string_view() : t[at]));
        *mflops = double(v);
        return true;
    }

    // The reliability test's lines about its processors: the binding, each
    // report's wrong words and retests (their figures are in the verdicts),
    // and the verdicts.
    bool readprocessors(std::string_view s) {
        const std::string_view bound = prefix<loglines::boundworkers>;
        if (startswith(s, bound)) {
            const std::string_view rest = s.substr(bound.size());
            std::string_view after = loglines::betweenfields(loglines::boundworkers, 0);
            if (endswith(after, "\n")) after.remove_suffix(1);
            run->boundto = std::string(rest.substr(0, rest.find(after)));
            return true;
        }
        if (startswith(s, prefix<loglines::reportwrong>) || startswith(s, prefix<loglines::retestline>))
            return true;
        const std::string_view none = prefix<loglines::noverdict>;
        if (startswith(s, none) && endswith(s, ")")) {
            run->noverdict = std::string(s.substr(none.size(), s.size() - none.size() - 1));
            return true;
        }
        const std::string_view head = prefix<loglines::verdict>;
        if (!startswith(s, head) || s.size() <= head.size() || !isdigit((unsigned char)s[head.size()])) return false;
        return readverdict(s);
    }

    // "  Processor 5 (PLACE): 3 wrong words in 2 of 40 reports, first at report
    // 12 (STATE), BITS; FINDING"
    bool readverdict(std::string_view s) {
        processorverdict v;
        v.line = current;
        v.text = trimmed(s);
        long long n;
        const size_t open = s.find(" (");
        const size_t close = s.find("): ", open);
        if (open == std::string_view::npos || close == std::string_view::npos) return bad("a processor's verdict cut off or damaged");
        const std::string_view number = s.substr(prefix<loglines::verdict>.size(), open - prefix<loglines::verdict>.size());
        if (!unsignedin(number, 0, INT_MAX, &n)) return bad(damaged("processor", number));
        v.processor = int(n);
        v.place = std::string(s.substr(open + 2, close - open - 2));
        tokenlist t = tokens(s.substr(close + 3));
        // N wrong word(s) in R of K reports, first at report F (...
        long long reports, of, first;
        if (t.size() < 11 || !unsignedin(t[0], 1, LLONG_MAX, &n) || t[1] != "wrong" || t[3] != "in" ||
            !unsignedin(t[4], 1, INT_MAX, &reports) || !unsignedin(t[6], 1, INT_MAX, &of) ||
            !startswith(t[10], "report") || t.size() < 12 || !unsignedin(t[11], 1, INT_MAX, &first))
            return bad("a processor's verdict cut off or damaged");
        v.wrongwords = n;
        v.reports = int(reports);
        v.ofreports = int(of);
        v.firstreport = int(first);
        const size_t semicolon = s.find("; ", close);
        if (semicolon == std::string_view::npos) return bad("a processor's verdict cut off or damaged");
        const std::string_view finding = s.substr(semicolon + 2);
        v.finding = std::string(finding);
        v.kind = endswith(finding, loglines::verdictprocessor)           ? "processor"
                 : endswith(finding, loglines::verdictmemory)           ? "memory"
                 : startswith(finding, loglines::verdictnotreproduced)  ? "not reproduced"
                 : finding == loglines::verdictnotretested              ? "not retested"
                 : finding == loglines::verdictwholerun                 ? "whole run"
                                                                        : "undecided";
        run->verdicts.push_back(std::move(v));
        return true;
    }

    // The title line "  TITLE, N Threads, DATE" (quorv: "threads").
    bool readtitle(std::string_view s, std::string_view word) {
        long long v;
        size_t threads = s.find(word);
        if (!startswith(s, "  ") || threads == std::string_view::npos || !run->title.empty()) return false;
        size_t comma = s.rfind(", ", threads);
        if (comma == std::string_view::npos) return false;
        std::string_view figure = s.substr(comma + 2, threads - comma - 2);
        if (!unsignedin(figure, 0, maxthreads, &v)) return bad(damaged("threads", figure));
        run->title = std::string(s.substr(2, comma - 2));
        run->threads = int(v);
        run->date = std::string(s.substr(threads + word.size()));
        return true;
    }

    bool readquorv(std::string_view s) {
        if (startswith(s, prefix<loglines::quorvvia>)) {
            run->build = trimmed(s);
            return true;
        }
        return readtitle(s, loglines::betweenfields(loglines::quorvtitle, 1));
    }

    bool readgpureliability(std::string_view s, int line) {
        long long v, w, o, p;
        tokenlist t = tokens(s);
        if (s.find(" Reliability Test ") != std::string_view::npos) {
            run->reliability = true;
            size_t at = s.find(" Reliability Test ");
            reltest = trimmed(s.substr(0, at));
            for (size_t i = 0; i + 1 < t.size(); i++)
                if (t[i + 1] == "minutes,") {
                    if (!unsignedin(t[i], 0, 1000000, &v)) return bad(damaged("minutes", t[i]));
                    run->reliabilityminutes = int(v);
                }
            return true;
        }
        // "  Tests - W B Byte Words, O Operations Per Word, P Repeat Passes"
        if (startswith(s, prefix<loglines::gputests>)) {
            if (t.size() != 13 || t[5] != "Words," || t[9] != "Word," || t[11] != "Repeat")
                return bad("a reliability test's line cut off or damaged");
            if (!unsignedin(t[2], 1, INT_MAX, &w)) return bad(damaged("words", t[2]));
            if (!unsignedin(t[6], 2, 32, &o) || (o != 2 && o != 8 && o != 32)) return bad(damaged("operations per word", t[6]));
            if (!unsignedin(t[10], 1, LLONG_MAX / 2, &p)) return bad(damaged("passes", t[10]));
            relwords = w;
            relops = int(o);
            relpasses = p;
            return true;
        }
        if (startswith(s, prefix<loglines::gpushouldbe>)) {
            if (t.size() != 8 || !wordvalue(t[7], 16)) return bad(damaged("result", t.back()));
            relfirst = std::string(t[7]);
            return true;
        }
        // A report starts with its number; the lines after the reports are read as themselves.
        if (section == reportlist && !t.empty() && strchr("0123456789+-", t[0][0]) && s[0] == ' ') {
            reliabilityreport r;
            std::string why = readreport(s, line, &r);
            if (why.empty() && relpasses > 0)
                why = mflopsmismatch(relops, relwords, relpasses, r.seconds, 3, (long long)r.mflops);
            if (!why.empty()) return bad(why);
            run->reports.push_back(r);
            // The report as a row of the run: its test, words, operations and passes.
            rowrecord row;
            row.line = line;
            row.test = reltest;
            row.words = relwords;
            row.ops = relops;
            row.passes = relpasses;
            row.seconds = r.seconds;
            row.mflops = r.mflops;
            row.passed = r.errors == 0 && !run->referencewrong;
            if (row.passed) row.first = relfirst;
            row.report = r.number;
            relseconds += r.seconds;
            row.minutes = relseconds / 60;
            row.wrongwords = r.errors;
            run->rows.push_back(std::move(row));
            return true;
        }
        return false;
    }

    bool readgpu(std::string_view s, int line) {
        long long v;
        const std::string_view gputitle = prefix<loglines::gputitle>;
        if (startswith(s, gputitle) && run->title.empty()) {
            std::string_view rest = s.substr(gputitle.size());
            if (rest.size() > 25) {
                run->title = trimmed(rest.substr(0, rest.size() - 24));
                run->date = std::string(rest.substr(rest.size() - 24));
            }
            return true;
        }
        if (startswith(s, prefix<loglines::gpudevice>)) {
            run->machine.device = trimmed(s);
            return true;
        }
        if (startswith(s, prefix<loglines::gpuusing>)) {
            tokenlist t = tokens(s);
            if (t.size() != 3 || t[2] != "Threads" || !unsignedin(t[1], 1, maxthreads, &v))
                return bad(damaged("threads", t.size() < 2 ? std::string_view() : t[1]));
            run->threads = int(v);
            return true;
        }
        // The memory line ends a reliability test too; its first word is a number, as a report's is.
        if (s.find(loglines::betweenfields(loglines::gpumemory, 0)) != std::string_view::npos ||
            startswith(s, prefix<loglines::gpumemoryunknown>))
            return true;
        if (readgpureliability(s, line)) return true;
        if (startswith(s, "  Reliability")) return true;
        // No device: the runtime's reason, then the line that none was found.
        for (const char* reason : {loglines::gpunodevicecuda, loglines::gpunodeviceloader, loglines::gpunodeviceplatform,
                                   loglines::gpunodevicenone, loglines::gpunodevicefp64})
            if (startswith(s, "  " + std::string(loglines::prefixof(reason)))) {
                run->nodevice = trimmed(s);
                return true;
            }
        if (startswith(s, prefix<loglines::gpunodevices>) && endswith(trimmed(s), " devices found")) {
            if (run->nodevice.empty()) run->nodevice = trimmed(s);
            return true;
        }
        if (s == loglines::firstline(prefix<loglines::gpuextranotrun>)) {
            run->extratestsnotrun = true;
            return true;
        }
        static const char* const known[] = {"  CUDA devices found", "  OpenCL devices found",
                                            "  Global Memory ",
                                            "  Error ", " Extra tests", "  Repeat CUDA ",
                                            "                                       Word"};
        for (const char* k : known)
            if (startswith(s, k)) return true;
        return false;
    }

    void readline(std::string_view s, int line) {
        current = line;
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
        // (The rarer letters first: most lines hold many blanks.)
        const bool note = startswith(s, "  ") &&
                          ((s.find("nvalid.") != std::string_view::npos &&
                            (s.find(loglines::betweenfields(loglines::quorvthreadsnote, 0)) != std::string_view::npos ||
                             s.find(loglines::betweenfields(loglines::quorvwordsnote, 0)) != std::string_view::npos)) ||
                           (s.find("range: ") != std::string_view::npos &&
                            s.find(loglines::betweenfields(loglines::rangenote, 1)) != std::string_view::npos));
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
        if (run->kind == runkind::gpu && run->title.empty() && s.find(" Qpar ") != std::string_view::npos)
            run->kind = runkind::quorv;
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
        bool known = readinfo(s) || readcommon(s, line);
        if (!known) {
            switch (run->kind) {
            case runkind::cpu: known = readcpu(s); break;
            case runkind::quorv: known = readquorv(s); break;
            case runkind::gpu: known = readgpu(s, line); break;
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
