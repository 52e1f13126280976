#include "fleet.h"

#include <algorithm>
#include <regex>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "columns.h"
#include "runoutcome.h"
#include "verdictphrases.h"

namespace {

double median(std::vector<double> v) { return figuresofvalues(std::move(v)).median; }

// The quartiles as the medians of the lower and the upper half.
void quartiles(std::vector<double> v, double* low, double* high) {
    std::sort(v.begin(), v.end());
    const size_t half = v.size() / 2;
    *low = median(std::vector<double>(v.begin(), v.begin() + std::max<size_t>(half, 1)));
    *high = median(std::vector<double>(v.end() - std::max<size_t>(half, 1), v.end()));
}

std::string rowkeyof(const runrecord& r, const rowrecord& row) {
    return r.title + "\n" + row.test + "\n" + std::to_string(row.words) + "\n" + std::to_string(row.ops);
}

std::string fixed2(double v) {
    char b[32];
    snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// What the job's record of the task says, as a node's finding names it.
std::string taskwords(const fleetnode& n) {
    switch (n.task) {
    case taskrecord::running: return "no status: still running at the end";
    case taskrecord::nostatus: return "no status: its task ended without one (killed)";
    case taskrecord::never: return "no task started";
    case taskrecord::status: break;
    case taskrecord::none: return "";
    }
    const int s = n.status;
    if (s == 0) return "";
    if (s > 128 && s < 255) return "stopped by signal " + std::to_string(s - 128) + " (status " + std::to_string(s) + ")";
    static const char* const why[] = {"", "ended on an error", "failed a check", "could not run"};
    if (s <= 3) return "status " + std::to_string(s) + ": " + why[s];
    if (s == 255) return "status 255: a device error";
    return "status " + std::to_string(s);
}

bool stopstatus(int s) { return s > 128 && s < 255; }

// The distinct phrases of a node's verdicts, at most four named.
std::string wrongwords(const std::vector<processorverdict>& verdicts) {
    std::vector<std::string> phrases;
    for (const processorverdict& v : verdicts) {
        const std::string p = verdictphrase(v);
        if (std::find(phrases.begin(), phrases.end(), p) == phrases.end()) phrases.push_back(p);
    }
    std::string out;
    for (size_t i = 0; i < phrases.size() && i < 4; i++) out += (i ? "; " : "wrong words ") + phrases[i];
    if (phrases.size() > 4) out += "; and " + std::to_string(phrases.size() - 4) + " more";
    return out;
}

// The processors a node's verdicts blame, each once: "cpu 5", "cpu 5,6";
// "memory" or "whole run" where the verdicts name that alone.
std::string blamed(const std::vector<processorverdict>& verdicts) {
    std::vector<int> processors;
    bool memory = false, whole = false;
    for (const processorverdict& v : verdicts) {
        if (v.kind == "memory") {
            memory = true;
            continue;
        }
        if (v.kind == "whole run") {
            whole = true;
            continue;
        }
        if (v.processor < 0) continue;  // a core: its processors have verdicts of their own
        if (std::find(processors.begin(), processors.end(), v.processor) == processors.end()) processors.push_back(v.processor);
    }
    if (processors.empty()) return memory ? "memory" : whole ? "whole run" : "failed";
    std::sort(processors.begin(), processors.end());
    std::string out = "cpu ";
    for (size_t i = 0; i < processors.size() && i < 3; i++) out += (i ? "," : "") + std::to_string(processors[i]);
    if (processors.size() > 3) out += ",...";
    return out;
}

// "GPU 3 FAILED on multiprocessor 17", "GPU 3 FAILED", "GPU 1 ERROR", from
// the device's outcome at the end of its run.
std::string devicefailure(const runrecord& r) {
    std::string text = "GPU " + std::to_string(r.device) + " " + (r.deviceoutcome.rfind("ERROR", 0) == 0 ? "ERROR" : "FAILED");
    static const std::regex on(R"(^FAILED, [0-9]+ wrong words? on ((multiprocessor|work-group) [0-9]+))");
    std::smatch m;
    if (std::regex_search(r.deviceoutcome, m, on)) text += " on " + m[1].str();
    return text;
}

// The devices that failed, for the node's cell: "gpu 3", "gpu 1,3".
std::string faileddevicelabel(std::vector<int> devices) {
    std::sort(devices.begin(), devices.end());
    devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
    std::string out = "gpu ";
    for (size_t i = 0; i < devices.size() && i < 3; i++) out += (i ? "," : "") + std::to_string(devices[i]);
    if (devices.size() > 3) out += ",...";
    return out;
}

}  // namespace

const char* statename(nodestate s) {
    static const char* const names[] = {"failed",    "stopped",            "killed or hung",  "no log",
                                        "never ran", "below the baseline", "below the fleet", "passed"};
    return names[int(s)];
}

const char* stateword(nodestate s) {
    static const char* const words[] = {"failed", "stopped", "hung", "nolog", "never", "baseline", "fleet", "passed"};
    return words[int(s)];
}

fleetreport fleetof(const logcontents& logs, const std::vector<std::string>& nodes, const std::vector<std::string>& missing,
                    const baseline* base) {
    fleetreport f;
    if (base) {
        f.checked = true;
        f.baselinename = base->name;
    }
    const baselinecells cells = base ? cellsof(*base) : baselinecells{};
    // Each node's passed figures per row, its failed rows, its worst run
    // (failed before not run before unfinished before passed) and what its
    // runs say of the machine.
    std::map<std::string, std::map<std::string, std::vector<double>>> passed;
    std::map<std::string, fleetnode> seen;
    static const int severity[] = {0, 3, 1, 2};  // by outcome: passed, failed, unfinished, not run
    std::map<std::string, runoutcome> worst;
    for (const runrecord& r : logs.runs) {
        fleetnode& n = seen[r.source];
        const runoutcome o = outcomeof(r);
        auto w = worst.find(r.source);
        if (w == worst.end() || severity[int(o.kind)] > severity[int(w->second.kind)]) worst[r.source] = o;
        if (!r.stoppedby.empty()) n.stoppedby = r.stoppedby;
        n.verdicts.insert(n.verdicts.end(), r.verdicts.begin(), r.verdicts.end());
        if (r.device >= 0 && o.kind == outcome::failed) {
            n.faileddevices.push_back(r.device);
            n.devicefailures.push_back(devicefailure(r));
        }
        if (!r.machine.bound.empty()) n.bound = r.machine.bound;
        if (r.machine.quotaprocessors > 0) n.quota = r.machine.quotaprocessors;
        if (base) {
            baselinestanding b;
            addstanding(cells, r, -1, &b);
            n.baselinerows += b.checked;
            n.belowbaseline += b.below;
            n.worstshortfall = std::max(n.worstshortfall, b.worstshortfall);
        }
        for (const rowrecord& row : r.rows) {
            if (row.passed)
                passed[r.source][rowkeyof(r, row)].push_back(row.mflops);
            else
                n.failed++;
        }
    }
    // The fleet's median of the nodes' medians, and its tolerance, per row.
    std::map<std::string, std::vector<double>> bykey;
    std::map<std::string, std::map<std::string, double>> nodemedian;
    for (const auto& [node, keys] : passed)
        for (const auto& [key, values] : keys) {
            const double m = median(values);
            nodemedian[node][key] = m;
            bykey[key].push_back(m);
        }
    std::map<std::string, std::pair<double, double>> fleet;  // median, tolerance
    for (const auto& [key, values] : bykey) {
        double low, high;
        quartiles(values, &low, &high);
        const double m = median(values);
        fleet[key] = {m, std::max(fleettolerance, m > 0 ? (high - low) / m : 0)};
    }
    f.rowkeys = int(bykey.size());
    for (const std::string& name : nodes) {
        auto s = seen.find(name);
        fleetnode n = s != seen.end() ? s->second : fleetnode{};
        n.name = name;
        n.haslog = std::find(missing.begin(), missing.end(), name) == missing.end();
        if (worst.count(name)) {
            n.result = outcomename(worst[name].kind);
            n.reason = worst[name].reason;
        }
        std::vector<double> ratios;
        if (nodemedian.count(name))
            for (const auto& [key, value] : nodemedian[name]) {
                const auto& [m, tolerance] = fleet[key];
                if (!(m > 0)) continue;
                ratios.push_back(value / m);
                n.below += value < m * (1 - tolerance);
            }
        n.rows = int(ratios.size());
        if (!ratios.empty()) n.ratio = median(ratios);
        f.nodes.push_back(n);
    }
    return f;
}

void takestatuses(const std::string& text, fleetreport* f) {
    std::map<std::string, fleetnode*> byname;
    for (fleetnode& n : f->nodes) byname[n.name] = &n;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        auto n = byname.find(line.substr(0, blank));
        if (n == byname.end()) continue;
        const std::string word = line.substr(blank + 1);
        if (word == "running" || word == "nostatus" || word == "never") {
            n->second->task = word == "running" ? taskrecord::running : word == "nostatus" ? taskrecord::nostatus : taskrecord::never;
            n->second->status = -1;
        } else if (!word.empty() && word.size() <= 3 && word.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoi(word) <= 255) {
            n->second->task = taskrecord::status;
            n->second->status = std::stoi(word);
        }
    }
}

// Each node's state, the words that show it and the few its cell shows.
static void judge(fleetnode* n) {
    std::vector<std::string> parts;
    auto add = [&](const std::string& p) {
        if (!p.empty()) parts.push_back(p);
    };
    const std::string task = taskwords(*n);
    const bool notask = n->task == taskrecord::running || n->task == taskrecord::nostatus;
    const bool errorstatus = n->task == taskrecord::status && n->status != 0 && !stopstatus(n->status);
    const bool stopped = (n->task == taskrecord::status && stopstatus(n->status)) || (n->task == taskrecord::none && !n->stoppedby.empty());
    const std::string percent = std::to_string(int(100 * n->worstshortfall + 0.5)) + "%";
    if (n->task == taskrecord::never) {
        // A log where no task started is none of this job's.
        n->state = nodestate::neverran;
        n->label = "never ran";
        add(task);
        if (n->haslog) add("a log is there that no task of this job wrote");
    } else if (errorstatus || n->failed > 0 || n->result == "failed" || n->result == "not run" || !n->verdicts.empty()) {
        // Wrong words, an error or a run that could not measure, whatever stopped it.
        n->state = nodestate::failed;
        n->label = !n->verdicts.empty()         ? blamed(n->verdicts)
                   : !n->faileddevices.empty()  ? faileddevicelabel(n->faileddevices)
                   : n->result == "not run" || n->status == 3 ? "not run"
                                                              : "failed";
        add(wrongwords(n->verdicts));
        for (const std::string& d : n->devicefailures) add(d);
        if (!n->reason.empty()) add(n->result == "failed" ? n->reason : n->result + ": " + n->reason);
        add(task);
        if (!n->haslog) add("no log");
    } else if (stopped) {
        n->state = nodestate::stopped;
        n->label = "stopped";
        add(task);
        if (n->result == "unfinished") add(n->reason);
        if (!n->haslog) add("no log");
    } else if (notask || (n->haslog && n->result == "unfinished")) {
        // No status, or a log cut before its end: what its reports showed.
        n->state = nodestate::killedorhung;
        n->label = n->task == taskrecord::running ? "hung" : "killed";
        add(task.empty() ? "no status" : task);
        if (n->haslog && n->result == "unfinished") add(n->reason);
        if (!n->haslog) add("no log");
    } else if (!n->haslog || n->result.empty()) {
        n->state = nodestate::nolog;
        n->label = "no log";
        if (n->haslog) add("its log holds no run");
        add(task);
    } else if (n->belowbaseline > 0) {
        n->state = nodestate::belowbaseline;
        n->label = "-" + percent + " base";
        add(std::to_string(n->belowbaseline) + " of " + std::to_string(n->baselinerows) + " rows below the baseline, at most " + percent +
            " below");
    } else if (n->below > 0 && 2 * n->below >= n->rows) {
        n->state = nodestate::belowfleet;
        n->label = fixed2(n->ratio);
    } else {
        n->state = nodestate::passed;
        n->label = n->rows ? fixed2(n->ratio) : "passed";
    }
    if (n->rows)
        add(fixed2(n->ratio) + " of the fleet median" +
            (n->below ? " on " + std::to_string(n->below) + " of " + std::to_string(n->rows) + " rows" : ""));
    if (!n->bound.empty()) add("bound to " + n->bound);
    if (n->quota > 0) add("under a cgroup quota of " + fixed2(n->quota) + " processors");
    n->finding = statename(n->state);
    for (size_t i = 0; i < parts.size(); i++) n->finding += (i ? "; " : ": ") + parts[i];
}

std::vector<const fleetnode*> standingout(const fleetreport& f) {
    std::vector<const fleetnode*> out;
    for (const fleetnode& n : f.nodes)
        if (n.state != nodestate::passed) out.push_back(&n);
    std::stable_sort(out.begin(), out.end(), [](const fleetnode* a, const fleetnode* b) {
        if (a->state != b->state) return a->state < b->state;
        return a->state == nodestate::belowfleet && a->ratio < b->ratio;
    });
    return out;
}

std::string hostlist(const std::vector<std::string>& names) {
    // Names as prefix and number (its digits' count kept where it has
    // leading zeros); a name without a number stands alone.
    struct group {
        std::string prefix;
        size_t width;  // 0 where the numbers have no leading zeros
        std::vector<long long> numbers;
    };
    std::vector<group> groups;
    std::vector<std::string> alone;
    for (const std::string& name : names) {
        const size_t digits = name.find_last_not_of("0123456789") + 1;
        if (digits == name.size() || name.size() - digits > 15) {
            alone.push_back(name);
            continue;
        }
        const std::string number = name.substr(digits);
        const size_t width = number.size() > 1 && number[0] == '0' ? number.size() : 0;
        const std::string prefix = name.substr(0, digits);
        auto g = std::find_if(groups.begin(), groups.end(), [&](const group& x) { return x.prefix == prefix && x.width == width; });
        if (g == groups.end()) {
            groups.push_back({prefix, width, {}});
            g = groups.end() - 1;
        }
        g->numbers.push_back(std::atoll(number.c_str()));
    }
    // A number without leading zeros as wide as a padded group's is one of
    // them: node09 and node10 make node[09-10].
    for (group& padded : groups) {
        if (padded.width == 0) continue;
        for (group& plain : groups) {
            if (plain.width != 0 || plain.prefix != padded.prefix) continue;
            auto fits = [&](long long v) { return std::to_string(v).size() == padded.width; };
            std::copy_if(plain.numbers.begin(), plain.numbers.end(), std::back_inserter(padded.numbers), fits);
            plain.numbers.erase(std::remove_if(plain.numbers.begin(), plain.numbers.end(), fits), plain.numbers.end());
        }
    }
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ",") + part; };
    for (group& g : groups) {
        if (g.numbers.empty()) continue;
        std::sort(g.numbers.begin(), g.numbers.end());
        g.numbers.erase(std::unique(g.numbers.begin(), g.numbers.end()), g.numbers.end());
        auto text = [&](long long v) {
            std::string t = std::to_string(v);
            return t.size() < g.width ? std::string(g.width - t.size(), '0') + t : t;
        };
        if (g.numbers.size() == 1) {
            add(g.prefix + text(g.numbers[0]));
            continue;
        }
        std::string ranges;
        for (size_t i = 0; i < g.numbers.size();) {
            size_t j = i;
            while (j + 1 < g.numbers.size() && g.numbers[j + 1] == g.numbers[j] + 1) j++;
            ranges += (ranges.empty() ? "" : ",") + text(g.numbers[i]) + (j > i ? "-" + text(g.numbers[j]) : "");
            i = j + 1;
        }
        add(g.prefix + "[" + ranges + "]");
    }
    for (const std::string& a : alone) add(a);
    return out;
}

fleetreport judged(fleetreport f) {
    for (fleetnode& n : f.nodes) judge(&n);
    return f;
}

std::string statecounts(const fleetreport& f) {
    int counts[nodestatecount] = {};
    for (const fleetnode& n : f.nodes) counts[int(n.state)]++;
    std::string out;
    for (int s = 0; s < nodestatecount; s++)
        if (counts[s] || s == int(nodestate::passed))
            out += std::string(out.empty() ? "" : ", ") + std::to_string(counts[s]) + " " + statename(nodestate(s));
    return out;
}

void writefleet(FILE* out, const fleetreport& given) {
    const fleetreport f = judged(given);
    const std::vector<const fleetnode*> odd = standingout(f);
    if (!f.title.empty()) fprintf(out, "%s\n", f.title.c_str());
    fprintf(out, "Fleet of %zu nodes, %d rows: each node's MFLOPS against the fleet's median of each row\n", f.nodes.size(),
            f.rowkeys);
    fprintf(out, "  (below: under it by more than the fleet's own spread there, at least %.0f%%)\n", 100 * fleettolerance);
    if (f.checked) fprintf(out, "  (below the baseline %s: under it by more than its spread, at least 5%%)\n", f.baselinename.c_str());
    fprintf(out, "States: %s\n", statecounts(f).c_str());
    fprintf(out, "Standing out: %zu of %zu nodes\n", odd.size(), f.nodes.size());
    for (const fleetnode* n : odd) fprintf(out, "  %s: %s\n", n->name.c_str(), n->finding.c_str());
    fprintf(out, "Every node:\n");
    for (const fleetnode& n : f.nodes) fprintf(out, "  %s: %s\n", n.name.c_str(), n.finding.c_str());
    std::vector<std::string> again;
    for (const fleetnode* n : odd) again.push_back(n->name);
    fprintf(out, "Run again: %s\n", again.empty() ? "none" : hostlist(again).c_str());
    if (f.checked)
        fprintf(out, "Check against %s: %s%s\n", f.baselinename.c_str(), f.checkpassed ? "passed" : "FAILED",
                f.checkfile.empty() ? "" : (" (" + f.checkfile + ")").c_str());
}

std::string fleetstates(const fleetreport& given) {
    const fleetreport f = judged(given);
    std::string out;
    for (const fleetnode& n : f.nodes)
        out += n.name + " " + (n.task == taskrecord::status ? std::to_string(n.status) : "-") + " " + statename(n.state) + "\n";
    return out;
}

std::string fleetjson(const fleetreport& given) {
    const fleetreport f = judged(given);
    nlohmann::json j = {{"format", "zorbin-report fleet"}, {"version", 2}, {"rows", f.rowkeys}, {"title", f.title}};
    j["baseline"] = f.checked ? nlohmann::json(f.baselinename) : nlohmann::json(nullptr);
    j["check"] = f.checked ? nlohmann::json(f.checkpassed ? "passed" : "failed") : nlohmann::json(nullptr);
    int counts[nodestatecount] = {};
    for (const fleetnode& n : f.nodes) counts[int(n.state)]++;
    nlohmann::json states = nlohmann::json::object();
    for (int s = 0; s < nodestatecount; s++) states[statename(nodestate(s))] = counts[s];
    j["states"] = states;
    nlohmann::json nodes = nlohmann::json::array();
    std::vector<std::string> again;
    for (const fleetnode* n : standingout(f)) again.push_back(n->name);
    static const char* const tasks[] = {nullptr, "status", "running", "nostatus", "never"};
    for (const fleetnode& n : f.nodes) {
        nlohmann::json x = {{"node", n.name},       {"state", statename(n.state)}, {"label", n.label},
                            {"finding", n.finding}, {"log", n.haslog},             {"rows", n.rows},
                            {"below", n.below},     {"failed_rows", n.failed},     {"stands_out", n.state != nodestate::passed}};
        x["result"] = n.result.empty() ? nlohmann::json(nullptr) : nlohmann::json(n.result);
        x["reason"] = n.reason;
        x["ratio"] = n.rows ? nlohmann::json(n.ratio) : nlohmann::json(nullptr);
        x["status"] = n.task == taskrecord::status ? nlohmann::json(n.status) : nlohmann::json(nullptr);
        x["task"] = tasks[int(n.task)] ? nlohmann::json(tasks[int(n.task)]) : nlohmann::json(nullptr);
        if (f.checked) {
            x["baseline_rows"] = n.baselinerows;
            x["below_baseline"] = n.belowbaseline;
            x["worst_shortfall"] = n.worstshortfall;
        }
        nlohmann::json verdicts = nlohmann::json::array();
        for (const processorverdict& v : n.verdicts)
            verdicts.push_back({{"processor", v.processor},     {"place", v.place},     {"kind", v.kind},
                                {"wrong_words", v.wrongwords}, {"reports", v.reports}, {"phrase", verdictphrase(v)}});
        x["verdicts"] = verdicts;
        x["bound"] = n.bound.empty() ? nlohmann::json(nullptr) : nlohmann::json(n.bound);
        x["quota"] = n.quota > 0 ? nlohmann::json(n.quota) : nlohmann::json(nullptr);
        nodes.push_back(x);
    }
    j["nodes"] = nodes;
    j["run_again"] = hostlist(again);
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
