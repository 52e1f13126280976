// Each state item is known by its format's fixed start and read by the
// format; one whose start is no known item's is a newer build's figure.
#include "readstate.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "figures.h"
#include "linereading.h"
#include "stateline.h"

namespace {

using namespace stateline;

// Where s holds what at or after from, outside a label's escapes.
size_t findunescaped(std::string_view s, std::string_view what, size_t from = 0) {
    for (size_t i = from; i + what.size() <= s.size(); i++) {
        if (s[i] == labelescape) {
            i++;
            continue;
        }
        if (s.substr(i, what.size()) == what) return i;
    }
    return std::string_view::npos;
}

// A label as it was before the state line escaped it.
std::string unescaped(std::string_view s) {
    std::string t;
    for (size_t i = 0; i < s.size(); i++) t += s[i] == labelescape && i + 1 < s.size() ? s[++i] : s[i];
    return t;
}

// The end of an item that ends with last (after its label), where the
// separator or the line's end follows; the line's end where none does.
size_t itemend(std::string_view f, std::string_view last) {
    for (size_t at = findunescaped(f, last); at != std::string_view::npos; at = findunescaped(f, last, at + 1)) {
        const size_t end = at + last.size();
        if (end == f.size() || f.substr(end, std::string_view(separator).size()) == separator) return end;
    }
    return f.size();
}

enum class item { clockhost, clock, within, hottest, lost, lostmany, power, energynone, steal, processortime, pressure, quota, throttled, memoryerrors, machinechecks };

// The items a reader knows, by their formats, and the figure each names
// when damaged. (The host's clock before the threads', which begin alike.)
const struct knownitem {
    knownitem(const char* f, const char* n, item k) : format(f), name(n), kind(k), shape(f) {}
    const char* format;
    const char* name;
    item kind;
    linescan::pattern shape;  // the format taken apart once
} known[] = {
    {clockhostitem, "clock", item::clockhost},
    {clockitem, "clock", item::clock},
    {withinitem, "clock within the report", item::within},
    {hottestitem, "temperature", item::hottest},
    {lostmanyitem, "lost sensors", item::lostmany},
    {lostitem, "lost sensors", item::lost},
    {poweritem, "power", item::power},
    {energynone, "energy", item::energynone},
    {stealitem, "steal", item::steal},
    {processortimeitem, "processor time", item::processortime},
    {pressureitem, "pressure", item::pressure},
    {quotaitem, "quota", item::quota},
    {throttleditem, "throttled", item::throttled},
    {memoryerrorsitem, "memory errors", item::memoryerrors},
    {machinechecksitem, "machine checks", item::machinechecks},
};

// The power item's counters: "package 0 118.0 W, package 1 94.4 W", each a
// name of the program's own and its watts; false where any is not.
bool powerzones(std::string_view zones) {
    static const std::string zone = linescan::astext(powerzone);
    while (!zones.empty()) {
        const size_t end = std::min(zones.find(separator), zones.size());
        linescan::fields f;
        double watts;
        const std::string_view one = zones.substr(0, end);
        if (!linescan::scan(one, zone, &f) || f[0].empty() || !fixeddecimal(f[1], 1, &watts)) return false;
        for (char c : f[0])
            if (!isalnum((unsigned char)c) && c != ' ') return false;
        zones.remove_prefix(end == zones.size() ? end : end + std::string_view(separator).size());
    }
    return true;
}

// A share in percent, one decimal, 0.0 to 100.0.
bool percent(std::string_view s, double* v) { return fixeddecimal(s, 1, v) && *v <= 100; }

// A temperature label's margin to its limit, where it gives one (", 3.0
// below its limit 100.0"), taken off the label into state.
std::string readmargin(std::string_view* label, rowrecord* state) {
    size_t comma = std::string_view::npos;
    for (size_t at = findunescaped(*label, ", "); at != std::string_view::npos; at = findunescaped(*label, ", ", at + 1)) comma = at;
    if (comma == std::string_view::npos) return "";
    const std::string_view margin = label->substr(comma);
    static const std::string below = linescan::astext(limitbelow), above = linescan::astext(limitabove);
    linescan::fields f;
    if (!linescan::scan(margin, below, &f) && !linescan::scan(margin, above, &f)) return "";  // part of the label
    double by, limit;
    if (!fixeddecimal(f[0], 1, &by) || !fixeddecimal(f[1], 1, &limit) || limit > 250)
        return damaged("temperature limit", margin.substr(2));
    state->hastemperaturelimit = true;
    state->temperaturelimit = limit;
    label->remove_suffix(label->size() - comma);
    return "";
}

// One known item's figures into state; empty, or why they are damaged.
std::string readitem(item kind, const linescan::fields& f, std::string_view text, const char* name, rowrecord* state) {
    long long v, w;
    double d;
    switch (kind) {
    case item::clockhost:
    case item::clock:
        if (!unsignedin(f[0], 1, 1000000, &v)) return damaged(name, f[0]);
        if (kind == item::clock && (!unsignedin(f[1], 1, maxthreads, &w) || (f[2] != "" && f[2] != "s")))
            return damaged("clock threads", text.substr(text.find(" on ") + 4));
        state->clockmhz = double(v);
        return "";
    case item::within: {
        long long low, high, samples;
        if (!unsignedin(f[0], 1, 1000000, &low) || !unsignedin(f[1], low, 1000000, &high) || !unsignedin(f[2], 2, INT_MAX, &samples))
            return damaged(name, text);
        state->withinlowest = double(low);
        state->withinhighest = double(high);
        return "";
    }
    case item::hottest: {
        std::string_view degrees = f[0];
        const bool below = startswith(degrees, "-");
        if (!fixeddecimal(degrees.substr(below ? 1 : 0), 1, &d) || d > 250) return damaged(name, degrees);
        state->hastemperature = true;
        state->temperature = below ? -d : d;
        std::string_view label = f[1];
        const std::string why = readmargin(&label, state);
        if (!why.empty()) return why;
        state->temperaturelabel = unescaped(label);
        return "";
    }
    case item::lost:
        state->lostsensors = 1;
        return "";
    case item::lostmany:
        if (!unsignedin(f[1], 1, INT_MAX - 1, &v)) return damaged(name, text);
        state->lostsensors = int(v) + 1;
        return "";
    case item::power:
        if (!fixeddecimal(f[0], 1, &d) || f[1].empty() || !powerzones(f[1])) return damaged(name, text);
        state->powerwatts = d;
        state->powerzones = std::string(f[1]);
        return "";
    case item::energynone:
        if (f[0].empty()) return damaged(name, text);
        state->energyunreadable = std::string(f[0]);
        return "";
    case item::steal: return percent(f[0], &state->stealpercent) ? "" : damaged(name, text);
    case item::processortime: return percent(f[0], &state->processortimepercent) ? "" : damaged(name, text);
    case item::pressure: return percent(f[0], &state->pressurepercent) ? "" : damaged(name, text);
    case item::throttled: return percent(f[0], &state->throttledpercent) ? "" : damaged(name, text);
    case item::quota:
        if (!fixeddecimal(f[0], 2, &d) || d > maxthreads) return damaged(name, text);
        state->quotaprocessors = d;
        return "";
    case item::memoryerrors:
        if (!unsignedin(f[0], 0, LLONG_MAX, &v) || !unsignedin(f[1], 0, LLONG_MAX, &w)) return damaged(name, text);
        state->memoryerrors = v + w;
        return "";
    case item::machinechecks:
        if (!unsignedin(f[0], 0, LLONG_MAX, &v)) return damaged(name, text);
        state->machinechecks = v;
        return "";
    }
    return "";
}

}  // namespace

stateread readstatefigures(std::string_view f, rowrecord* state) {
    stateread r;
    const std::string_view sep = separator;
    bool first = true;
    while (!f.empty()) {
        if (!first) {
            if (!startswith(f, sep)) return {"a state line cut off or damaged", {}};
            f.remove_prefix(sep.size());
        }
        // An item runs to the next separator; one with a label, to the
        // parenthesis that closes it or the words after it, where a
        // separator or the line's end follows (a label's own are escaped).
        size_t end = f.find(sep);
        if (startswith(f, prefix<hottestitem>) || startswith(f, prefix<poweritem>))
            end = itemend(f, ")");
        else if (startswith(f, prefix<lostitem>) || startswith(f, prefix<lostmanyitem>))
            end = itemend(f, lostend);
        if (end == std::string_view::npos) end = f.size();
        const std::string_view text = f.substr(0, end);
        f.remove_prefix(end);
        if (first && !startswith(text, prefix<clockitem>) && text != clocknone) return {"a state line without its clock", {}};
        first = false;
        if (text == clocknone || text == hottestnone) continue;
        const auto* k = std::find_if(std::begin(known), std::end(known), [&](const auto& k) { return startswith(text, loglines::prefixof(k.format)); });
        if (k == std::end(known)) {
            r.newer.push_back(text);
            continue;
        }
        // Items that begin alike (the clock's two) are told by their whole format.
        linescan::fields fields;
        bool scanned;
        while (!(scanned = linescan::scan(text, k->shape, &fields))) {
            const auto* next = k + 1;
            if (next == std::end(known) || loglines::prefixof(next->format) != loglines::prefixof(k->format)) break;
            k = next;
        }
        const std::string_view rest = text.substr(loglines::prefixof(k->format).size());
        if (!scanned) {
            if (k->kind == item::hottest) return {"a state line cut off or damaged", {}};
            return {damaged(k->name, k->kind == item::clock || k->kind == item::clockhost ? firstword(rest) : rest), {}};
        }
        const std::string why = readitem(k->kind, fields, rest, k->name, state);
        if (!why.empty()) return {why, {}};
    }
    if (first) return {"a state line without its clock", {}};
    return r;
}

void takestate(rowrecord* row, const rowrecord& state) {
    row->clockmhz = state.clockmhz;
    row->withinlowest = state.withinlowest;
    row->withinhighest = state.withinhighest;
    row->hastemperature = state.hastemperature;
    row->temperature = state.temperature;
    row->temperaturelabel = state.temperaturelabel;
    row->hastemperaturelimit = state.hastemperaturelimit;
    row->temperaturelimit = state.temperaturelimit;
    row->lostsensors = state.lostsensors;
    row->powerwatts = state.powerwatts;
    row->powerzones = state.powerzones;
    row->stealpercent = state.stealpercent;
    row->processortimepercent = state.processortimepercent;
    row->pressurepercent = state.pressurepercent;
    row->quotaprocessors = state.quotaprocessors;
    row->throttledpercent = state.throttledpercent;
    row->memoryerrors = state.memoryerrors;
    row->machinechecks = state.machinechecks;
    row->otherstate = state.otherstate;
}
