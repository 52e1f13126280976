#include "reportfuzz.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check.h"
#include "fleet.h"
#include "html.h"
#include "logmodel.h"
#include "metrics.h"
#include "outputs.h"
#include "outsidetext.h"
#include "verdictphrases.h"

namespace {

// What a writer printed to a FILE*.
template <class F>
std::string written(F write) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) abort();
    write(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// UTF-8 with no control character but the line end.
void expecttext(const std::string& s) {
    if (!validutf8(s)) abort();
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\n') || c == 0x7F) abort();
}

// Prometheus's text format: "# HELP" and "# TYPE" lines, and samples
// NAME{LABEL="VALUE",...} FIGURE whose values hold no quote or line end
// unescaped, so that no text from a log adds or changes a series.
void expectmetrics(const std::string& s) {
    expecttext(s);
    size_t at = 0;
    while (at < s.size()) {
        const size_t end = s.find('\n', at);
        if (end == std::string::npos) abort();  // every line ended
        const std::string line = s.substr(at, end - at);
        at = end + 1;
        if (line.rfind("# HELP zorbin_", 0) == 0 || line.rfind("# TYPE zorbin_", 0) == 0) continue;
        size_t i = 0;
        while (i < line.size() && (isalnum((unsigned char)line[i]) || line[i] == '_')) i++;
        if (line.rfind("zorbin_", 0) != 0 || i == 0) abort();
        if (i < line.size() && line[i] == '{') {
            i++;
            while (i < line.size() && line[i] != '}') {
                while (i < line.size() && (isalnum((unsigned char)line[i]) || line[i] == '_')) i++;
                if (line.compare(i, 2, "=\"") != 0) abort();
                for (i += 2; i < line.size() && line[i] != '"'; i++)
                    if (line[i] == '\\' && (++i >= line.size() || (line[i] != '\\' && line[i] != '"' && line[i] != 'n'))) abort();
                if (i >= line.size()) abort();
                i++;
                if (i < line.size() && line[i] == ',') i++;
            }
            if (i >= line.size()) abort();
            i++;
        }
        if (i >= line.size() || line[i] != ' ') abort();
        char* figureend = nullptr;
        strtod(line.c_str() + i + 1, &figureend);
        if (figureend != line.c_str() + line.size() || i + 1 == line.size()) abort();
    }
}

FILE* memoryfile(const uint8_t* data, size_t size) {
    // fmemopen takes no empty buffer.
    static const char empty[1] = {0};
    return size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(const_cast<char*>(empty), 0, "rb");
}

}  // namespace

void fuzzreport(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    logcontents whole, streamed;
    readlog("fuzz", text, &whole);
    if (FILE* in = memoryfile(data, size)) {
        readlogfile("fuzz", in, &streamed);
        fclose(in);
    }
    // Read in one piece or in reads of 64 KiB, the same runs and problems.
    if (whole.runs.size() != streamed.runs.size() || whole.problems.size() != streamed.problems.size()) abort();
    baseline fromjson;
    if (FILE* in = memoryfile(data, size)) {
        baselinefromjson({}, in, &fromjson);
        fclose(in);
    }
    baseline fromlogs;
    baselinefromlogs(whole, &fromlogs);
    const std::string summaries = written([&](FILE* out) { writesummaries(out, whole); });
    const std::string csv = written([&](FILE* out) { writecsv(out, whole); });
    const std::string json = written([&](FILE* out) { writejson(out, whole); });
    const std::string comparisontext = written([&](FILE* out) { writecomparison(out, whole); });
    expecttext(summaries);
    expecttext(csv);
    expecttext(json);
    expecttext(comparisontext);
    // Written run by run as the reader finishes each, each run let go after
    // (as zorbin-report does): the same text.
    std::string bysummary, bycsv;
    comparison compared;
    logcontents streaming;  // the comparison points at its runs
    const std::string byjson = written([&](FILE* out) {
        jsonwriter w{out, {}, {}, {}};
        jsonstart(&w);
        streaming.finished = [&](runrecord& r, size_t index) {
            comparerun(&compared, r);
            bysummary += written([&](FILE* o) { writesummary(o, r); });
            bycsv += written([&](FILE* o) { writecsvrun(o, r, index + 1); });
            jsonrun(&w, r, index + 1);
            r = ownfieldsof(std::move(r));
        };
        readlog("fuzz", text, &streaming);
        jsonfinish(&w, streaming);
    });
    if (bysummary != summaries || written([](FILE* o) { writecsvheader(o); }) + bycsv != csv || byjson != json ||
        written([&](FILE* out) { writecomparison(out, compared); }) != comparisontext)
        abort();
    expecttext(written([&](FILE* out) { writecheck(out, fromlogs, whole, -1, 1, false); }));
    expecttext(written([&](FILE* out) { writecheck(out, fromjson, whole, 0.1, 1, true); }));
    expecttext(htmlpage(whole));
    std::string lines;
    for (const std::string& l : processorlines(whole)) lines += l + "\n";
    expecttext(lines);
    // The runs as a fleet's: the first two nodes hold them by turns, the
    // third has none, the fourth no log; the first ended with a status.
    logcontents fleetlogs = whole;
    for (size_t i = 0; i < fleetlogs.runs.size(); i++) fleetlogs.runs[i].source = i % 2 ? "node2" : "node1";
    // The input is also the job's record of the tasks and the fleet's own
    // baseline; the first node stopped, the third never started.
    baseline base;
    baselinefromlogs(whole, &base);
    fleetreport f = fleetof(fleetlogs, {"node1", "node2", "node3", "node4"}, {"node4"}, &base);
    takestatuses(std::string(text) + "\nnode1 143\nnode3 never\n", &f);
    expecttext(written([&](FILE* out) { writefleet(out, f); }));
    expecttext(fleetjson(f));
    expecttext(fleetstates(f));
    expecttext(fleetpage(f));
    expectmetrics(metricstext(whole));
    expectmetrics(fleetmetrics(f));
}
