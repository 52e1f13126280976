// The verdicts at the end of a reliability run: for each processor that
// computed a wrong word, where it sits, when it first failed, which bits
// were wrong, and what the retests and the other processors say of it.
#include <algorithm>
#include <cstring>
#include <string>

#include "bothstreams.h"
#include "cpuident.h"
#include "loglines.h"
#include "processors.h"
#include "processorwatch.h"
#include "seedoption.h"
#include "tarnelbuild.h"

// "package 0, die 0, core 5, thread 0, APIC 10, microcode 0x8001250", what
// the system shows of it; the APIC id read on the processor itself.
static std::string identityof(const processorwatch& w, int processor) {
    const processorplace p = readprocessorplace(processor);
    int apic = -1;
    if (pinthread(processor) && currentprocessor() == processor) apic = apicidof(cpuidinstruction);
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
    add("core", p.core);
    add("thread", p.thread);
    add("APIC", apic);
    if (p.microcode[0]) {
        if (!text.empty()) text += ", ";
        text += "microcode ";
        text += p.microcode;
    }
    return text.empty() ? "place unknown" : text;
}

// The processors that computed any of r's wrong words.
static std::set<int> processorsatwords(const processorwatch& w, const processorrecord& r) {
    std::set<int> at;
    for (auto i = w.wrongat.lower_bound(r.lowword); i != w.wrongat.end() && i->first <= r.highword; ++i)
        if (i->second.count(r.processor)) at.insert(i->second.begin(), i->second.end());
    return at;
}

static int processorsused(const processorwatch& w) {
    int used = 0;
    for (const std::vector<bool>& slices : w.ran)
        if (std::find(slices.begin(), slices.end(), true) != slices.end()) used++;
    return used;
}

// What the retests and the other processors make of r.
static std::string conclusion(const processorwatch& w, const processorrecord& r) {
    char text[200];
    const std::set<int> at = processorsatwords(w, r);
    if (r.wholereports == r.reports) return loglines::verdictwholerun;
    if (at.size() > 1 || (r.otherretests > 0 && r.otherwrong > 0)) {
        const int used = processorsused(w);
        char where[60];
        if (int(at.size()) >= used && used > 1)
            snprintf(where, sizeof where, "every processor");
        else if (at.size() > 1)
            snprintf(where, sizeof where, "%zu processors", at.size());
        else
            snprintf(where, sizeof where, "processor %d too", r.other);
        snprintf(text, sizeof text, "at words %d-%d on %s%s", r.lowword, r.highword, where, loglines::verdictmemory);
        return text;
    }
    if (r.retests == 0) return loglines::verdictnotretested;
    if (r.retestwrong == 0) {
        snprintf(text, sizeof text, "%s0 of %d)", loglines::verdictnotreproduced, r.retests);
        return text;
    }
    if (r.otherretests == 0) {
        snprintf(text, sizeof text, "again in %d of %d retests%s", r.retestwrong, r.retests, loglines::verdictnoother);
        return text;
    }
    snprintf(text, sizeof text, "again in %d of %d retests, right in %d of %d on processor %d%s", r.retestwrong, r.retests,
             r.otherretests - r.otherwrong, r.otherretests, r.other, loglines::verdictprocessor);
    return text;
}

// "3.0 minutes, 3142 MHz, 74.0 C": the state of the report it first failed in.
static std::string statetext(const processorrecord& r) {
    char text[80];
    int at = snprintf(text, sizeof text, "%.1f minutes", r.firstminutes);
    if (r.firstmhz > 0) at += snprintf(text + at, sizeof text - size_t(at), ", %.0f MHz", r.firstmhz);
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

static void writeverdictlines(FILE* log, const processorwatch& w) {
    if (w.records.empty() && !w.answerfaults.empty()) return;  // a processor computed wrong: its answers' line says which
    if (w.records.empty()) {
        const int used = processorsused(w);
        int least = w.slices;  // the fewest slices any processor used ran
        for (const std::vector<bool>& slices : w.ran) {
            const int ran = int(std::count(slices.begin(), slices.end(), true));
            if (ran > 0 && ran < least) least = ran;
        }
        char text[120];
        if (used <= 1)
            snprintf(text, sizeof text, "1 processor, which ran every slice");
        else if (least == w.slices)
            snprintf(text, sizeof text, "%d processors, each ran every slice", used);
        else
            snprintf(text, sizeof text, "%d processors, each ran at least %d of %d slices", used, least, w.slices);
        writeboth(log, order::logfirst, loglines::noverdict, text);
        return;
    }
    std::vector<processorrecord> records = w.records;
    std::sort(records.begin(), records.end(),
              [](const processorrecord& a, const processorrecord& b) { return a.processor < b.processor; });
    for (const processorrecord& r : records) {
        char bits[100];
        int at = snprintf(bits, sizeof bits, "%s", bitsnamed(r.bits));
        if (r.uncertainreports > 0)
            snprintf(bits + at, sizeof bits - size_t(at), ", attribution uncertain in %d report%s", r.uncertainreports,
                     r.uncertainreports == 1 ? "" : "s");
        writeboth(log, order::logfirst, loglines::verdict, r.processor, identityof(w, r.processor).c_str(), r.wrongwords,
                  r.wrongwords == 1 ? "" : "s", r.reports, w.reports, r.firstreport, statetext(r).c_str(), bits,
                  (conclusion(w, r) + replaytext(w, r)).c_str());
    }
}

void writeverdicts(FILE* log, const processorwatch& w) {
    if (w.reports == 0) return;
    writeverdictlines(log, w);
    writeanswerverdicts(log, w);
}
