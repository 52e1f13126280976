// The verdicts at the end of a reliability run: for each processor that
// computed a wrong word, where it sits, when it first failed, which bits
// were wrong, and what the retests and the other processors say of it.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "bothstreams.h"
#include "cpuident.h"
#include "loglines.h"
#include "processors.h"
#include "processorwatch.h"
#include "seedoption.h"
#include "tarnelbuild.h"

// "package 0, die 0, core 5, thread 0, APIC 10, microcode 0x8001250" (on
// AArch64 "package 0, cluster 3, core 12, thread 0, MPIDR 0x81030C00"), what
// the system shows of it (read once, readplaces); the hardware's id (APIC,
// or MPIDR on AArch64) read on the processor itself.
static std::string identityof(const processorwatch& w, int processor) {
    const auto at = w.placeof.find(processor);
    const processorplace p = at != w.placeof.end() ? at->second : readprocessorplace(processor);
    std::string hardwareid;
    if (pinthread(processor) && currentprocessor() == processor) hardwareid = processorhardwareid();
    unpinthread(w.processors);
    std::string text;
    auto add = [&](const char* name, int value) {
        if (value < 0) return;
        if (!text.empty()) text += ", ";
        text += name;
        text += ' ';
        text += std::to_string(value);
    };
    add("package", p.package);
    add("die", p.die);
    add("cluster", p.cluster);
    add("core", p.core);
    add("thread", p.thread);
    if (!hardwareid.empty()) {
        if (!text.empty()) text += ", ";
        text += hardwareid;
    }
    if (p.microcode[0]) {
        if (!text.empty()) text += ", ";
        text += "microcode ";
        text += p.microcode;
    }
    return text.empty() ? "place unknown" : text;
}

static int processorsused(const processorwatch& w) {
    int used = 0;
    for (const std::vector<int>& slices : w.ran)
        if (std::find_if(slices.begin(), slices.end(), [](int n) { return n > 0; }) != slices.end()) used++;
    return used;
}

// What the rotation shows of a processor's wrong words: how many another
// processor computed right after they had gone wrong (the fault follows a
// processor), how many went wrong on two or more processors and right on
// none since (the fault stays at its address), and who computed them right.
struct rotationevidence {
    int follows = 0, stays = 0;
    std::set<int> rightby;
};

static bool staysat(const wordevidence& x) { return x.wrongon.size() >= 2 && x.righton.empty(); }

static rotationevidence evidenceof(const processorwatch& w, int processor) {
    rotationevidence e;
    for (const auto& [at, x] : w.wrongat) {
        if (!x.wrongon.count(processor)) continue;
        bool elsewhere = false;
        for (const auto& [q, n] : x.righton)
            if (q != processor && n > 0) {
                elsewhere = true;
                e.rightby.insert(q);
            }
        if (elsewhere)
            e.follows++;
        else if (staysat(x))
            e.stays++;
    }
    return e;
}

enum class findingkind { processor, memory, other };
struct finding {
    findingkind kind;
    std::string text;
};

// "again in 9 of 10 retests, right in 10 of 10 on processor 6": the retests
// of a processor that computes wrong.
static std::string retestsaid(const processorrecord& r) {
    char text[200];
    int at = snprintf(text, sizeof text, "again in %d of %d retests", r.retestwrong, r.retests);
    if (r.otherretests == 0)
        snprintf(text + at, sizeof text - size_t(at), "%s", loglines::verdictnoother);
    else if (r.otherwrong == 0)
        snprintf(text + at, sizeof text - size_t(at), ", right in %d of %d on processor %d", r.otherretests, r.otherretests, r.other);
    else
        snprintf(text + at, sizeof text - size_t(at), ", wrong in %d of %d on processor %d too", r.otherwrong, r.otherretests, r.other);
    return text;
}

// What all the evidence makes of r, in order: every slice wrong on every
// processor at words that moved (the whole run); words that went wrong on
// several processors and right on none (memory); words right on other
// processors (this processor's, whatever the retests say, under load where
// they did not bring it back); and, where the rotation did not show, the
// retests alone.
static finding conclusion(const processorwatch& w, const processorrecord& r) {
    char text[300];
    const rotationevidence e = evidenceof(w, r.processor);
    const int used = processorsused(w);
    const bool inplace = e.follows == 0 && r.otherretests > 0 && r.otherwrong > 0;  // the partner's retest went wrong at the same words
    if (w.slices > 1 && r.wholereports == r.reports && e.stays == 0 && !inplace && int(w.records.size()) >= used && used > 1) {
        snprintf(text, sizeof text, "every slice was wrong in the same %d report%s, on every processor, at words no address kept: %s",
                 r.wholereports, r.wholereports == 1 ? "" : "s", loglines::verdictwholerun);
        return {findingkind::other, text};
    }
    if (e.follows == 0 && e.stays > 0) return {findingkind::memory, ""};
    if (e.follows > 0) {
        const std::string right = cpulisttext(std::vector<int>(e.rightby.begin(), e.rightby.end()));
        const char* they = e.rightby.size() == 1 ? "processor" : "processors";
        if (r.retestwrong > 0) {
            std::string said = retestsaid(r);
            if (r.otherretests == 0 || r.otherwrong > 0) said += ", and right on " + std::string(they) + " " + right + " in the rotation";
            return {findingkind::processor, said + loglines::verdictprocessor};
        }
        if (r.reports >= 2) {
            char retest[80];
            if (r.retests == 0)
                snprintf(retest, sizeof retest, "not retested");
            else
                snprintf(retest, sizeof retest, "not reproduced by the retest (0 of %d)", r.retests);
            snprintf(text, sizeof text, "wrong in %d of %d reports and right on %s %s, which computed those words; %s%s", r.reports,
                     w.reports, they, right.c_str(), retest, r.retests == 0 ? loglines::verdictprocessor : loglines::verdictunderload);
            return {findingkind::processor, text};
        }
    }
    if (r.retests == 0) return {findingkind::other, loglines::verdictnotretested};
    if (r.retestwrong == 0) {
        snprintf(text, sizeof text, "%s0 of %d)", loglines::verdictnotreproduced, r.retests);
        return {findingkind::other, text};
    }
    if (inplace) return {findingkind::memory, ""};                                 // the same words wrong in place on two
    if (r.otherretests == 0) return {findingkind::other, retestsaid(r)};          // nothing to tell them by
    return {findingkind::processor, retestsaid(r) + loglines::verdictprocessor};
}

// "3.0 minutes, 3142 MHz, 74.0 C": the state of the report it first failed in.
static std::string statetext(const processorrecord& r) {
    char text[80];
    // at is the length so far; each addition starts on the terminating zero of the text before it.
    int at = snprintf(text, sizeof text, "%.1f minutes", r.firstminutes);
    if (r.firstmhz > 0) at += snprintf(text + at, sizeof text - size_t(at), ", %.0f MHz", r.firstmhz);
    // A flag tells whether there is a reading, since 0 C could be a real one, whereas a clock of 0
    // MHz means none.
    if (r.hastemperature) snprintf(text + at, sizeof text - size_t(at), ", %.1f C", r.firstcelsius);
    return text;
}

// The processors that computed known answers wrong (varied words).
static void writeanswerverdicts(FILE* log, const processorwatch& w) {
    for (const auto& [processor, a] : w.answerfaults) {
        const char* s = a.reports == 1 ? "" : "s";
        if (processor >= 0)
            writeboth(log, order::logfirst, loglines::answersverdict, processor, a.reports, s, a.values);
        else
            writeboth(log, order::logfirst, loglines::answersnotsettled, a.reports, s, a.values, a.first, a.second);
    }
}

// "; replay: tarnel-sse D 1234/3/20000/5/100-180": the command that computes
// r's first failing words again.
static std::string replaytext(const processorwatch& w, const processorrecord& r) {
    if (!w.varied || r.replayfirst < 0) return "";
    char text[200];
    snprintf(text, sizeof text, loglines::verdictreplay, tarnel::program,
             replayvalue(w.seed, r.firstreport, r.replaypasses, r.processor, r.replayfirst, r.replaylast).c_str());
    return text;
}

// The clean run's line: how many processors computed, how many of the
// slices each computed with its worker on it throughout, and the reports
// in which a worker was found off its processor.
static void writecoverage(FILE* log, const processorwatch& w) {
    const int planned = int(std::min(w.processors.size(), size_t(w.slices)));
    int least = w.slices;  // the fewest slices any of them ran
    for (int p = 0; p < planned; p++) {
        const std::vector<int>& slices = w.ran[size_t(p)];
        least = std::min(least, int(std::count_if(slices.begin(), slices.end(), [](int n) { return n > 0; })));
    }
    char text[200];
    int at = 0;
    if (w.slices <= 1)
        at = snprintf(text, sizeof text, "1 worker, one slice: nothing to rotate");
    else if (planned <= 1)
        at = snprintf(text, sizeof text, "1 processor, which ran %s", least == w.slices ? "every slice" : "not every slice");
    else if (least == w.slices)
        at = snprintf(text, sizeof text, "%d processors, each ran every slice", planned);
    else
        at = snprintf(text, sizeof text, "%d processors, each ran at least %d of %d slices", planned, least, w.slices);
    if (w.uncertainreports > 0)
        snprintf(text + at, sizeof text - size_t(at), "; %d report%s uncertain", w.uncertainreports, w.uncertainreports == 1 ? "" : "s");
    writeboth(log, order::logfirst, loglines::noverdict, text);
}

// "51203, 60000-60003": runs of consecutive words, the first eight of them.
static std::string wordruns(const std::vector<int>& words) {
    std::string text;
    int runs = 0;
    for (size_t i = 0; i < words.size();) {
        size_t j = i;
        while (j + 1 < words.size() && words[j + 1] == words[j] + 1) j++;
        if (++runs <= 8) {
            char run[40];
            snprintf(run, sizeof run, j > i ? "%s%d-%d" : "%s%d", text.empty() ? "" : ", ", words[i], words[j]);
            text += run;
        }
        i = j + 1;
    }
    if (runs > 8) text += " and " + std::to_string(runs - 8) + " more runs";
    return text;
}

// One line for the words that went wrong whatever processor computed them,
// from the records of the processors that met them.
static void writememory(FILE* log, const processorwatch& w, const std::vector<const processorrecord*>& met) {
    std::vector<int> words;
    std::set<int> on;
    int most = 0;
    unsigned bits = 0;
    for (const auto& [at, x] : w.wrongat) {
        bool ours = false;
        for (const processorrecord* r : met) ours = ours || x.wrongon.count(r->processor);
        if (!ours || !x.righton.empty()) continue;
        words.push_back(at);
        int n = 0;
        for (const auto& [q, k] : x.wrongon) {
            on.insert(q);
            n += k;
        }
        most = std::max(most, n);
    }
    std::string runs = wordruns(words);
    if (words.empty()) runs = std::to_string(met[0]->lowword) + "-" + std::to_string(met[0]->highword);  // none watched
    const processorrecord* first = met[0];
    for (const processorrecord* r : met) {
        bits |= r->bits;
        if (r->firstreport < first->firstreport) first = r;
    }
    const std::string processors = cpulisttext(std::vector<int>(on.begin(), on.end()));
    writeboth(log, order::logfirst, loglines::memoryverdict, runs.c_str(), int(words.size()), words.size() == 1 ? "" : "s",
              processors.c_str(), most, w.reports, first->firstreport, statetext(*first).c_str(), bitsnamed(bits));
}

// A core every thread of which computes wrong, named as such.
static void writecores(FILE* log, const processorwatch& w, const std::set<int>& wrong) {
    std::map<std::pair<int, int>, std::vector<int>> cores;  // (package, core): the run's processors on it
    for (int p : w.processors) {
        const auto at = w.placeof.find(p);
        if (at != w.placeof.end() && at->second.package >= 0 && at->second.core >= 0)
            cores[{at->second.package, at->second.core}].push_back(p);
    }
    for (const auto& [where, threads] : cores) {
        if (threads.size() < 2 || !std::all_of(threads.begin(), threads.end(), [&](int p) { return wrong.count(p) > 0; })) continue;
        char all[40];
        snprintf(all, sizeof all, threads.size() == 2 ? "both its threads" : "all %zu of its threads", threads.size());
        writeboth(log, order::logfirst, loglines::coreverdict, where.second, where.first, all, cpulisttext(threads).c_str());
    }
}

static void writeverdictlines(FILE* log, processorwatch* w) {
    if (w->records.empty() && !w->answerfaults.empty()) return;  // a processor computed wrong: its answers' line says which
    if (w->records.empty()) {
        writecoverage(log, *w);
        return;
    }
    readplaces(w);
    std::vector<processorrecord> records = w->records;
    std::sort(records.begin(), records.end(),
              [](const processorrecord& a, const processorrecord& b) { return a.processor < b.processor; });
    std::vector<const processorrecord*> memory;
    std::set<int> computeswrong;
    for (const processorrecord& r : records) {
        const finding f = conclusion(*w, r);
        if (f.kind == findingkind::memory) {
            memory.push_back(&r);
            continue;
        }
        if (f.kind == findingkind::processor) computeswrong.insert(r.processor);
        char bits[100];
        int at = snprintf(bits, sizeof bits, "%s", bitsnamed(r.bits));
        if (r.uncertainreports > 0)
            snprintf(bits + at, sizeof bits - size_t(at), ", attribution uncertain in %d report%s", r.uncertainreports,
                     r.uncertainreports == 1 ? "" : "s");
        writeboth(log, order::logfirst, loglines::verdict, r.processor, identityof(*w, r.processor).c_str(), r.wrongwords,
                  r.wrongwords == 1 ? "" : "s", r.reports, w->reports, r.firstreport, statetext(r).c_str(), bits,
                  (f.text + replaytext(*w, r)).c_str());
    }
    if (!memory.empty()) writememory(log, *w, memory);
    writecores(log, *w, computeswrong);
}

void writeverdicts(FILE* log, processorwatch* w) {
    if (w->reports == 0) return;
    writeverdictlines(log, w);
    writeanswerverdicts(log, *w);
}
