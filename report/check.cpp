#include "check.h"

#include <nlohmann/json.hpp>

#include "columns.h"

static baselinekey keyof(const runrecord& r, const rowrecord& row) { return {r.title, r.threads, row.test, row.words, row.ops}; }

void baselinefromlogs(const logcontents& logs, baseline* b) {
    for (const runrecord& r : logs.runs)
        for (const rowrecord& row : r.rows)
            if (row.passed) {
                b->mflops[keyof(r, row)].push_back(row.mflops);
                b->rows++;
            }
}

std::string baselinefromjson(const std::string& text, baseline* b) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return "not a JSON document";
    if (doc.value("format", "") != "zorbin-report rows" || !doc.contains("rows") || !doc["rows"].is_array())
        return "not the JSON of zorbin-report --json";
    size_t n = 0;
    for (const nlohmann::json& row : doc["rows"]) {
        n++;
        try {
            if (!row.at("passed").get<bool>()) continue;
            b->mflops[{row.at("title").get<std::string>(), row.at("threads").get<int>(), row.at("test").get<std::string>(),
                       row.at("words").get<long long>(), row.at("ops").get<int>()}]
                .push_back(row.at("mflops").get<double>());
            b->rows++;
        } catch (const nlohmann::json::exception&) {
            return "row " + std::to_string(n) + " lacks a field of the rows format or has one of another type";
        }
    }
    return "";
}

bool writecheck(FILE* out, const baseline& b, const logcontents& logs, double tolerance, size_t logcount) {
    std::map<baselinekey, cellfigures> cells;
    for (const auto& [key, values] : b.mflops) cells[key] = figuresofvalues(values);
    size_t rows = 0, checked = 0, below = 0, failed = 0, without = 0;
    for (const runrecord& r : logs.runs) rows += r.rows.size();
    fprintf(out, "Baseline %s: %zu passed rows, %zu rows of %zu log%s to check\n", b.name.c_str(), b.rows, rows, logcount,
            logcount == 1 ? "" : "s");
    for (const runrecord& r : logs.runs)
        for (const rowrecord& row : r.rows) {
            char where[200];
            snprintf(where, sizeof where, "%s, %d threads, %s, %lld words, %d ops", r.title.c_str(), r.threads, row.test.c_str(),
                     row.words, row.ops);
            if (!row.passed) {
                failed++;
                fprintf(out, "  failed  %s:%d: %s: the row failed its check\n", r.file.c_str(), row.line, where);
                continue;
            }
            auto c = cells.find(keyof(r, row));
            if (c == cells.end()) {
                without++;
                continue;
            }
            checked++;
            const cellfigures& f = c->second;
            const double allowed = tolerance >= 0 ? tolerance : std::max(f.spread, 0.05);
            if (f.median > 0 && row.mflops < f.median * (1 - allowed)) {
                below++;
                fprintf(out, "  below   %s:%d: %s: %.0f MFLOPS, %.0f%% below the baseline's %.0f (%d row%s, tolerance %.0f%%)\n",
                        r.file.c_str(), row.line, where, row.mflops, 100 * (1 - row.mflops / f.median), f.median, f.count,
                        f.count == 1 ? "" : "s", 100 * allowed);
            }
        }
    fprintf(out, "Checked %zu rows: %zu below the baseline, %zu failed, %zu without a baseline row\n", checked, below, failed, without);
    if (checked == 0) fprintf(out, "No row of the logs has a baseline row: nothing was checked\n");
    return checked > 0 && below == 0 && failed == 0;
}
