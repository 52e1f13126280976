#include "columns.h"

#include <algorithm>
#include <map>

#include "verdictphrases.h"

static std::string machineof(const runrecord& r) {
    const machinerecord& m = r.machine;
    std::string s = m.processor + ", " + std::to_string(m.cpus) + " CPUs, " + std::to_string(m.memorymb) + " MB, " + m.os;
    if (!m.device.empty()) s += ", " + m.device;
    s += ", " + std::to_string(r.threads) + (r.kind == runkind::gpu ? " threads per block" : " threads");
    const std::string words = wordsphrase(r);
    return words.empty() ? s : s + ", " + words;
}

std::string columnletters(size_t n) {
    std::string label;
    for (;; n = n / 26 - 1) {
        label.insert(label.begin(), char('A' + n % 26));
        if (n < 26) break;
    }
    return label;
}

void addtogroups(rungroups* g, const runrecord& r) {
    if (r.rows.empty()) return;
    std::vector<programtable>& tables = g->tables;
    auto t = std::find_if(tables.begin(), tables.end(),
                          [&](const programtable& x) { return x.title == r.title && x.reliability == r.reliability; });
    if (t == tables.end()) {
        tables.push_back({r.title, r.reliability, {}, {}, false});
        g->keyindex.emplace_back();
        t = tables.end() - 1;
    }
    std::map<rowkey, size_t>& keys = g->keyindex[size_t(t - tables.begin())];
    const std::string machine = machineof(r);
    auto c = std::find_if(t->columns.begin(), t->columns.end(), [&](const column& x) {
        return x.source == r.source && x.machine == machine && x.build == r.build;
    });
    if (c == t->columns.end()) {
        if (!t->columns.empty() && t->columns[0].build != r.build) t->buildsdiffer = true;
        t->columns.push_back({columnletters(t->columns.size()), r.source, machine, r.build, {}, {}, {}});
        c = t->columns.end() - 1;
    }
    c->runs.push_back(&r);
    for (const rowrecord& row : r.rows) {
        rowkey key{row.test, row.words, row.ops};
        auto k = keys.find(key);
        if (k == keys.end()) {
            k = keys.emplace(key, t->rowkeys.size()).first;
            t->rowkeys.push_back(std::move(key));
        }
        if (c->passed.size() <= k->second) {
            c->passed.resize(k->second + 1);
            c->failed.resize(k->second + 1);
        }
        if (row.passed)
            c->passed[k->second].push_back(row.mflops);
        else
            c->failed[k->second]++;
    }
}

std::vector<programtable> groupruns(const logcontents& logs) {
    rungroups g;
    for (const runrecord& r : logs.runs) addtogroups(&g, r);
    return g.tables;
}

cellfigures figuresofvalues(std::vector<double> v) {
    cellfigures f;
    f.count = int(v.size());
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    f.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    f.spread = f.median > 0 ? (v.back() - v.front()) / f.median : 0;
    f.lowest = v.front();
    return f;
}

cellfigures figuresof(const column& c, size_t key) {
    if (key >= c.passed.size()) return {};
    cellfigures f = figuresofvalues(c.passed[key]);
    f.failed = c.failed[key];
    return f;
}

std::string columntext(const programtable& t, const column& c) {
    return c.source + ": " + c.machine + (t.buildsdiffer && !c.build.empty() ? ", " + c.build : "");
}

std::string tabletitle(const programtable& t) { return t.reliability ? t.title + ", reliability runs" : t.title; }
