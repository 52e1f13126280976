#include "series.h"

#include <algorithm>

#include "machinestate.h"

static const char* const palette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
                                      "#e377c2", "#17becf", "#bcbd22", "#7f7f7f", "#393b79", "#637939"};

// The column's machine in a few words: the GPU's device, else the processor.
static std::string whatran(const column& c) {
    const runrecord& r = *c.runs[0];
    if (!r.machine.device.empty()) return r.machine.device;
    return r.machine.processor;
}

static std::string threadtext(const runrecord& r) {
    return std::to_string(r.threads) + (r.kind == runkind::gpu ? " threads per block" : " threads");
}

// A column's series, from from on, titled by its letters, numbered where it has several.
static void letterseries(std::vector<chartseries>* list, size_t from, const std::string& letters) {
    for (size_t i = from; i < list->size(); i++)
        (*list)[i].title = letters + (list->size() - from > 1 ? std::to_string(i - from + 1) : "") + " " + (*list)[i].title;
}

// The reports of a run to mark: its throttled drop's, and those short of processor time.
static void markreports(const runrecord& r, chartseries* s) {
    bool drop = false;
    for (const rowrecord& row : r.rows) {
        if (row.report == 0) continue;
        if (row.report == r.throttledreport)
            drop = true;
        else if (drop && !(row.clockmhz > 0 && row.clockmhz < r.throttledfrom * (1 - throttleshare)))
            drop = false;
        const bool low = row.processortimepercent >= 0 && row.processortimepercent < 100 * lowshare;
        const bool has[minutequantities] = {row.passed, row.clockmhz > 0, row.hastemperature, row.powerwatts >= 0};
        const double y[minutequantities] = {row.mflops, row.clockmhz, row.temperature, row.powerwatts};
        for (int q = 0; q < minutequantities; q++) {
            if (!has[q]) continue;
            if (drop) s->throttled[q].push_back({row.minutes, y[q]});
            if (low) s->lowshare[q].push_back({row.minutes, y[q]});
        }
    }
}

chartdata chartsof(const std::vector<programtable>& tables) {
    chartdata d;
    size_t colours = 0, letter = 0;
    auto colour = [&] { return std::string(palette[colours++ % std::size(palette)]); };
    for (const programtable& t : tables) {
        if (t.reliability) continue;
        const size_t first = letter;
        letter += t.columns.size();
        std::vector<std::string> tests;
        for (const rowkey& k : t.rowkeys)
            if (std::find(tests.begin(), tests.end(), k.test) == tests.end()) tests.push_back(k.test);
        for (size_t i = 0; i < t.columns.size(); i++) {
            const size_t from = d.bywords.size();
            for (const std::string& test : tests) {
                const column& c = t.columns[i];
                chartseries s;
                s.title = c.source + ": " + t.title + ", " + whatran(c) + ", " + threadtext(*c.runs[0]) +
                          (tests.size() > 1 ? ", " + test : "");
                bool any = false;
                for (size_t k = 0; k < t.rowkeys.size(); k++) {
                    if (t.rowkeys[k].test != test) continue;
                    const cellfigures f = figuresof(c, k);
                    for (int o = 0; o < 3; o++)
                        if (f.count && t.rowkeys[k].ops == chartops[o]) {
                            s.points[o].push_back({double(t.rowkeys[k].words), f.median});
                            any = true;
                        }
                }
                for (auto& p : s.points) std::sort(p.begin(), p.end());
                if (!any) continue;
                s.colour = colour();
                d.bywords.push_back(std::move(s));
            }
            letterseries(&d.bywords, from, columnletters(first + i));
        }
    }
    for (const programtable& t : tables) {
        if (!t.reliability) continue;
        const size_t first = letter;
        letter += t.columns.size();
        for (size_t i = 0; i < t.columns.size(); i++) {
            const size_t from = d.byminutes.size();
            for (const runrecord* r : t.columns[i].runs) {
                const column& c = t.columns[i];
                chartseries s;
                s.title = c.source + ": " + t.title + ", " + whatran(c) + ", " + threadtext(*r) + ", reliability run of " + r->date;
                for (const rowrecord& row : r->rows) {
                    if (row.passed) s.points[0].push_back({row.minutes, row.mflops});
                    if (row.clockmhz > 0) s.points[1].push_back({row.minutes, row.clockmhz});
                    if (row.hastemperature) s.points[2].push_back({row.minutes, row.temperature});
                    if (row.powerwatts >= 0) s.points[3].push_back({row.minutes, row.powerwatts});
                }
                if (s.points[0].empty() && s.points[1].empty() && s.points[2].empty() && s.points[3].empty()) continue;
                markreports(*r, &s);
                d.anythrottled = d.anythrottled || !s.throttled[0].empty() || !s.throttled[1].empty();
                d.anylowshare = d.anylowshare || !s.lowshare[0].empty() || !s.lowshare[1].empty();
                s.colour = colour();
                d.byminutes.push_back(std::move(s));
            }
            letterseries(&d.byminutes, from, columnletters(first + i));
        }
    }
    return d;
}
