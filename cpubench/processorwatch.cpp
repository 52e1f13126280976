#include "processorwatch.h"

#include <algorithm>

#include "bothstreams.h"
#include "check.h"
#include "cpubuilds.h"
#include "loglines.h"
#include "processors.h"
#include "tarnelbuild.h"

// Words whose processors are kept for telling memory from a processor.
constexpr size_t mostwatchedwords = 100000;
// Wrong words of one slice kept with their addresses.
constexpr size_t mostwordsperslice = 64;
// Lines about workers off their processor in one report.
constexpr int mostmovedlines = 8;

void startwatch(processorwatch* w, const std::vector<int>& processors, int nthreads) {
    w->processors = processors;
    w->slices = nthreads > 0 ? nthreads : 1;
    w->reports = 0;
    w->ran.assign(processors.size(), std::vector<int>(size_t(w->slices), 0));
    w->uncertainreports = 0;
    w->records.clear();
    w->wrongat.clear();
    w->reportwrong.clear();
    w->placeof.clear();
    w->answeron.clear();
    w->answerplaces.clear();
    w->answerfaults.clear();
}

void noteanswerfault(processorwatch* w, int processor, int values, int report, int first, int second) {
    answerfault& a = w->answerfaults[processor];
    if (a.first < 0) {
        a.first = first;
        a.second = second;
    }
    if (a.lastreport != report) a.reports++;
    a.lastreport = report;
    a.values += values;
}

std::string unscreenedline(const processorwatch& w, bool capped) {
    const size_t used = std::min(w.processors.size(), size_t(w.slices));
    if (used >= w.processors.size()) return "";
    const std::string left = cpulisttext(std::vector<int>(w.processors.begin() + long(used), w.processors.end()));
    const char* wide = nullptr;  // a build of this word that runs a worker on each
    for (const cpubuild& b : cpubuilds)
        if (b.wide && b.wordbytes == tarnel::wordbytes && !wide) wide = b.program;
    char why[200], line[400];
    if (capped && wide && !tarnel::wide)
        snprintf(why, sizeof why, "this build runs at most %d workers; %s runs up to %d, one on each", tarnel::maxthreads, wide,
                 tarnel::widemaxthreads);
    else if (capped)
        snprintf(why, sizeof why, "this build runs at most %d workers", tarnel::maxthreads);
    else
        snprintf(why, sizeof why, "%d worker%s on %zu processors", w.slices, w.slices == 1 ? "" : "s", w.processors.size());
    snprintf(line, sizeof line, loglines::unscreened, left.c_str(), why);
    return line;
}

void readplaces(processorwatch* w) {
    if (!w->placeof.empty()) return;
    for (int p : w->processors) w->placeof[p] = readprocessorplace(p);
}

// Where among the processors slice s runs in report k.
static int sliceposition(const processorwatch& w, int report, int slice) {
    if (w.processors.empty()) return -1;
    const int turn = report > 0 ? (report - 1) % w.slices : 0;
    return int(((slice + turn) % w.slices) % int(w.processors.size()));
}

int sliceprocessor(const processorwatch& w, int report, int slice) {
    const int at = sliceposition(w, report, slice);
    return at < 0 ? -1 : w.processors[size_t(at)];
}

void placereport(processorwatch* w, int report, rowrun* row) {
    if (w->processors.empty()) {
        row->places = nullptr;  // nothing to bind to: the system could not say
        return;
    }
    for (int s = 0; s < w->slices; s++) {
        w->places.wanted[s] = sliceprocessor(*w, report, s);
        w->places.atstart[s] = w->places.atend[s] = -1;
        w->places.bound[s] = false;
    }
    w->places.allowed = &w->processors;
    row->places = &w->places;
}

// The slice a word belongs to: the last also holds the words left over.
static int sliceof(const rowrun& row, int slices, int word) {
    if (row.slice <= 0) return slices - 1;
    const int s = word / row.slice;
    return s < slices ? s : slices - 1;
}

std::vector<slicefault> findwrongwords(processorwatch* w, const rowrun& row) {
    std::vector<slicefault> faults;
    w->reportwrong.clear();
    for (int i = 0; i < row.words; i++) {
        const tarnel::word answer = answerof(row.from, i);
        if (bitsof(row.data[i]) == bitsof(answer) || !checkedword(row.from, i)) continue;
        const int s = sliceof(row, w->slices, i);
        const int at = row.from.first + i;  // the word's index in its report
        if (faults.empty() || faults.back().slice != s) {
            const int p = row.places ? row.places->wanted[s] : -1;
            faults.push_back({s, p, 0, at, at, 0});
        }
        slicefault& f = faults.back();
        f.count++;
        f.highword = at;
        f.bits |= differingparts(row.data[i], answer);
        if (f.count <= int(mostwordsperslice)) w->reportwrong.push_back(at);
    }
    return faults;
}

static processorrecord* recordof(processorwatch* w, int processor) {
    for (processorrecord& r : w->records)
        if (r.processor == processor) return &r;
    processorrecord r;
    r.processor = processor;
    w->records.push_back(r);
    return &w->records.back();
}

const char* bitsnamed(unsigned parts) {
    static const char* const names[8] = {"no bits",      "fraction bits",          "exponent bits",
                                         "exponent and fraction bits",
                                         "sign bit",     "sign and fraction bits", "sign and exponent bits",
                                         "sign, exponent and fraction bits"};
    return names[parts & 7];
}

// What one worker's placement was, where it was not what it should be.
static void movedtext(const slotplaces& p, int slot, char* text, size_t size) {
    if (!p.bound[slot])
        snprintf(text, size, "worker %d could not be bound to processor %d", slot + 1, p.wanted[slot]);
    else
        snprintf(text, size, "worker %d bound to processor %d was on processor %d at its start and %d at its end",
                 slot + 1, p.wanted[slot], p.atstart[slot], p.atend[slot]);
}

// Whether slice s of the row just run was computed where it was bound, from
// its start to its end.
static bool certain(const rowrun& row, int s) { return row.places && !slotmoved(*row.places, s); }

// The report's evidence on each watched word: who computed it wrong, and
// who computed right a word that had gone wrong before; and which slices
// each processor computed, its worker on it throughout.
static void recordevidence(processorwatch* w, const rowrun& row, int report) {
    if (!row.places) return;
    for (int s = 0; s < w->slices; s++)
        if (certain(row, s)) w->ran[size_t(sliceposition(*w, report, s))][size_t(s)]++;
    const std::set<int> now(w->reportwrong.begin(), w->reportwrong.end());
    for (int at : w->reportwrong) {
        const int s = sliceof(row, w->slices, at - row.from.first);
        if (!certain(row, s)) continue;
        auto e = w->wrongat.find(at);
        if (e == w->wrongat.end()) {
            if (w->wrongat.size() >= mostwatchedwords) continue;
            e = w->wrongat.emplace(at, wordevidence{s, report, {}, {}}).first;
        }
        e->second.wrongon[row.places->wanted[s]]++;
    }
    for (auto& [at, e] : w->wrongat) {
        const int i = at - row.from.first;  // in the row
        if (e.firstreport >= report || now.count(at) || i < 0 || i >= row.words || !checkedword(row.from, i) ||
            !certain(row, e.slice))
            continue;
        e.righton[row.places->wanted[e.slice]]++;
    }
}

void recordreport(processorwatch* w, FILE* log, const rowrun& row, const std::vector<slicefault>& faults, int report,
                  double minutes, const machinereading& state) {
    w->reports = report;
    if (faults.empty()) w->reportwrong.clear();  // a report that passed was not searched
    recordevidence(w, row, report);
    int moved = 0;
    if (row.places) {
        for (int s = 0; s < w->slices; s++) {
            if (!slotmoved(*row.places, s)) continue;
            if (moved++ >= mostmovedlines) continue;
            char text[160];
            movedtext(*row.places, s, text, sizeof text);
            writeboth(log, order::logfirst, loglines::reportuncertain, report, text);
        }
        if (moved > mostmovedlines) {
            char text[80];
            snprintf(text, sizeof text, "%d more workers off their processors", moved - mostmovedlines);
            writeboth(log, order::logfirst, loglines::reportuncertain, report, text);
        }
    }
    if (moved) w->uncertainreports++;
    const bool whole = w->slices > 1 && int(faults.size()) == w->slices;
    for (const slicefault& f : faults) {
        processorrecord* r = recordof(w, f.processor);
        if (r->lastreport != report) {
            r->reports++;
            if (moved) r->uncertainreports++;
            if (whole) r->wholereports++;
            if (!r->firstreport) {
                r->firstreport = report;
                r->firstminutes = minutes;
                r->firstmhz = state.clockmhz;
                r->hastemperature = state.hastemperature;
                r->firstcelsius = state.temperature.celsius;
            }
            r->lastreport = report;
        }
        if (r->replayfirst < 0) {
            r->replayfirst = f.lowword;
            r->replaylast = f.highword;
            r->replaypasses = row.passes;
        }
        r->wrongwords += f.count;
        r->bits |= f.bits;
        if (f.lowword < r->lowword) r->lowword = f.lowword;
        if (f.highword > r->highword) r->highword = f.highword;
        writeboth(log, order::logfirst, loglines::reportwrong, report, f.count, f.count == 1 ? "" : "s", f.processor,
                  f.slice + 1, f.lowword, f.highword, bitsnamed(f.bits));
    }
}
