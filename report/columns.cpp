#include "columns.h"

#include <algorithm>

std::string rowkey(const rowrecord& r) {
    return r.test + "|" + std::to_string(r.words) + "|" + std::to_string(r.ops);
}

void splitrowkey(const std::string& key, std::string* test, long long* words, int* ops) {
    size_t a = key.find('|'), b = key.find('|', a + 1);
    *test = key.substr(0, a);
    *words = std::stoll(key.substr(a + 1, b - a - 1));
    *ops = std::stoi(key.substr(b + 1));
}

static std::string machineof(const runrecord& r) {
    const machinerecord& m = r.machine;
    std::string s = m.processor + ", " + std::to_string(m.cpus) + " CPUs, " + std::to_string(m.memorymb) + " MB, " + m.os;
    if (!m.device.empty()) s += ", " + m.device;
    return s + ", " + std::to_string(r.threads) + (r.kind == runkind::gpu ? " threads per block" : " threads");
}

std::vector<programtable> groupruns(const logcontents& logs) {
    std::vector<programtable> tables;
    for (const runrecord& r : logs.runs) {
        if (r.rows.empty()) continue;
        auto t = std::find_if(tables.begin(), tables.end(), [&](const programtable& x) { return x.title == r.title; });
        if (t == tables.end()) {
            tables.push_back({r.title, {}, {}});
            t = tables.end() - 1;
        }
        const std::string machine = machineof(r);
        auto c = std::find_if(t->columns.begin(), t->columns.end(), [&](const column& x) { return x.machine == machine; });
        if (c == t->columns.end()) {
            std::string label;
            for (size_t n = t->columns.size();; n = n / 26 - 1) {
                label.insert(label.begin(), char('A' + n % 26));
                if (n < 26) break;
            }
            t->columns.push_back({label, machine, {}});
            c = t->columns.end() - 1;
        }
        c->runs.push_back(&r);
        for (const rowrecord& row : r.rows) {
            const std::string key = rowkey(row);
            if (std::find(t->rowkeys.begin(), t->rowkeys.end(), key) == t->rowkeys.end()) t->rowkeys.push_back(key);
        }
    }
    return tables;
}

cellfigures figuresof(const column& c, const std::string& key) {
    std::vector<double> v;
    for (const runrecord* r : c.runs)
        for (const rowrecord& row : r->rows)
            if (row.passed && rowkey(row) == key) v.push_back(row.mflops);
    cellfigures f;
    f.count = int(v.size());
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    f.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    f.spread = f.median > 0 ? (v.back() - v.front()) / f.median : 0;
    return f;
}
