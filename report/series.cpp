#include "series.h"

#include <algorithm>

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

chartdata chartsof(const std::vector<programtable>& tables) {
    chartdata d;
    size_t colours = 0;
    auto colour = [&] { return std::string(palette[colours++ % std::size(palette)]); };
    for (const programtable& t : tables) {
        if (t.reliability) continue;
        std::vector<std::string> tests;
        for (const rowkey& k : t.rowkeys)
            if (std::find(tests.begin(), tests.end(), k.test) == tests.end()) tests.push_back(k.test);
        for (const column& c : t.columns)
            for (const std::string& test : tests) {
                chartseries s;
                s.title = c.label + " " + c.source + ": " + t.title + ", " + whatran(c) + ", " + threadtext(*c.runs[0]) +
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
    }
    for (const programtable& t : tables) {
        if (!t.reliability) continue;
        for (const column& c : t.columns)
            for (const runrecord* r : c.runs) {
                chartseries s;
                s.title = c.label + " " + c.source + ": " + t.title + ", " + whatran(c) + ", " + threadtext(*r) +
                          ", reliability run of " + r->date;
                for (const rowrecord& row : r->rows) {
                    if (row.passed) s.points[0].push_back({row.minutes, row.mflops});
                    if (row.clockmhz > 0) s.points[1].push_back({row.minutes, row.clockmhz});
                    if (row.hastemperature) s.points[2].push_back({row.minutes, row.temperature});
                }
                if (s.points[0].empty() && s.points[1].empty() && s.points[2].empty()) continue;
                s.colour = colour();
                d.byminutes.push_back(std::move(s));
            }
    }
    return d;
}
