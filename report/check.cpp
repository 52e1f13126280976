#include "check.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "columns.h"
#include "figures.h"
#include "runoutcome.h"
#include "textformat.h"
#include "verdictphrases.h"

static baselinekey keyof(const runrecord& r, const rowrecord& row) { return {r.title, r.threads, row.test, row.words, row.ops}; }

void baselinefromlogs(const logcontents& logs, baseline* b) {
    for (const runrecord& r : logs.runs) {
        // A run that failed (an error, a wrong answer) sets no figure to check against.
        if (outcomeof(r).kind == outcome::failed) continue;
        if (r.mflopsperwatt > 0) b->perwatt[{r.title, r.threads, r.reliability}].push_back(r.mflopsperwatt);
        for (const rowrecord& row : r.rows)
            if (row.passed && row.mflops > 0) {  // a row of 0 MFLOPS measured nothing to compare with
                b->mflops[keyof(r, row)].push_back(row.mflops);
                b->rows++;
            }
    }
}

namespace {

using json = nlohmann::json;

// A whole number within [low, high], as the programs print their figures.
bool wholein(const json& v, long long low, long long high, long long* n) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() ? v.get<unsigned long long>() > (unsigned long long)high : v.get<long long>() > high) return false;
        *n = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d >= double(low) && d <= double(high)) || d != double((long long)d)) return false;
        *n = (long long)d;
    } else {
        return false;
    }
    return *n >= low && *n <= high;
}

// One row of the rows format into the baseline; empty, or what is wrong with it.
std::string takerow(const json& row, size_t n, baseline* b) {
    const std::string at = "row " + std::to_string(n) + ": ";
    static const char* const needed[] = {"passed", "title", "threads", "test", "words", "ops", "mflops"};
    for (const char* field : needed)
        if (!row.contains(field)) return at + "lacks the field " + field;
    if (!row["passed"].is_boolean() || !row["title"].is_string() || !row["test"].is_string())
        return at + "passed, title or test is of another type than the rows format's";
    long long threads, words, ops, mflops;
    if (!wholein(row["threads"], 0, maxthreads, &threads)) return at + "threads " + row["threads"].dump() + " is not as the programs write it";
    if (!wholein(row["words"], 1, INT_MAX, &words)) return at + "words " + row["words"].dump() + " is not as the programs write it";
    if (!wholein(row["ops"], 2, 32, &ops) || (ops != 2 && ops != 8 && ops != 32))
        return at + "ops " + row["ops"].dump() + " is not as the programs write it";
    if (!wholein(row["mflops"], 0, maxmflops, &mflops)) return at + "mflops " + row["mflops"].dump() + " is not as the programs write it";
    // The rows of a run that failed, where the JSON says so, set no figure.
    const bool runfailed = row.contains("run_result") && row["run_result"] == "failed";
    // The run's MFLOPS per watt, once a run.
    if (!runfailed && row.contains("mflops_per_watt") && row["mflops_per_watt"].is_number() && row.contains("run") &&
        row["run"].is_number_integer() && row.contains("reliability") && row["reliability"].is_boolean()) {
        const double perwatt = row["mflops_per_watt"].get<double>();
        const long long run = row["run"].get<long long>();
        if (!(perwatt > 0 && perwatt < maxmflops)) return at + "mflops_per_watt " + row["mflops_per_watt"].dump() + " is not as the programs write it";
        if (std::find(b->perwattruns.begin(), b->perwattruns.end(), run) == b->perwattruns.end()) {
            b->perwattruns.push_back(run);
            b->perwatt[{row["title"].get<std::string>(), int(threads), row["reliability"].get<bool>()}].push_back(perwatt);
        }
    }
    if (!row["passed"].get<bool>() || mflops == 0 || runfailed) return "";
    b->mflops[{row["title"].get<std::string>(), int(threads), row["test"].get<std::string>(), words, int(ops)}].push_back(double(mflops));
    b->rows++;
    return "";
}

// The bytes already read, then the rest of the stream, read in blocks.
struct headthenfile {
    std::string_view head;
    FILE* in;
    char block[1 << 16];
    size_t at = 0, size = 0;
    bool inhead = true;
    int get() {
        if (inhead && at < head.size()) return (unsigned char)head[at++];
        if (inhead) {
            inhead = false;
            at = size = 0;
        }
        if (at == size) {
            size = in ? fread(block, 1, sizeof block, in) : 0;
            at = 0;
            if (size == 0) return EOF;
        }
        return (unsigned char)block[at++];
    }
};

// Its bytes one at a time, as the parser reads its input.
class sourcebytes {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;
    sourcebytes() = default;  // the end
    explicit sourcebytes(headthenfile* s) : source(s) { ++*this; }
    char operator*() const { return char(current); }
    sourcebytes& operator++() {
        current = source ? source->get() : EOF;
        if (current == EOF) source = nullptr;
        return *this;
    }
    bool operator==(const sourcebytes& o) const { return source == o.source; }
    bool operator!=(const sourcebytes& o) const { return source != o.source; }

private:
    headthenfile* source = nullptr;
    int current = EOF;
};

// Thrown by the parser's callback to end the reading at the first fault.
struct baselinefault {
    std::string why;
};

}  // namespace

std::string baselinefromjson(std::string_view head, FILE* in, baseline* b) {
    // Streamed: each row is taken and dropped as soon as it is parsed, so a
    // baseline costs one row's memory however long it is; nothing nests
    // deeper than a row's fields.
    std::string format, key;
    bool hasrows = false;
    size_t n = 0;
    baseline read;
    using event = json::parse_event_t;
    auto each = [&](int depth, event e, json& parsed) {
        if (depth > 3) throw baselinefault{"nests deeper than the JSON of zorbin-report --json"};
        if (depth == 0) {
            if (e == event::object_start || e == event::object_end) return true;
            throw baselinefault{"not the JSON of zorbin-report --json"};
        }
        if (depth == 1) {
            if (e == event::key) key = parsed.get<std::string>();
            if (e == event::value && key == "format" && parsed.is_string()) format = parsed.get<std::string>();
            if (e == event::array_start && key == "rows") hasrows = true;
            return e == event::key || e == event::object_start || e == event::array_start;  // nothing kept
        }
        if (depth == 2 && key == "rows") {
            if (e != event::object_start && e != event::object_end) throw baselinefault{"row " + std::to_string(n + 1) + " is no object"};
            if (e == event::object_end) {
                const std::string why = takerow(parsed, ++n, &read);
                if (!why.empty()) throw baselinefault{why};
                return false;  // taken: not kept in the document
            }
        }
        return depth == 3 || e == event::object_start || e == event::array_start;  // the problems' entries are not kept
    };
    try {
        auto source = std::make_unique<headthenfile>();
        source->head = head;
        source->in = in;
        if (json::parse(sourcebytes(source.get()), sourcebytes(), each, false).is_discarded()) return "not a JSON document";
    } catch (const baselinefault& f) {
        return f.why;
    } catch (const json::exception&) {
        return "not a JSON document";
    } catch (const std::bad_alloc&) {
        return "too large for the memory this process may use";
    }
    if (format != "zorbin-report rows" || !hasrows) return "not the JSON of zorbin-report --json";
    b->mflops = std::move(read.mflops);
    b->rows = read.rows;
    b->perwatt = std::move(read.perwatt);
    return "";
}

baselinecells cellsof(const baseline& b) {
    baselinecells c;
    for (const auto& [key, values] : b.mflops) c[key] = figuresofvalues(values);
    return c;
}

// The share a row may fall below its baseline: the tolerance given, or the
// baseline's own spread, at least 5 %.
static double allowedshortfall(const cellfigures& f, double tolerance) { return tolerance >= 0 ? tolerance : std::max(f.spread, 0.05); }

void addstanding(const baselinecells& b, const runrecord& r, double tolerance, baselinestanding* s) {
    for (const rowrecord& row : r.rows) {
        auto c = b.find(keyof(r, row));
        if (!row.passed || c == b.end()) continue;
        s->checked++;
        const cellfigures& f = c->second;
        if (f.median > 0 && row.mflops < f.median * (1 - allowedshortfall(f, tolerance))) {
            s->below++;
            s->worstshortfall = std::max(s->worstshortfall, 1 - row.mflops / f.median);
        }
    }
}


std::string checktext(const baseline& b, const logcontents& logs, double tolerance, size_t logcount, bool acceptpartial, bool* passed) {
    std::string text;
    const baselinecells cells = cellsof(b);
    size_t rows = 0, checked = 0, below = 0, failed = 0, without = 0;
    for (const runrecord& r : logs.runs) rows += r.rows.size();
    text += textf("Baseline %s: %zu passed rows, %zu rows of %zu log%s to check\n", b.name.c_str(), b.rows, rows, logcount,
            logcount == 1 ? "" : "s");
    for (const runrecord& r : logs.runs)
        for (const rowrecord& row : r.rows) {
            // Whole, not cut at a byte count that could split a character.
            const std::string where = r.title + ", " + std::to_string(r.threads) + " threads, " + row.test + ", " +
                                      std::to_string(row.words) + " words, " + std::to_string(row.ops) + " ops";
            if (!row.passed) {
                failed++;
                text += textf("  failed  %s:%d: %s: the row failed its check\n", r.file.c_str(), row.line, where.c_str());
                continue;
            }
            auto c = cells.find(keyof(r, row));
            if (c == cells.end()) {
                without++;
                continue;
            }
            checked++;
            const cellfigures& f = c->second;
            const double allowed = allowedshortfall(f, tolerance);
            if (f.median > 0 && row.mflops < f.median * (1 - allowed)) {
                below++;
                text += textf("  below   %s:%d: %s: %.0f MFLOPS, %.0f%% below the baseline's %.0f (%d row%s, tolerance %.0f%%)\n",
                        r.file.c_str(), row.line, where.c_str(), row.mflops, 100 * (1 - row.mflops / f.median), f.median, f.count,
                        f.count == 1 ? "" : "s", 100 * allowed);
            }
        }
    // Each run's MFLOPS per watt against the baseline's runs alike.
    size_t perwattchecked = 0, perwattbelow = 0;
    for (const runrecord& r : logs.runs) {
        const auto c = b.perwatt.find({r.title, r.threads, r.reliability});
        if (!(r.mflopsperwatt > 0) || c == b.perwatt.end()) continue;
        perwattchecked++;
        const cellfigures f = figuresofvalues(c->second);
        const double allowed = allowedshortfall(f, tolerance);
        if (f.median > 0 && r.mflopsperwatt < f.median * (1 - allowed)) {
            perwattbelow++;
            text += textf("  watt    %s:%d: %s, %d threads: %.1f MFLOPS per watt, %.0f%% below the baseline's %.1f (%d run%s, tolerance %.0f%%)\n",
                          r.file.c_str(), r.line, r.title.c_str(), r.threads, r.mflopsperwatt, 100 * (1 - r.mflopsperwatt / f.median),
                          f.median, f.count, f.count == 1 ? "" : "s", 100 * allowed);
        }
    }
    // Where a reliability run's failed rows went wrong: its verdicts.
    for (const runrecord& r : logs.runs)
        for (const processorverdict& v : r.verdicts)
            text += textf("  wrong   %s:%d: %s, %d threads: %s%s%s\n", r.file.c_str(), v.line, r.title.c_str(), r.threads,
                    verdictphrase(v).c_str(), v.replay.empty() ? "" : "; replay: ", v.replay.c_str());
    // Every run that did not pass, whatever its rows: one that failed, did
    // not run, or (unless partial runs are accepted) did not finish.
    size_t results[4] = {};
    for (const runrecord& r : logs.runs) {
        const runoutcome o = outcomeof(r);
        results[int(o.kind)]++;
        if (o.kind == outcome::passed) continue;
        const std::string words = wordsphrase(r);
        const std::string where = r.whereverdict.empty() ? "" : "; " + r.whereverdict;
        text += textf("  run     %s:%d: %s, %d threads%s%s: %s%s%s\n", r.file.c_str(), r.line, runtitle(r).c_str(),
                r.threads, words.empty() ? "" : ", ", words.c_str(), outcometext(o).c_str(), where.c_str(),
                o.kind == outcome::unfinished && acceptpartial ? " (accepted: --accept-partial)" : "");
    }
    text += textf("Checked %zu rows: %zu below the baseline, %zu failed, %zu without a baseline row\n", checked, below, failed, without);
    text += textf("Runs: %zu, %zu passed, %zu failed, %zu unfinished%s, %zu not run\n", logs.runs.size(), results[int(outcome::passed)],
            results[int(outcome::failed)], results[int(outcome::unfinished)], acceptpartial ? " (accepted)" : "",
            results[int(outcome::notrun)]);
    if (perwattchecked > 0)
        text += textf("Checked %zu runs' MFLOPS per watt: %zu below the baseline\n", perwattchecked, perwattbelow);
    if (checked == 0) text += textf("No row of the logs has a baseline row: nothing was checked\n");
    *passed = checked > 0 && below == 0 && perwattbelow == 0 && failed == 0 && results[int(outcome::failed)] == 0 && results[int(outcome::notrun)] == 0 &&
              (acceptpartial || results[int(outcome::unfinished)] == 0);
    return text;
}

bool writecheck(FILE* out, const baseline& b, const logcontents& logs, double tolerance, size_t logcount, bool acceptpartial) {
    bool passed = false;
    fputs(checktext(b, logs, tolerance, logcount, acceptpartial, &passed).c_str(), out);
    return passed;
}
