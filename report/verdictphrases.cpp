#include "verdictphrases.h"

#include <algorithm>

#include "loglines.h"
#include "runoutcome.h"

// The package and core of a place: what names a part to take out.
static std::string shortplace(const std::string& place) {
    std::string out;
    size_t at = 0;
    while (at < place.size()) {
        size_t end = place.find(", ", at);
        if (end == std::string::npos) end = place.size();
        const std::string part = place.substr(at, end - at);
        if (part.rfind("package ", 0) == 0 || part.rfind("core ", 0) == 0) out += (out.empty() ? "" : ", ") + part;
        at = end + 2;
    }
    return out;
}

std::string verdictphrase(const processorverdict& v) {
    const std::string place = shortplace(v.place);
    const std::string processor = "on processor " + std::to_string(v.processor) + (place.empty() ? "" : " (" + place + ")");
    if (v.kind == "memory" && v.processor < 0) return "in memory at " + v.finding.substr(0, v.finding.find(" wrong on ")) + ", not on a processor";
    if (v.kind == "memory") return "in memory " + v.finding.substr(0, v.finding.find(" on ")) + ", not on a processor";
    if (v.kind == "core") return "on core " + v.place + ", " + v.finding;
    if (v.kind == "under load") return processor + ", under load, " + v.finding.substr(0, v.finding.find(" and right on "));
    if (v.kind == "from reports")
        return processor + ", wrong in " + std::to_string(v.reports) + " report" + (v.reports == 1 ? "" : "s") + " (" + v.finding + ")";
    if (v.kind == "processor") return processor + ", " + v.finding.substr(0, v.finding.find(", right in "));
    if (v.kind == "not reproduced") return processor + ", " + v.finding;
    if (v.kind == "known answers") return processor + ", known answers wrong in " + std::to_string(v.reports) + " report" + (v.reports == 1 ? "" : "s");
    return processor + ": " + v.finding;
}

std::string wordsphrase(const runrecord& r) {
    if (r.wordsmode == "varied")
        return "varied words from seed " + r.seed + (r.newseed ? " (new)" : "") + ", " + std::to_string(r.startvalues) + " start values a report";
    if (r.wordsmode == "replay") return "replay of seed " + r.seed;
    return "";  // the uniform words, the suite's first, go unnamed
}

std::vector<std::string> verdictphrases(const std::vector<const runrecord*>& runs) {
    std::vector<std::string> out;
    for (const runrecord* r : runs)
        for (const processorverdict& v : r->verdicts) {
            const std::string p = verdictphrase(v);
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    return out;
}

std::vector<std::string> processorlines(const logcontents& logs) {
    std::vector<const runrecord*> runs;
    for (const runrecord& r : logs.runs) runs.push_back(&r);
    std::vector<std::string> out = verdictphrases(runs);
    for (const runrecord& r : logs.runs) {
        const runoutcome o = outcomeof(r);
        const bool fromreports = !r.verdicts.empty() && r.verdicts[0].kind == "from reports";
        if (o.kind == outcome::passed || (!r.verdicts.empty() && !fromreports)) continue;
        if (r.device >= 0) {  // a device of a run of several: its outcome, and where it computed wrong
            out.push_back("GPU " + std::to_string(r.device) + (r.devicepci.empty() ? "" : " (PCI " + r.devicepci + ")") + " of " +
                          r.file + ":" + std::to_string(r.line) + " (" + (r.title.empty() ? "no title" : r.title) +
                          "): " + (r.deviceoutcome.empty() ? outcometext(o) : r.deviceoutcome) +
                          (r.whereverdict.empty() ? "" : "; " + r.whereverdict));
            continue;
        }
        out.push_back((fromreports ? "verdicts taken from the reports of " : "no processor named in ") + r.file + ":" + std::to_string(r.line) +
                      " (" + (r.title.empty() ? "no title" : r.title) + "): " + outcometext(o));
    }
    return out;
}
