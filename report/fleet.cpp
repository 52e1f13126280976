#include "fleet.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "columns.h"
#include "runoutcome.h"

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

std::string statuswords(int status) {
    if (status == 2) return "failed a check";
    if (status > 128 && status < 255) return "stopped by signal " + std::to_string(status - 128);
    return "status " + std::to_string(status);
}

}  // namespace

fleetreport fleetof(const logcontents& logs, const std::vector<std::string>& nodes, const std::vector<std::string>& missing) {
    fleetreport f;
    // Each node's passed figures per row, and its failed rows.
    std::map<std::string, std::map<std::string, std::vector<double>>> passed;
    std::map<std::string, int> failed;
    std::map<std::string, std::string> nodevice;
    // Each node's worst run: failed before not run before unfinished before passed.
    static const int severity[] = {0, 3, 1, 2};  // by outcome: passed, failed, unfinished, not run
    std::map<std::string, runoutcome> worst;
    for (const runrecord& r : logs.runs) {
        if (!r.nodevice.empty()) nodevice[r.source] = r.nodevice;
        const runoutcome o = outcomeof(r);
        auto w = worst.find(r.source);
        if (w == worst.end() || severity[int(o.kind)] > severity[int(w->second.kind)]) worst[r.source] = o;
        for (const rowrecord& row : r.rows) {
            if (row.passed)
                passed[r.source][rowkeyof(r, row)].push_back(row.mflops);
            else
                failed[r.source]++;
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
        fleetnode n;
        n.name = name;
        n.haslog = std::find(missing.begin(), missing.end(), name) == missing.end();
        n.failed = failed.count(name) ? failed[name] : 0;
        if (nodevice.count(name)) n.nodevice = nodevice[name];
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

// The finding of each node, and whether it stands out; status, where the job
// recorded one, is the node's exit status.
static void judge(fleetnode* n) {
    const std::string ratio = fixed2(n->ratio) + " of the fleet median";
    n->standsout = true;
    if (!n->haslog) {
        n->finding = "no log";
    } else if (n->failed > 0) {
        n->finding = std::to_string(n->failed) + (n->failed == 1 ? " failed row" : " failed rows") +
                     (n->rows ? ", " + ratio : "");
    } else if (!n->result.empty() && n->result != "passed") {
        // A run that failed without a failed row, did not run or did not finish.
        n->finding = n->result + ": " + n->reason + (n->rows ? ", " + ratio : "");
    } else if (n->rows == 0) {
        n->finding = n->nodevice.empty() ? "no rows" : "no device: " + n->nodevice;
    } else if (n->below > 0 && 2 * n->below >= n->rows) {
        n->finding = ratio + " on " + std::to_string(n->below) + " of " + std::to_string(n->rows) + " rows";
    } else {
        n->finding = ratio;
        n->standsout = false;
    }
    if (n->status > 0) {
        n->finding = statuswords(n->status) + ", " + n->finding;
        n->standsout = true;
    }
}

// The standing-out nodes' order: no log or no rows first, then failures,
// then the lowest ratio.
static int rank(const fleetnode& n) {
    return !n.haslog || (n.rows == 0 && n.failed == 0) ? 0 : n.failed > 0 || n.status > 0 || (n.result != "passed" && !n.result.empty()) ? 1 : 2;
}

std::vector<const fleetnode*> standingout(const fleetreport& f) {
    std::vector<const fleetnode*> out;
    for (const fleetnode& n : f.nodes)
        if (n.standsout) out.push_back(&n);
    std::stable_sort(out.begin(), out.end(), [](const fleetnode* a, const fleetnode* b) {
        if (rank(*a) != rank(*b)) return rank(*a) < rank(*b);
        return rank(*a) == 2 && a->ratio < b->ratio;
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
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ",") + part; };
    for (group& g : groups) {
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

void writefleet(FILE* out, const fleetreport& given) {
    const fleetreport f = judged(given);
    const std::vector<const fleetnode*> odd = standingout(f);
    fprintf(out, "Fleet of %zu nodes, %d rows: each node's MFLOPS against the fleet's median of each row\n", f.nodes.size(),
            f.rowkeys);
    fprintf(out, "  (below: under it by more than the fleet's own spread there, at least %.0f%%)\n", 100 * fleettolerance);
    fprintf(out, "Standing out: %zu of %zu nodes\n", odd.size(), f.nodes.size());
    for (const fleetnode* n : odd) fprintf(out, "  %s: %s\n", n->name.c_str(), n->finding.c_str());
    fprintf(out, "Every node:\n");
    for (const fleetnode& n : f.nodes) fprintf(out, "  %s: %s\n", n.name.c_str(), n.finding.c_str());
    std::vector<std::string> again;
    for (const fleetnode* n : odd) again.push_back(n->name);
    fprintf(out, "Run again: %s\n", again.empty() ? "none" : hostlist(again).c_str());
}

std::string fleetjson(const fleetreport& given) {
    const fleetreport f = judged(given);
    nlohmann::json j = {{"format", "zorbin-report fleet"}, {"version", 1}, {"rows", f.rowkeys}};
    nlohmann::json nodes = nlohmann::json::array();
    std::vector<std::string> again;
    for (const fleetnode* n : standingout(f)) again.push_back(n->name);
    for (const fleetnode& n : f.nodes) {
        nlohmann::json x = {{"node", n.name}, {"log", n.haslog},       {"rows", n.rows},
                            {"below", n.below}, {"failed_rows", n.failed}, {"stands_out", n.standsout},
                            {"finding", n.finding}};
        x["result"] = n.result.empty() ? nlohmann::json(nullptr) : nlohmann::json(n.result);
        x["reason"] = n.reason;
        x["ratio"] = n.rows ? nlohmann::json(n.ratio) : nlohmann::json(nullptr);
        x["status"] = n.status >= 0 ? nlohmann::json(n.status) : nlohmann::json(nullptr);
        nodes.push_back(x);
    }
    j["nodes"] = nodes;
    j["run_again"] = hostlist(again);
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
