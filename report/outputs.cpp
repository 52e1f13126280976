#include "outputs.h"

#include "stateline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "columns.h"
#include "figures.h"
#include "files.h"
#include "machinestate.h"
#include "outsidetext.h"
#include "outputfile.h"
#include "runoutcome.h"
#include "series.h"
#include "verdictphrases.h"

void writesummary(FILE* out, const runrecord& r) {
    {
        const machinerecord& m = r.machine;
        fprintf(out, "%s:%d: %s, %s\n", r.file.c_str(), r.line, runtitle(r).c_str(), r.date.c_str());
        fprintf(out, "  machine  %s, measured %d MHz, %d CPUs", m.processor.c_str(), m.mhz, m.cpus);
        if (m.quotaprocessors > 0) fprintf(out, " limited to %.2f by the cgroup quota", m.quotaprocessors);
        fprintf(out, ", %d MB\n", m.memorymb);
        fprintf(out, "  system   %s\n", m.os.c_str());
        if (!m.device.empty()) fprintf(out, "  device   %s\n", m.device.c_str());
        if (!r.nodevice.empty()) fprintf(out, "  device   none: %s\n", r.nodevice.c_str());
        if (r.device >= 0)
            fprintf(out, "  gpu      %d, UUID %s, PCI bus %s: %s\n", r.device, r.deviceuuid.empty() ? "not given" : r.deviceuuid.c_str(),
                    r.devicepci.empty() ? "not given" : r.devicepci.c_str(),
                    r.deviceoutcome.empty() ? "no outcome written" : r.deviceoutcome.c_str());
        if (!r.whereverdict.empty()) fprintf(out, "  where    %s\n", r.whereverdict.c_str());
        fprintf(out, "  threads  %d%s\n", r.threads, r.kind == runkind::gpu ? " per block" : "");
        if (r.reliabilityminutes) fprintf(out, "  reliability test of %d minutes\n", r.reliabilityminutes);
        if (!r.replayof.empty()) fprintf(out, "  %s\n", r.replayof.c_str());
        if (r.wordsmode == "varied")
            fprintf(out, "  words    varied from seed %s%s, %d start values in each report\n", r.seed.c_str(), r.newseed ? " (new)" : "",
                    r.startvalues);
        else if (r.wordsmode == "uniform")
            fprintf(out, "  words    uniform: every word from the one start value\n");
        // The table's rows (a GPU run's reports are counted below); the fastest
        // of those that passed: a failed row's figure is no result.
        long long rows = 0, passed = 0;
        const rowrecord* best = nullptr;
        for (const rowrecord& x : r.rows) {
            if (isreportrow(r, x)) continue;
            rows++;
            passed += x.passed;
            if (x.passed && (!best || x.mflops > best->mflops)) best = &x;
        }
        fprintf(out, "  rows     %lld, %lld passed, %lld failed\n", rows, passed, rows - passed);
        if (best)
            fprintf(out, "  fastest  %.0f MFLOPS, %s, %lld words, %d operations per word\n", best->mflops,
                    best->test.c_str(), best->words, best->ops);
        else if (rows)
            fprintf(out, "  fastest  -, no row passed\n");
        // A reliability run's slowest passed report, where a collapse shows.
        const rowrecord* slowest = nullptr;
        for (const rowrecord& x : r.rows)
            if (r.reliability && x.report > 0 && x.passed && (!slowest || x.mflops < slowest->mflops)) slowest = &x;
        if (slowest && best != slowest)
            fprintf(out, "  slowest  %.0f MFLOPS, report %d at %.1f minutes\n", slowest->mflops, slowest->report,
                    slowest->minutes);
        if (!r.limitline.empty()) fprintf(out, "  limit    %s\n", r.limitline.c_str());
        if (!r.peakline.empty()) fprintf(out, "  peak     %s\n", r.peakline.c_str());
        // The machine's state beside the rows: the clock's range and the hottest reading.
        double low = 0, high = 0, steal = -1;
        const rowrecord* hottest = nullptr;
        for (const rowrecord& x : r.rows) {
            steal = std::max(steal, x.stealpercent);
            if (x.clockmhz > 0) {
                low = low > 0 ? std::min(low, x.clockmhz) : x.clockmhz;
                high = std::max(high, x.clockmhz);
            }
            if (x.hastemperature && (!hottest || x.temperature > hottest->temperature)) hottest = &x;
        }
        if (high > 0) {
            fprintf(out, "  clock    %.0f", low);
            if (high > low) fprintf(out, " to %.0f", high);
            fprintf(out, " MHz under load");
            if (hottest) {
                fprintf(out, ", hottest %.1f C (%s", hottest->temperature, hottest->temperaturelabel.c_str());
                if (hottest->hastemperaturelimit) {
                    char margin[80];
                    margintext(hottest->temperature, hottest->temperaturelimit, margin, sizeof margin);
                    fputs(margin, out);
                }
                fprintf(out, ")");
            }
            if (steal >= 0) fprintf(out, ", steal up to %.1f%%", steal);
            fprintf(out, "\n");
        }
        // The processors' power: a reliability run's summary, else the table's state.
        const auto powered = std::find_if(r.rows.rbegin(), r.rows.rend(), [](const rowrecord& x) { return x.powerwatts >= 0; });
        if (!r.powerline.empty())
            fprintf(out, "  power    %s\n", r.powerline.c_str());
        else if (powered != r.rows.rend())
            fprintf(out, "  power    %.1f W (%s)%s\n", powered->powerwatts, powered->powerzones.c_str(), r.reliability ? "" : " over the table");
        if (!r.devicepowerline.empty()) fprintf(out, "  device   %s\n", r.devicepowerline.c_str());
        if (!r.perwattline.empty()) fprintf(out, "  power    %s\n", r.perwattline.c_str());
        if (!r.energyunreadable.empty()) fprintf(out, "  energy   not readable: %s\n", r.energyunreadable.c_str());
        if (!r.lostsensors.empty()) fprintf(out, "  sensors  %s\n", r.lostsensors.c_str());
        if (!r.machinechecks.empty()) fprintf(out, "  mce      %s\n", r.machinechecks.c_str());
        if (!r.lowshare.empty()) fprintf(out, "  share    %s\n", r.lowshare.c_str());
        if (!r.throttled.empty()) fprintf(out, "  clock    %s\n", r.throttled.c_str());
        if (!r.reports.empty()) {
            long long errors = 0;
            for (const reliabilityreport& x : r.reports) errors += x.errors;
            fprintf(out, "  reports  %zu, %lld wrong words%s\n", r.reports.size(), errors,
                    r.referencewrong ? " against report 1's word 0, which is not the known answer" : "");
        }
        if (!r.unexpected.empty()) fprintf(out, "  checks   %zu unexpected words listed\n", r.unexpected.size());
        if (!r.wronganswers.empty()) fprintf(out, "  checks   %zu first results not the known answer\n", r.wronganswers.size());
        if (!r.boundto.empty()) fprintf(out, "  bound    workers on processors %s\n", r.boundto.c_str());
        if (!r.unscreened.empty()) fprintf(out, "  bound    processors %s\n", r.unscreened.c_str());
        for (const processorverdict& v : r.verdicts) fprintf(out, "  verdict  %s\n", v.text.c_str());
        if (!r.noverdict.empty()) fprintf(out, "  verdict  No processor computed a wrong word (%s)\n", r.noverdict.c_str());
        for (const std::string& e : r.errors) fprintf(out, "  error    %s\n", e.c_str());
        std::string notes = r.notes;
        for (size_t at = 0; (at = notes.find('\n')) != std::string::npos;) {
            fprintf(out, "  note     %s\n", notes.substr(0, at).c_str());
            notes.erase(0, at + 1);
        }
        fprintf(out, "  end      %s%s%s\n", endingof(r), r.stoppedby.empty() ? "" : " by ", r.stoppedby.c_str());
        fprintf(out, "  result   %s\n\n", outcometext(outcomeof(r)).c_str());
    }
}

void writesummaries(FILE* out, const logcontents& logs) {
    for (const runrecord& r : logs.runs) writesummary(out, r);
}

// A JSON string; damaged input may hold bytes that are not UTF-8, which are replaced.
static void appendjsontext(std::string* out, std::string_view s) {
    // Printable ASCII without a quote or backslash is written as it is.
    if (std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; })) {
        *out += '"';
        *out += s;
        *out += '"';
    } else {
        *out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

static std::string jsontext(std::string_view s) {
    std::string t;
    appendjsontext(&t, s);
    return t;
}

// The shortest text that reads back as v, with ".0" on whole numbers, as
// the JSON library writes it.
static void appendjsonnumber(std::string* out, double v) {
    if (!std::isfinite(v)) {
        *out += "null";
        return;
    }
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, v);
    const std::string_view t(b, size_t(r.ptr - b));
    *out += t;
    if (t.find_first_of(".e") == std::string_view::npos) *out += ".0";
}

static void appendwhole(std::string* out, long long n) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    out->append(b, r.ptr);
}

// A text cell (the reader passes on printable UTF-8 only), never a formula
// when a spreadsheet opens the file: a title, a processor's name or a path
// that starts with =, +, -, @, a tab or a CR gets a leading '. Quoted where
// it holds a comma or a quote.
static void appendcsvtext(std::string* out, std::string_view text) {
    const bool formula = !text.empty() && strchr("=+-@\t\r", text[0]);
    if (text.find_first_of(",\"") == std::string_view::npos) {
        if (formula) *out += '\'';
        *out += text;
        return;
    }
    *out += '"';
    if (formula) *out += '\'';
    for (char c : text) {
        if (c == '"') *out += '"';
        *out += c;
    }
    *out += '"';
}

namespace {

// One field of a record: its kind says how CSV and JSON write it.
struct fieldvalue {
    enum { text, figure, whole, number, flag, none } kind;
    std::string_view s;  // text; figure: a figure as the log printed it (the run's own text)
    long long n = 0;
    double d = 0;
    bool b = false;
};
fieldvalue textof(std::string_view s) { return {fieldvalue::text, s}; }
fieldvalue wholeof(long long n) { return {fieldvalue::whole, "", n}; }
fieldvalue numberof(double d) { return {fieldvalue::number, "", 0, d}; }
fieldvalue flagof(bool b) { return {fieldvalue::flag, "", 0, 0, b}; }
fieldvalue nonevalue() { return {fieldvalue::none, ""}; }
// A share or quota the log gave (-1: none).
fieldvalue shareof(double v) { return v >= 0 ? numberof(v) : nonevalue(); }

// A row's record, a processor's verdict (verdict set) or the run's own
// record (wholerun): the last two have their run's fields, no row's.
struct recordview {
    const runrecord& r;
    const rowrecord& row;
    size_t run;  // from 1
    const runoutcome& outcome;
    const processorverdict* verdict = nullptr;
    bool wholerun = false;
};

const char* kindtext(runkind k) { return k == runkind::cpu ? "cpu" : k == runkind::quorv ? "quorv" : "gpu"; }

// The fields of a row record, written once: their names and order are the
// CSV's columns and the JSON's keys (version 1: fields are only ever added
// at the end).
struct fielddef {
    const char* name;
    fieldvalue (*get)(const recordview& v);
    bool ofrow = false;     // a row's figure, which a verdict's record leaves empty
    bool ofrecord = false;  // the record's own (its line, kind, verdict); the others are the run's
    bool ofstate = false;   // a row's report and the machine's state after it (samestate), the same for a table's rows
};
const fielddef fields[] = {
    {"file", [](const recordview& v) { return textof(v.r.file); }},
    {"run", [](const recordview& v) { return wholeof((long long)v.run); }},
    {"line", [](const recordview& v) { return wholeof(v.row.line); }, false, true},
    {"kind", [](const recordview& v) { return textof(kindtext(v.r.kind)); }},
    {"title", [](const recordview& v) { return textof(v.r.title); }},
    {"date", [](const recordview& v) { return textof(v.r.date); }},
    {"threads", [](const recordview& v) { return wholeof(v.r.threads); }},
    {"processor", [](const recordview& v) { return textof(v.r.machine.processor); }},
    {"mhz", [](const recordview& v) { return wholeof(v.r.machine.mhz); }},
    {"cpus", [](const recordview& v) { return wholeof(v.r.machine.cpus); }},
    {"memory_mb", [](const recordview& v) { return wholeof(v.r.machine.memorymb); }},
    {"os", [](const recordview& v) { return textof(v.r.machine.os); }},
    {"device", [](const recordview& v) { return textof(v.r.machine.device); }},
    {"test", [](const recordview& v) { return textof(v.row.test); }, true},
    {"words", [](const recordview& v) { return wholeof(v.row.words); }, true},
    {"ops", [](const recordview& v) { return wholeof(v.row.ops); }, true},
    {"passes", [](const recordview& v) { return wholeof(v.row.passes); }, true},
    {"seconds", [](const recordview& v) { return numberof(v.row.seconds); }, true},
    {"mflops", [](const recordview& v) { return numberof(v.row.mflops); }, true},
    {"first", [](const recordview& v) { return fieldvalue{fieldvalue::figure, v.row.first}; }, true},
    {"passed", [](const recordview& v) { return flagof(v.row.passed); }, true},
    {"end", [](const recordview& v) { return textof(endingof(v.r)); }},
    {"stopped_by", [](const recordview& v) { return textof(v.r.stoppedby); }},
    {"limit_mflops", [](const recordview& v) { return v.r.limitmflops > 0 ? numberof(v.r.limitmflops) : nonevalue(); }},
    {"reliability", [](const recordview& v) { return flagof(v.r.reliability); }},
    {"report", [](const recordview& v) { return v.r.reliability ? wholeof(v.row.report) : nonevalue(); }, true, false, true},
    {"minutes", [](const recordview& v) { return v.r.reliability ? numberof(v.row.minutes) : nonevalue(); }, true, false, true},
    {"wrong_words", [](const recordview& v) { return v.row.wrongwords >= 0 ? wholeof(v.row.wrongwords) : nonevalue(); }, true, false, true},
    {"clock_mhz", [](const recordview& v) { return v.row.clockmhz > 0 ? numberof(v.row.clockmhz) : nonevalue(); }, true, false, true},
    {"temperature_c", [](const recordview& v) { return v.row.hastemperature ? numberof(v.row.temperature) : nonevalue(); }, true, false, true},
    {"temperature_label",
     [](const recordview& v) { return v.row.hastemperature ? textof(v.row.temperaturelabel) : nonevalue(); }, true, false, true},
    // Added: what the record is ("row", or "verdict" for a processor's
    // verdict at the end of a CPU reliability run) and the verdict's fields.
    {"record", [](const recordview& v) { return textof(v.wholerun ? "run" : v.verdict ? "verdict" : "row"); }, false, true},
    {"verdict_processor", [](const recordview& v) { return v.verdict && v.verdict->processor >= 0 ? wholeof(v.verdict->processor) : nonevalue(); }, false, true},
    {"verdict_place", [](const recordview& v) { return v.verdict ? textof(v.verdict->place) : nonevalue(); }, false, true},
    {"verdict", [](const recordview& v) { return v.verdict ? textof(v.verdict->kind) : nonevalue(); }, false, true},
    {"verdict_wrong_words", [](const recordview& v) { return v.verdict ? wholeof(v.verdict->wrongwords) : nonevalue(); }, false, true},
    {"verdict_reports", [](const recordview& v) { return v.verdict ? wholeof(v.verdict->reports) : nonevalue(); }, false, true},
    {"verdict_of_reports", [](const recordview& v) { return v.verdict ? wholeof(v.verdict->ofreports) : nonevalue(); }, false, true},
    {"verdict_first_report", [](const recordview& v) { return v.verdict ? wholeof(v.verdict->firstreport) : nonevalue(); }, false, true},
    {"verdict_finding", [](const recordview& v) { return v.verdict ? textof(v.verdict->finding) : nonevalue(); }, false, true},
    // Added: the vector builds' peak line, and the bytes of a CPU run's words.
    {"peak_mflops", [](const recordview& v) { return v.r.peakmflops > 0 ? numberof(v.r.peakmflops) : nonevalue(); }},
    {"word_bytes", [](const recordview& v) { return v.r.kind == runkind::cpu ? wholeof(v.r.wordbytes) : nonevalue(); }},
    // Added: the state line's shares (percent) and quota (processors).
    {"steal_percent", [](const recordview& v) { return shareof(v.row.stealpercent); }, true, false, true},
    {"processor_time_percent", [](const recordview& v) { return shareof(v.row.processortimepercent); }, true, false, true},
    {"pressure_percent", [](const recordview& v) { return shareof(v.row.pressurepercent); }, true, false, true},
    {"quota_processors", [](const recordview& v) { return shareof(v.row.quotaprocessors); }, true, false, true},
    {"throttled_percent", [](const recordview& v) { return shareof(v.row.throttledpercent); }, true, false, true},
    {"memory_errors", [](const recordview& v) { return wholeof(v.row.memoryerrors); }, true, false, true},
    {"machine_checks", [](const recordview& v) { return wholeof(v.row.machinechecks); }, true, false, true},
    {"cpu_quota", [](const recordview& v) { return v.r.machine.quotaprocessors > 0 ? numberof(v.r.machine.quotaprocessors) : nonevalue(); }},
    // Added: the hottest sensor's limit, and the sensors the state line could no longer read.
    {"temperature_limit_c",
     [](const recordview& v) { return v.row.hastemperaturelimit ? numberof(v.row.temperaturelimit) : nonevalue(); }, true, false, true},
    {"lost_sensors", [](const recordview& v) { return wholeof(v.row.lostsensors); }, true, false, true},
    // Added: the clock sampled within the report.
    {"clock_within_low_mhz", [](const recordview& v) { return v.row.withinlowest > 0 ? numberof(v.row.withinlowest) : nonevalue(); }, true, false, true},
    {"clock_within_high_mhz",
     [](const recordview& v) { return v.row.withinhighest > 0 ? numberof(v.row.withinhighest) : nonevalue(); }, true, false, true},
    // Added: how the run came out (runoutcome.h), and the rows its table lacks.
    {"run_result", [](const recordview& v) { return textof(outcomename(v.outcome.kind)); }},
    {"run_reason", [](const recordview& v) { return textof(v.outcome.reason); }},
    {"rows_missing", [](const recordview& v) { return v.outcome.expectedrows ? wholeof(v.outcome.missingrows) : nonevalue(); }},
    // Added: the state line's items of a newer build, as written, between the line's own separators.
    {"state_other", [](const recordview& v) { return v.row.otherstate.empty() ? nonevalue() : textof(v.row.otherstate); }, true, false, true},
    // Added: a CPU reliability run's words (uniform, varied or replay), their
    // seed, the distinct start values of each report, and a verdict's replay.
    {"words_mode", [](const recordview& v) { return v.r.wordsmode.empty() ? nonevalue() : textof(v.r.wordsmode); }},
    // A seed is text: 64 bits are more than a JSON number keeps exactly.
    {"seed", [](const recordview& v) { return v.r.seed.empty() ? nonevalue() : textof(v.r.seed); }},
    {"start_values", [](const recordview& v) { return v.r.startvalues ? wholeof(v.r.startvalues) : nonevalue(); }},
    {"verdict_replay", [](const recordview& v) { return v.verdict && !v.verdict->replay.empty() ? textof(v.verdict->replay) : nonevalue(); }, false, true},
    // Added: a CPU reliability run's processors: those its workers were
    // bound to, what they covered, the reports with a worker off its
    // processor, and those left unscreened.
    {"bound_processors", [](const recordview& v) { return v.r.boundto.empty() ? nonevalue() : textof(v.r.boundto); }},
    {"coverage", [](const recordview& v) { return v.r.noverdict.empty() ? nonevalue() : textof(v.r.noverdict); }},
    {"uncertain_reports", [](const recordview& v) { return v.r.boundto.empty() ? nonevalue() : wholeof(v.r.uncertainreports); }},
    {"unscreened", [](const recordview& v) { return v.r.unscreened.empty() ? nonevalue() : textof(v.r.unscreened); }},
    // Added: a GPU run of several devices: the device of the record, its
    // identity, its outcome in the run's end, where its wrong words were
    // computed (the device's verdict), and a report's own line on it.
    {"gpu", [](const recordview& v) { return v.r.device >= 0 ? wholeof(v.r.device) : nonevalue(); }},
    {"gpu_pci", [](const recordview& v) { return v.r.devicepci.empty() ? nonevalue() : textof(v.r.devicepci); }},
    {"gpu_uuid", [](const recordview& v) { return v.r.deviceuuid.empty() ? nonevalue() : textof(v.r.deviceuuid); }},
    {"gpu_outcome", [](const recordview& v) { return v.r.deviceoutcome.empty() ? nonevalue() : textof(v.r.deviceoutcome); }},
    {"gpu_where", [](const recordview& v) { return v.r.whereverdict.empty() ? nonevalue() : textof(v.r.whereverdict); }},
    {"report_where",
     [](const recordview& v) {
         for (const reliabilityreport& x : v.r.reports)
             if (x.number == v.row.report && v.row.report > 0 && !x.where.empty()) return textof(x.where);
         return nonevalue();
     },
     true, false, true},
    // Added: the processors' power since the last state line, and the run's
    // MFLOPS per watt (a table's fastest row, a reliability run's median report).
    {"power_watts", [](const recordview& v) { return v.row.powerwatts >= 0 ? numberof(v.row.powerwatts) : nonevalue(); }, true, false, true},
    {"mflops_per_watt", [](const recordview& v) { return v.r.mflopsperwatt > 0 ? numberof(v.r.mflopsperwatt) : nonevalue(); }},
};

fieldvalue fieldof(const fielddef& f, const recordview& v) { return (v.verdict || v.wholerun) && f.ofrow ? nonevalue() : f.get(v); }

void appendcsv(std::string* out, const fieldvalue& f) {
    switch (f.kind) {
    case fieldvalue::text: appendcsvtext(out, f.s); break;
    case fieldvalue::figure: *out += f.s; break;
    case fieldvalue::whole: appendwhole(out, f.n); break;
    case fieldvalue::number: appendjsonnumber(out, f.d); break;
    case fieldvalue::flag: *out += f.b ? "yes" : "no"; break;
    default: break;
    }
}

void appendjson(std::string* out, const fieldvalue& f) {
    switch (f.kind) {
    case fieldvalue::text:
    case fieldvalue::figure: appendjsontext(out, f.s); break;
    case fieldvalue::whole: appendwhole(out, f.n); break;
    case fieldvalue::number: appendjsonnumber(out, f.d); break;
    case fieldvalue::flag: *out += f.b ? "true" : "false"; break;
    default: out->append("null", 4); break;
    }
}

enum recordkinds { rowrecords = 1, verdictrecords = 2, runrecords = 4 };

// Whether two rows have the same report fields and state (the fields
// marked ofstate).
bool samestate(const rowrecord& a, const rowrecord& b) {
    return a.report == b.report && a.minutes == b.minutes && a.wrongwords == b.wrongwords && a.clockmhz == b.clockmhz &&
           a.withinlowest == b.withinlowest && a.withinhighest == b.withinhighest && a.hastemperature == b.hastemperature &&
           a.temperature == b.temperature && a.temperaturelabel == b.temperaturelabel &&
           a.hastemperaturelimit == b.hastemperaturelimit && a.temperaturelimit == b.temperaturelimit &&
           a.lostsensors == b.lostsensors && a.stealpercent == b.stealpercent && a.processortimepercent == b.processortimepercent &&
           a.pressurepercent == b.pressurepercent && a.quotaprocessors == b.quotaprocessors &&
           a.throttledpercent == b.throttledpercent && a.memoryerrors == b.memoryerrors && a.machinechecks == b.machinechecks &&
           a.powerwatts == b.powerwatts;
}

// A run's records in one form (CSV's or JSON's): the run's own fields are
// the same in each of its records, so each record is the text before its
// first field of its own, then each such field's value and the text after it.
struct recordform {
    std::string head;
    std::vector<std::pair<size_t, std::string>> own;  // a field of the record's own, and the text after it
};

// The text before each field: its separator, and JSON's key.
const std::vector<std::string>& fieldleads(bool json) {
    static const std::vector<std::string> leads[2] = {
        [] {
            std::vector<std::string> l(std::size(fields), ",");
            l[0] = "";
            return l;
        }(),
        [] {
            std::vector<std::string> l;
            for (size_t i = 0; i < std::size(fields); i++) l.push_back((i ? ", \"" : "{\"") + std::string(fields[i].name) + "\": ");
            return l;
        }()};
    return leads[json];
}

// The form of one kind of record (rows, verdicts or the run's), from one of
// them (like): a field that does not vary between them is written in it.
template <class A, class V>
recordform formof(const recordview& like, A add, bool json, V varies) {
    recordform form;
    std::string* text = &form.head;
    const std::vector<std::string>& leads = fieldleads(json);
    for (size_t i = 0; i < std::size(fields); i++) {
        *text += leads[i];
        if (!varies(fields[i])) {
            add(text, fieldof(fields[i], like));
        } else {
            form.own.push_back({i, ""});
            text = &form.own.back().second;
        }
    }
    *text += json ? "}" : "\n";
    return form;
}

// A run's records of the kinds asked for, in order: its rows, its verdicts,
// then the run's own record; each appended to out after the text between
// records (JSON's list separator; none in CSV).
template <class A>
void appendrecords(std::string* out, const runrecord& r, size_t run, int kinds, A add, bool json, bool* first,
                   const runoutcome* known = nullptr) {
    if (!(kinds & runrecords) && !((kinds & rowrecords) && !r.rows.empty()) && !((kinds & verdictrecords) && !r.verdicts.empty()))
        return;
    const runoutcome outcome = known ? *known : outcomeof(r);
    auto records = [&](const recordview& like, auto varies, auto each) {
        const recordform form = formof(like, add, json, varies);
        each([&](const recordview& v) {
            if (json) *out += *first ? "\n  " : ",\n  ";
            *first = false;
            *out += form.head;
            for (const auto& [i, after] : form.own) {
                add(out, fieldof(fields[i], v));
                *out += after;
            }
        });
    };
    const rowrecord none;
    if ((kinds & rowrecords) && !r.rows.empty()) {
        // A table's rows share their state: written once in the form.
        const bool shared = std::all_of(r.rows.begin(), r.rows.end(), [&](const rowrecord& row) { return samestate(row, r.rows[0]); });
        records(
            recordview{r, r.rows[0], run, outcome},
            [&](const fielddef& f) { return (f.ofrow && !(shared && f.ofstate)) || strcmp(f.name, "line") == 0; },
            [&](auto record) {
                for (const rowrecord& row : r.rows) record(recordview{r, row, run, outcome});
            });
    }
    if ((kinds & verdictrecords) && !r.verdicts.empty())
        records(
            recordview{r, none, run, outcome, &r.verdicts[0]}, [](const fielddef& f) { return f.ofrecord && strcmp(f.name, "record") != 0; },
            [&](auto record) {
                for (const processorverdict& v : r.verdicts) {
                    rowrecord line;
                    line.line = v.line;
                    record(recordview{r, line, run, outcome, &v});
                }
            });
    if (kinds & runrecords) {
        rowrecord line;
        line.line = r.line;
        records(
            recordview{r, line, run, outcome, nullptr, true}, [](const fielddef&) { return false; },
            [&](auto record) { record(recordview{r, line, run, outcome, nullptr, true}); });
    }
}

void appendjsonrecords(std::string* out, bool* first, const runrecord& r, size_t run, int kinds, const runoutcome* known = nullptr) {
    appendrecords(out, r, run, kinds, appendjson, true, first, known);
}

}  // namespace

void writecsvheader(FILE* out) {
    for (size_t i = 0; i < std::size(fields); i++) fprintf(out, "%s%s", i ? "," : "", fields[i].name);
    fprintf(out, "\n");
}

void writecsvrun(FILE* out, const runrecord& r, size_t run) {
    std::string text;
    bool first = true;
    appendrecords(&text, r, run, rowrecords | verdictrecords | runrecords, appendcsv, false, &first);
    fwrite(text.data(), 1, text.size(), out);
}

void writecsv(FILE* out, const logcontents& logs) {
    writecsvheader(out);
    for (size_t n = 0; n < logs.runs.size(); n++) writecsvrun(out, logs.runs[n], n + 1);
}

void jsonstart(jsonwriter* w) { fprintf(w->out, "{\"format\": \"zorbin-report rows\", \"version\": 1,\n \"rows\": ["); }

void jsonrun(jsonwriter* w, const runrecord& r, size_t run) {
    std::string& rows = w->buffer;
    rows.clear();
    appendjsonrecords(&rows, &w->firstrow, r, run, rowrecords);
    fwrite(rows.data(), 1, rows.size(), w->out);
    appendjsonrecords(&w->verdicts, &w->firstverdict, r, run, verdictrecords);
    w->outcomes.push_back(outcomeof(r));
}

// The rows, the problems, and (added at the end) the verdicts and the runs,
// whose records have the rows' fields, a row's own ones null.
void jsonfinish(jsonwriter* w, const logcontents& logs) {
    fprintf(w->out, "],\n \"problems\": [");
    for (size_t i = 0; i < logs.problems.size(); i++) {
        const readproblem& p = logs.problems[i];
        fprintf(w->out, "%s\n  {\"file\": %s, \"line\": %d, \"what\": %s}", i ? "," : "", jsontext(p.file).c_str(), p.line,
                jsontext(p.what).c_str());
    }
    fprintf(w->out, "],\n \"verdicts\": [%s],\n \"runs\": [", w->verdicts.c_str());
    bool first = true;
    for (size_t n = 0; n < logs.runs.size() && n < w->outcomes.size(); n++) {
        std::string record;
        appendjsonrecords(&record, &first, logs.runs[n], n + 1, runrecords, &w->outcomes[n]);
        fwrite(record.data(), 1, record.size(), w->out);
    }
    fprintf(w->out, "]}\n");
}

runrecord ownfieldsof(runrecord&& r) {
    runrecord kept;
    kept.file = std::move(r.file);
    kept.source = std::move(r.source);
    kept.line = r.line;
    kept.kind = r.kind;
    kept.title = std::move(r.title);
    kept.date = std::move(r.date);
    kept.threads = r.threads;
    kept.wordbytes = r.wordbytes;
    kept.reliability = r.reliability;
    kept.machine = std::move(r.machine);
    kept.limitmflops = r.limitmflops;
    kept.peakmflops = r.peakmflops;
    kept.mflopsperwatt = r.mflopsperwatt;
    kept.ended = r.ended;
    kept.stoppedby = std::move(r.stoppedby);
    kept.endedonerror = r.endedonerror;
    kept.verdicts = std::move(r.verdicts);
    kept.wordsmode = std::move(r.wordsmode);
    kept.seed = std::move(r.seed);
    kept.newseed = r.newseed;
    kept.startvalues = r.startvalues;
    kept.replayof = std::move(r.replayof);
    kept.answerreports = r.answerreports;
    kept.answerfaults = std::move(r.answerfaults);
    kept.boundto = std::move(r.boundto);
    kept.noverdict = std::move(r.noverdict);
    kept.uncertainreports = r.uncertainreports;
    kept.unscreened = std::move(r.unscreened);
    kept.device = r.device;
    kept.deviceuuid = std::move(r.deviceuuid);
    kept.devicepci = std::move(r.devicepci);
    kept.deviceoutcome = std::move(r.deviceoutcome);
    kept.whereverdict = std::move(r.whereverdict);
    return kept;
}

void writejson(FILE* out, const logcontents& logs) {
    jsonwriter w{out, {}, {}, {}};
    jsonstart(&w);
    for (size_t n = 0; n < logs.runs.size(); n++) jsonrun(&w, logs.runs[n], n + 1);
    jsonfinish(&w, logs);
}

void comparerun(comparison* c, const runrecord& r) {
    addtogroups(&c->groups, r);
    c->outcomes[&r] = outcomeof(r);
    if (r.rows.empty()) c->rowless.push_back(&r);
}

void writecomparison(FILE* out, const comparison& cmp) {
    for (const programtable& t : cmp.groups.tables) {
        fprintf(out, "%s\n", tabletitle(t).c_str());
        for (const column& c : t.columns) {
            // How the column's runs ended, where one did not end as it should:
            // a stopped or cut-short run is no passed one.
            static const char* const endings[][2] = {
                {"stopped", "stopped"}, {"error", "ended on an error"}, {"cut short", "cut short"}};
            std::string ended;
            for (const auto& [ending, words] : endings) {
                int n = 0;
                std::string by;  // the signals that stopped them
                for (const runrecord* r : c.runs) {
                    if (strcmp(endingof(*r), ending) != 0) continue;
                    n++;
                    if (!r->stoppedby.empty() && by.find(r->stoppedby) == std::string::npos)
                        by += (by.empty() ? " by " : ", ") + r->stoppedby;
                }
                if (n) ended += ", " + std::to_string(n) + " " + words + by;
            }
            fprintf(out, "  %s  %s: %zu run%s%s\n", c.label.c_str(), columntext(t, c).c_str(), c.runs.size(),
                    c.runs.size() == 1 ? "" : "s", ended.c_str());
            // Why its runs did not pass, each reason once.
            std::vector<std::pair<std::string, int>> notpassed;
            for (const runrecord* r : c.runs) {
                const runoutcome& o = cmp.outcomes.at(r);
                if (o.kind == outcome::passed) continue;
                const std::string text = outcometext(o);
                auto same = std::find_if(notpassed.begin(), notpassed.end(), [&](const auto& x) { return x.first == text; });
                if (same == notpassed.end())
                    notpassed.push_back({text, 1});
                else
                    same->second++;
            }
            for (const auto& [text, n] : notpassed)
                fprintf(out, "  %*s  %s%s\n", int(c.label.size()), "", n > 1 ? (std::to_string(n) + " runs ").c_str() : "", text.c_str());
            // Where its reliability runs found words computed wrong.
            for (const std::string& p : verdictphrases(c.runs))
                fprintf(out, "  %*s  wrong words %s\n", int(c.label.size()), "", p.c_str());
        }
        fprintf(out, "\n  %-14s %9s %4s", "test", "words", "ops");
        for (size_t i = 0; i < t.columns.size(); i++) {
            fprintf(out, " | %3s MFLOPS  n spread", t.columns[i].label.c_str());
            if (i) fprintf(out, " %6s", (t.columns[i].label + "/" + t.columns[0].label).c_str());
        }
        fprintf(out, "\n");
        for (size_t k = 0; k < t.rowkeys.size(); k++) {
            const rowkey& key = t.rowkeys[k];
            fprintf(out, "  %-14s %9lld %4d", key.test.c_str(), key.words, key.ops);
            const cellfigures first = figuresof(t.columns[0], k);
            std::string failures;
            for (size_t i = 0; i < t.columns.size(); i++) {
                const cellfigures f = figuresof(t.columns[i], k);
                if (f.count > 1)
                    fprintf(out, " | %10.0f %2d %5.0f%%", f.median, f.count, 100 * f.spread);
                else if (f.count)  // one run has no spread, which is not a spread of 0 %
                    fprintf(out, " | %10.0f %2d %6s", f.median, f.count, "-");
                else
                    fprintf(out, " | %10s %2s %6s", "-", "", "");
                if (i) {
                    if (f.count && first.count && first.median > 0)
                        fprintf(out, " %5.0f%%", 100 * f.median / first.median);
                    else
                        fprintf(out, " %6s", "-");
                }
                if (f.failed) failures += " " + t.columns[i].label + " " + std::to_string(f.failed) + " failed";
            }
            fprintf(out, "%s\n", failures.c_str());
        }
        fprintf(out, "\n");
    }
    // The runs that left no row for a table, and why.
    bool heading = false;
    for (const runrecord* r : cmp.rowless) {
        if (!heading) fprintf(out, "Runs without rows:\n");
        heading = true;
        fprintf(out, "  %s:%d: %s: %s\n", r->file.c_str(), r->line, r->title.empty() ? "(no title)" : r->title.c_str(),
                outcometext(cmp.outcomes.at(r)).c_str());
    }
    if (heading) fprintf(out, "\n");
    fprintf(out, "MFLOPS: the median of the passed rows behind it; n: how many; spread: largest less smallest,\n"
                 "as a share of the median. A ratio within the spreads is no difference.\n");
}

void writecomparison(FILE* out, const logcontents& logs) {
    comparison c;
    for (const runrecord& r : logs.runs) comparerun(&c, r);
    writecomparison(out, c);
}

// Text from the logs made safe inside a gnuplot string: no quotes, no
// backslashes, no back quotes, nothing unprintable.
static std::string plotlabel(const std::string& s) {
    std::string t;
    for (unsigned char c : s) t += (c < 32 || c > 126 || c == '\'' || c == '"' || c == '\\' || c == '`') ? ' ' : char(c);
    return t.size() > 200 ? t.substr(0, 200) : t;
}

// Whether a path can stand in a gnuplot string in single quotes, where
// only the quote itself is special (a backslash, as in a Windows path, is
// itself).
static bool plainpath(const std::string& path) {
    for (unsigned char c : path)
        if (c < 32 || c > 126 || c == '\'' || c == '"' || c == '`') return false;
    return !path.empty();
}

// Points into a data file of their own in dir; its name, quoted for gnuplot.
static std::string datafile(const std::string& dir, int* files, const std::vector<std::pair<double, double>>& points) {
    const std::string data = dir + "/s" + std::to_string((*files)++) + ".dat";
    std::ofstream f(data);
    for (const auto& [x, y] : points) f << x << " " << y << "\n";
    return "'" + data + "'";
}

// A series's plot clause, without a key entry: the key panel names every
// series once.
static std::string plotclause(const std::string& dir, int* files, const chartseries& s, const std::vector<std::pair<double, double>>& points) {
    return datafile(dir, files, points) + " using 1:2 with linespoints lw 1.5 pt 7 ps 0.6 lc rgb '" + s.colour + "' notitle";
}

// The marks over a reliability run's reports: an open triangle for a
// throttled report, an open square for one short of processor time.
static const char throttledmark[] = "with points pt 10 ps 1.8 lw 1.5 lc rgb '#000000'";
static const char lowsharemark[] = "with points pt 4 ps 1.8 lw 1.5 lc rgb '#000000'";

static std::string markclause(const std::string& dir, int* files, const std::vector<std::pair<double, double>>& points,
                              const char* mark) {
    return datafile(dir, files, points) + " using 1:2 " + mark + " notitle";
}

// A panel with nothing to draw: its axes over xrange and why it is empty.
static std::string emptypanel(const std::string& why, const std::string& xrange) {
    return "set label 1 '" + why + "' at graph 0.5, graph 0.5 center\nplot " + xrange + " [0:1] -1 notitle\nunset label 1\n";
}

std::string writeplot(const logcontents& logs, const std::string& image) {
    const bool svg = image.size() > 4 && image.substr(image.size() - 4) == ".svg";
    const bool png = image.size() > 4 && image.substr(image.size() - 4) == ".png";
    if (!svg && !png) return "the image must end in .png or .svg";
    if (!plainpath(image)) return "the image's name must be plain printable text without quotes";
    const chartdata charts = chartsof(groupruns(logs));
    if (charts.bywords.empty() && charts.byminutes.empty()) return "no rows to plot";
    std::string error;
    const std::string dir = newtemporaryfolder("zorbinplot", &error);
    if (dir.empty()) return "cannot make a folder for the plot: " + error;
    if (!plainpath(dir)) {
        std::filesystem::remove_all(dir);
        return "the folder for the plot's data, " + printable(dir) + ", holds a quote or a character that is not printable";
    }
    // The panels side by side above, the one key below them.
    const size_t series = charts.bywords.size() + charts.byminutes.size();
    const int panels = (charts.bywords.empty() ? 0 : 3) + (charts.byminutes.empty() ? 0 : 1);
    // The burn-in chart stacks a panel for each quantity: it takes more height.
    const int keyrows = int(series) + charts.anythrottled + charts.anylowshare, height = (charts.byminutes.empty() ? 560 : 1060) + 18 * keyrows;
    const double keyshare = (18.0 * keyrows + 30) / height;
    std::string script = std::string("set terminal ") +
                         (svg ? "svg size 1800," + std::to_string(height) + " dynamic font ',10'"
                              : "pngcairo size 1800," + std::to_string(height) + " font ',10'") +
                         "\n";
    std::string temp;  // gnuplot draws here; the image is replaced only by a whole one
    const std::string why = tempbeside(image, &temp);
    if (!why.empty()) {
        std::filesystem::remove_all(dir);
        return why;
    }
    script += "set output '" + temp + "'\nset multiplot\nset grid\nset yrange [0:*]\nset ylabel 'MFLOPS'\nunset key\n";
    int files = 0, panel = 0;
    auto place = [&] {
        script += "set size " + std::to_string(1.0 / panels) + "," + std::to_string(1 - keyshare) + "\nset origin " +
                  std::to_string(double(panel++) / panels) + "," + std::to_string(keyshare) + "\n";
    };
    if (!charts.bywords.empty()) {
        script += "set logscale x\nset format x '%.0s%c'\nset xlabel 'words'\n";
        for (int o = 0; o < 3; o++) {
            place();
            std::string plot;
            for (const chartseries& s : charts.bywords)
                if (!s.points[o].empty()) plot += (plot.empty() ? "plot " : ", ") + plotclause(dir, &files, s, s.points[o]);
            script += "set title '" + std::to_string(chartops[o]) + " operations per word'\n";
            script += plot.empty() ? emptypanel("no rows", "[1:10]") : plot + "\n";
        }
        script += "unset logscale x\nset format x '%g'\n";
    }
    if (!charts.byminutes.empty()) {
        // The burn-in chart: MFLOPS, the clock, the temperature and the power
        // against minutes, one above the other in one column.
        const double width = 1.0 / panels, x = double(panel++) / panels, height = (1 - keyshare) / minutequantities;
        static const char* const quantity[minutequantities][2] = {{"MFLOPS", "Reliability runs: MFLOPS"},
                                                                  {"MHz", "clock under load"},
                                                                  {"C", "hottest processor temperature"},
                                                                  {"W", "processor power"}};
        // One minutes axis for the three, to the last report.
        double last = 0;
        for (const chartseries& s : charts.byminutes)
            for (const auto& p : s.points)
                for (const auto& point : p) last = std::max(last, point.first);
        const std::string range = "[0:" + std::to_string(last > 0 ? last : 1) + "]";
        script += "set xlabel 'minutes'\nset xrange " + range + "\nset lmargin 12\n";
        for (int q = 0; q < minutequantities; q++) {
            script += "set size " + std::to_string(width) + "," + std::to_string(height) + "\nset origin " + std::to_string(x) +
                      "," + std::to_string(keyshare + (minutequantities - 1 - q) * height) + "\nset ylabel '" + quantity[q][0] +
                      "'\nset title '" + quantity[q][1] + "'\nset yrange [0:*]\n";
            std::string plot;
            for (const chartseries& s : charts.byminutes)
                if (!s.points[q].empty()) plot += (plot.empty() ? "plot " : ", ") + plotclause(dir, &files, s, s.points[q]);
            for (const chartseries& s : charts.byminutes) {
                if (!plot.empty() && !s.throttled[q].empty()) plot += ", " + markclause(dir, &files, s.throttled[q], throttledmark);
                if (!plot.empty() && !s.lowshare[q].empty()) plot += ", " + markclause(dir, &files, s.lowshare[q], lowsharemark);
            }
            script += plot.empty() ? emptypanel("none in the logs", range) : plot + "\n";
        }
        script += "unset lmargin\n";
    }
    // The key: every series once, in its colour, outside the data.
    script += "set size 1," + std::to_string(keyshare) + "\nset origin 0,0\nunset title\nunset xlabel\nunset ylabel\nunset grid\n"
              "unset border\nunset tics\nset xrange [0:1]\nset yrange [0:1]\nset key inside left top Left reverse samplen 3\n";
    std::string key;
    for (const auto* list : {&charts.bywords, &charts.byminutes})
        for (const chartseries& s : *list)
            key += std::string(key.empty() ? "plot " : ", ") + "NaN with linespoints lw 1.5 pt 7 ps 0.6 lc rgb '" + s.colour +
                   "' title '" + plotlabel(s.title) + "' noenhanced";
    if (charts.anythrottled) key += std::string(", NaN ") + throttledmark + " title 'throttled report' noenhanced";
    if (charts.anylowshare)
        key += std::string(", NaN ") + lowsharemark + " title 'report whose workers ran under " +
               std::to_string(std::lround(100 * lowshare)) + "% of their time' noenhanced";
    script += key + "\nunset multiplot\n";
    const std::string scriptfile = dir + "/plot.gp";
    std::ofstream(scriptfile) << script;
    const std::string result = runfrompath("gnuplot", {scriptfile});
    std::filesystem::remove_all(dir);
    if (!result.empty()) {
        remove(temp.c_str());
        return result;
    }
    return replacewith(temp, image);
}
