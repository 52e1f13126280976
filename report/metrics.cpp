/*
 * Turns the parsed logs into one block of labelled metric text. For each pair of log and program
 * title the newest run is picked, and its results are added one series at a time to a metricset,
 * which is then printed in a single pass. The set groups samples by family whatever order they
 * arrive in, so several runs can be added one after another and a family's lines still come out
 * together under one heading. Figures that a run lacks are mostly left out rather than written as
 * a made-up number.
 */
#include "metrics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <tuple>
#include <vector>

#include "columns.h"
#include "console.h"
#include "runoutcome.h"

// The help and type of a family are those of the first call with its name; later calls only add a
// sample. Both are kept as bare pointers, so they must outlive the set, as string literals do.
void metricset::add(const char* name, const char* help, const metriclabels& l, double value, const char* type) {
    auto at = std::find_if(families.begin(), families.end(), [&](const auto& f) { return f.first == name; });
    if (at == families.end()) {
        families.push_back({name, {help, type, {}}});
        // Taken afresh because push_back may move the vector's storage, which invalidates the old
        // iterator.
        at = families.end() - 1;
    }
    std::string sample = name;
    if (!l.empty()) {
        sample += '{';
        // Only the value is escaped, so a label's name must already be valid. Two labels give
        // {log="a",program="b"}, with the comma before each label but the first.
        for (size_t i = 0; i < l.size(); i++) sample += (i ? "," : "") + l[i].first + "=\"" + labelvalue(l[i].second) + '"';
        sample += '}';
    }
    // The shortest of 15 or 17 digits that reads back as the value.
    char figure[40];
    snprintf(figure, sizeof figure, " %.15g", value);
    // 0.1 reads back from 15 digits and stays "0.1"; a third does not, so it becomes
    // 0.33333333333333331. The leading space parts the figure from the labels, and strtod skips
    // it.
    if (strtod(figure, nullptr) != value) snprintf(figure, sizeof figure, " %.17g", value);
    at->second.samples.push_back(sample + figure);
}

std::string metricset::text() const {
    std::string out;
    for (const auto& [name, f] : families) {
        // The help goes out unescaped, so it must hold no line end or backslash.
        out += "# HELP " + name + " " + f.help + "\n# TYPE " + name + " " + f.type + "\n";
        for (const std::string& s : f.samples) out += s + "\n";
    }
    return out;
}

std::string labelvalue(const std::string& text) {
    std::string out;
    // One pass over the input, so a backslash added here is not escaped again: a"b becomes a\"b.
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

namespace {

// The run's start as seconds since the epoch, from its local date text
// ("Fri Jan  1 08:45:26 2027"); -1 where it is none.
double starttime(const std::string& date) {
    struct tm t;
    if (!readdatetext(date.c_str(), &t)) return -1;
    // mktime reads the fields in the time zone of the machine making the report, which may differ
    // from the one that wrote the log.
    const time_t when = mktime(&t);
    return when == time_t(-1) ? -1 : double(when);
}

// How a run ended: "ended", "stopped" (a signal), "error", "cut short".
std::string endof(const runrecord& r) {
    // The order decides: a run with a signal noted is "stopped" even if it is also marked as ended
    // or as failed on an error.
    if (!r.stoppedby.empty()) return "stopped";
    if (r.endedonerror) return "error";
    return r.ended ? "ended" : "cut short";
}

void addrun(metricset& m, const runrecord& r) {
    metriclabels run = {{"log", r.source.empty() ? r.file : r.source}, {"program", r.title}};
    // A device's labels as dcgm-exporter names them, where the log gives them.
    if (r.device >= 0) {
        // Added to run before any copy is taken, so every series of a device's run carries its
        // labels and stays apart from those of the other devices.
        run.push_back({"gpu", std::to_string(r.device)});
        if (!r.devicepci.empty() && r.devicepci != "not given") run.push_back({"pci_bus_id", r.devicepci});
        if (!r.deviceuuid.empty() && r.deviceuuid != "not given") run.push_back({"UUID", r.deviceuuid});
    }
    const runoutcome o = outcomeof(r);
    metriclabels passed = run;
    passed.push_back({"mode", r.reliability ? "reliability" : "table"});
    m.add("zorbin_run_passed", "Whether the last run of the program in the log passed: every row or report checked and right, nothing cut short.", passed,
          o.kind == outcome::passed);
    metriclabels outcome = run;
    outcome.push_back({"outcome", outcomename(o.kind)});
    outcome.push_back({"end", endof(r)});
    m.add("zorbin_run_outcome", "How the last run came out (passed, failed, unfinished, not run) and ended; always 1.", outcome, 1);
    const double start = starttime(r.date);
    // An unreadable date leaves the series out, where -1 would read as a moment in 1969.
    if (start >= 0) m.add("zorbin_run_start_timestamp_seconds", "When the last run started, local time as the log gives it.", run, start);
    // The build as its log names it, and the suite's version that read it:
    // each file's series are its runs' own, so that files side by side in
    // the collector's directory repeat none.
    metriclabels build = run;
    if (!r.build.empty()) build.push_back({"build", r.build});
    build.push_back({"version", SUITE_VERSION});
    m.add("zorbin_build_info", "The build that wrote the run (its compiler and kernels, where the log names them) and the suite's version; always 1.",
          build, 1);
    if (r.reliability) {
        std::vector<double> rates;
        long long failed = 0;
        // Failed reports are counted in the rates as well as in failed.
        for (const rowrecord& row : r.rows) {
            rates.push_back(row.mflops);
            failed += !row.passed;
        }
        // Without reports there is no largest or smallest element to dereference; the two counts
        // below are still written, as 0.
        if (!rates.empty()) {
            const cellfigures f = figuresofvalues(rates);
            const double fastest = *std::max_element(rates.begin(), rates.end()), slowest = *std::min_element(rates.begin(), rates.end());
            for (const auto& [stat, value] : std::vector<std::pair<const char*, double>>{{"fastest", fastest}, {"median", f.median}, {"slowest", slowest}}) {
                metriclabels l = run;
                l.push_back({"stat", stat});
                m.add("zorbin_report_mflops", "The reliability run's reports: the fastest, median and slowest MFLOPS.", l, value);
            }
        }
        m.add("zorbin_reports", "The reliability run's reports.", run, double(rates.size()));
        m.add("zorbin_reports_failed", "The reliability run's reports that failed their check.", run, double(failed));
    } else {
        for (const rowrecord& row : r.rows) {
            metriclabels l = run;
            l.push_back({"test", row.test});
            l.push_back({"words", std::to_string(row.words)});
            l.push_back({"ops", std::to_string(row.ops)});
            m.add("zorbin_row_mflops", "A table row's MFLOPS.", l, row.mflops);
            m.add("zorbin_row_passed", "Whether a table row passed its check.", l, row.passed);
        }
    }
    for (const processorverdict& v : r.verdicts) {
        // A verdict with a negative processor number names no processor, so it has no cpu label to
        // give.
        if (v.processor < 0) continue;
        metriclabels l = run;
        l.push_back({"cpu", std::to_string(v.processor)});
        l.push_back({"kind", v.kind});
        m.add("zorbin_processor_wrong_words", "Wrong words a processor computed in the reliability run, by the verdict's kind.", l,
              double(v.wrongwords));
    }
    if (r.device >= 0) {
        long long wrong = 0;
        // A negative count means that the row has none, and must not lower the sum: -1, 3 and 2
        // give 5.
        for (const rowrecord& row : r.rows) wrong += std::max(0LL, row.wrongwords);
        m.add("zorbin_gpu_wrong_words", "Wrong words the device computed in the run.", run, double(wrong));
    }
    if (r.mflopsperwatt > 0)
        m.add("zorbin_mflops_per_watt", "MFLOPS per watt of the table's fastest row, or the reliability run's median report.", run,
              r.mflopsperwatt);
    // The machine's state after the last row or report that has one.
    const auto state = std::find_if(r.rows.rbegin(), r.rows.rend(), [](const rowrecord& row) { return row.clockmhz > 0 || row.stealpercent >= 0 || row.powerwatts >= 0; });
    if (state != r.rows.rend()) {
        if (state->clockmhz > 0) m.add("zorbin_clock_hertz", "The clock measured under load after the last report or the table.", run, state->clockmhz * 1e6);
        if (state->hastemperature) m.add("zorbin_temperature_celsius", "The hottest processor sensor after the last report or the table.", run, state->temperature);
        // Negative once the sensor is over its limit: a limit of 100 gives 7.5 at 92.5, and -3 at
        // 103.
        if (state->hastemperature && state->hastemperaturelimit)
            m.add("zorbin_temperature_margin_celsius", "How far the hottest sensor stood below its limit.", run, state->temperaturelimit - state->temperature);
        if (state->powerwatts >= 0)
            m.add("zorbin_power_watts", "The processors' power over the last report or the table, from the system's energy counters.", run,
                  state->powerwatts);
        // Percent becomes a ratio: 2.5 is written as 0.025.
        if (state->stealpercent >= 0) m.add("zorbin_steal_ratio", "The share of the time the hypervisor took (steal).", run, state->stealpercent / 100);
        if (state->processortimepercent >= 0)
            m.add("zorbin_processor_time_ratio", "The share of their time the workers ran.", run, state->processortimepercent / 100);
        if (state->quotaprocessors >= 0) m.add("zorbin_cpu_quota_processors", "The cgroup CPU quota the run ran under, in processors.", run, state->quotaprocessors);
        // The two counts have no test of their own: once a state is found, a zero is written too.
        m.add("zorbin_memory_errors", "Memory errors (corrected and uncorrected) the system counted since the state before.", run, double(state->memoryerrors));
        m.add("zorbin_machine_checks", "Machine-check exceptions the system counted since the state before.", run, double(state->machinechecks));
    }
}

}  // namespace

std::string metricstext(const logcontents& logs) {
    // The last run of each log and program (and device).
    std::map<std::tuple<std::string, std::string>, const runrecord*> last;
    std::vector<std::tuple<std::string, std::string>> order;
    for (const runrecord& r : logs.runs) {
        const auto key = std::make_tuple(r.source.empty() ? r.file : r.source, runtitle(r));
        // Must come before the assignment below, which creates the key. Runs A, B, A give the
        // order A, B, with A pointing at its second run.
        if (!last.count(key)) order.push_back(key);
        // Points into logs.runs, which stays unchanged until the text is made.
        last[key] = &r;
    }
    metricset m;
    for (const auto& key : order) addrun(m, *last[key]);
    return m.text();
}
