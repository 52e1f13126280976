#include "machinestate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bothstreams.h"
#include "loglines.h"
#include "platform.h"
#include "stateline.h"

// The counters now; the throttled time where the run has a quota.
static sharecounters readcounters(const machinetrack& t) {
    sharecounters c = {};
    c.wall = double(perfcounter()) / double(perffrequency());
    c.hascpu = readprocesscputime(&c.cpuseconds);
    c.haspressure = readcpupressure(&c.pressure);
    c.hasthrottled = t.hasquota && readthrottled(t.quota, &c.throttled);
    return c;
}

void startmachinetrack(machinetrack* t) {
    *t = machinetrack{};
    t->started = perfcounter();
    t->haslast = readprocessortimes(&t->last);
    t->hasquota = readcpuquota(&t->quota);
    t->lastshare = readcounters(*t);
    readmachinechecks(&t->lastchecks);
    startenergymeter(&t->energy);
}

void withinreport(int count, double lowest, double highest, machinereading* r) {
    r->withincount = count;
    r->withinlowest = std::round(lowest);
    r->withinhighest = std::round(highest);
}

void newmachinechecks(const machinechecks& before, const machinechecks& after, machinereading* r) {
    auto increase = [](uint64_t was, uint64_t now) { return now >= was ? now - was : now; };
    if (before.hasmemory && after.hasmemory) {
        r->newcorrected = increase(before.corrected, after.corrected);
        r->newuncorrected = increase(before.uncorrected, after.uncorrected);
    }
    if (before.hasexceptions && after.hasexceptions) r->newexceptions = increase(before.exceptions, after.exceptions);
}

void shareitems(const sharecounters& before, const sharecounters& after, int workers, const cpuquota* quota,
                machinereading* r) {
    const double wall = after.wall - before.wall;
    auto percent = [&](double part, double whole) { return std::min(100.0, std::max(0.0, 100.0 * part / whole)); };
    if (wall <= 0) return;
    if (workers > 0 && before.hascpu && after.hascpu && after.cpuseconds >= before.cpuseconds) {
        r->hasshare = true;
        r->sharepercent = percent(after.cpuseconds - before.cpuseconds, wall * workers);
    }
    if (before.haspressure && after.haspressure && after.pressure >= before.pressure) {
        r->haspressure = true;
        r->pressurepercent = percent(double(after.pressure - before.pressure) / 1e6, wall);
    }
    if (quota) {
        r->hasquota = true;
        r->quotaprocessors = quota->processors;
        if (before.hasthrottled && after.hasthrottled && after.throttled >= before.throttled) {
            r->hasthrottled = true;
            r->throttledpercent = percent(double(after.throttled - before.throttled) / 1e6, wall);
        }
    }
}

void takesensors(machinetrack* t, const std::vector<temperaturereading>& now, machinereading* r) {
    for (const temperaturereading& s : now)
        if (!r->hastemperature || s.celsius > r->temperature.celsius) {
            r->hastemperature = true;
            r->temperature = s;
        }
    auto labelled = [](const std::vector<temperaturereading>& list, const char* label) {
        return std::find_if(list.begin(), list.end(), [&](const temperaturereading& s) { return strcmp(s.label, label) == 0; });
    };
    double lostcelsius = 0;
    for (temperaturereading& s : t->seen) {
        const auto read = labelled(now, s.label);
        if (read != now.end()) {
            s = *read;
        } else if (r->lostsensors++ == 0 || s.celsius > lostcelsius) {
            lostcelsius = s.celsius;
            snprintf(r->lostlabel, sizeof r->lostlabel, "%s", s.label);
        }
    }
    for (const temperaturereading& s : now)
        if (labelled(t->seen, s.label) == t->seen.end()) t->seen.push_back(s);
}

void margintext(double celsius, double limit, char* text, size_t size) {
    const double margin = limit - celsius;
    snprintf(text, size, margin >= 0 ? stateline::limitbelow : stateline::limitabove, std::fabs(margin), limit);
}

void escapedlabel(const char* label, char* text, size_t size) {
    if (size == 0) return;
    size_t at = 0;
    for (const char* c = label; *c && at + 1 < size; c++) {
        if (strchr(stateline::labelescaped, *c)) {
            if (at + 2 >= size) break;  // never half an escape
            text[at++] = stateline::labelescape;
        }
        text[at++] = *c;
    }
    text[at] = 0;
}

void temperaturetext(const temperaturereading& r, char* text, size_t size, bool escaped) {
    if (escaped)
        escapedlabel(r.label, text, size);
    else
        snprintf(text, size, "%s", r.label);
    const size_t at = strlen(text);
    if (r.haslimit && at + 1 < size) margintext(r.celsius, r.limit, text + at, size - at);
}

bool stealshare(const processortimes& before, const processortimes& after, double* percent) {
    if (after.total <= before.total || after.steal < before.steal || after.steal - before.steal > after.total - before.total)
        return false;
    *percent = 100.0 * double(after.steal - before.steal) / double(after.total - before.total);
    return true;
}

machinereading readmachine(machinetrack* t, double clockmhz, int clockthreads, int workers) {
    machinereading r = {};
    // Whole MHz, as the line writes it, so that the summary's reports are
    // those whose lines show its figures.
    r.clockmhz = clockmhz > 0 ? std::round(clockmhz) : 0;
    r.clockthreads = clockthreads;
    takesensors(t, readtemperatures(), &r);
    processortimes now;
    if (readprocessortimes(&now)) {
        if (t->haslast) r.hassteal = stealshare(t->last, now, &r.stealpercent);
        t->last = now;
        t->haslast = true;
    }
    const sharecounters counters = readcounters(*t);
    shareitems(t->lastshare, counters, workers, t->hasquota ? &t->quota : nullptr, &r);
    t->lastshare = counters;
    r.power = powersincemark(&t->energy);
    machinechecks checks;
    readmachinechecks(&checks);
    newmachinechecks(t->lastchecks, checks, &r);
    t->lastchecks = checks;
    return r;
}

void machinefigures(machinetrack* t, const machinereading& r, char* text, size_t size) {
    int at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at >= 0 && size_t(at) < size) at += snprintf(text + at, size - at, format, values...);
    };
    // Every item after the clock, behind the separator.
    auto item = [&](const char* format, auto... values) {
        add("%s", stateline::separator);
        add(format, values...);
    };
    if (r.clockmhz > 0 && r.clockonhost)
        add(stateline::clockhostitem, r.clockmhz);
    else if (r.clockmhz > 0)
        add(stateline::clockitem, r.clockmhz, r.clockthreads, r.clockthreads == 1 ? "" : "s");
    else
        add("%s", stateline::clocknone);
    if (r.withincount >= 2) item(stateline::withinitem, r.withinlowest, r.withinhighest, r.withincount);
    if (r.hastemperature) {
        char sensor[400];
        temperaturetext(r.temperature, sensor, sizeof sensor, true);
        item(stateline::hottestitem, r.temperature.celsius, sensor);
    } else if (!t->saidnotemperature) {
        item("%s", stateline::hottestnone);
        t->saidnotemperature = true;
    }
    char lost[2 * sizeof r.lostlabel];
    escapedlabel(r.lostlabel, lost, sizeof lost);
    if (r.lostsensors == 1) item(stateline::lostitem, lost);
    if (r.lostsensors > 1) item(stateline::lostmanyitem, lost, r.lostsensors - 1);
    // The power where measured; once a run, why the counters cannot be read.
    if (r.power.has) {
        item("%s", poweritemtext(r.power).c_str());
    } else if (r.power.why != energyunreadable::none && !t->saidnoenergy) {
        item("%s", poweritemtext(r.power).c_str());
        t->saidnoenergy = true;
    }
    if (r.hassteal) item(stateline::stealitem, r.stealpercent);
    if (r.hasshare) item(stateline::processortimeitem, r.sharepercent);
    if (r.haspressure) item(stateline::pressureitem, r.pressurepercent);
    if (r.hasquota) item(stateline::quotaitem, r.quotaprocessors);
    if (r.hasthrottled) item(stateline::throttleditem, r.throttledpercent);
    if (r.newcorrected || r.newuncorrected)
        item(stateline::memoryerrorsitem, (unsigned long long)r.newcorrected, (unsigned long long)r.newuncorrected);
    if (r.newexceptions) item(stateline::machinechecksitem, (unsigned long long)r.newexceptions);
}

// Whether this report is below the run's first ones in clock and, where
// known, in MFLOPS (see throttleshare).
static bool belowbaseline(const machinetrack& t, double clock, double mflops) {
    const double base = std::max(t.baseclock[0], t.baseclock[1]);
    const double spread = std::max(std::fabs(t.baseclock[0] - t.baseclock[1]) / base, t.basewithin);
    if (!(clock < base * (1 - std::max(throttleshare, spread)))) return false;
    const double basemflops = std::max(t.basemflops[0], t.basemflops[1]);
    if (mflops <= 0 || t.basemflops[0] <= 0 || t.basemflops[1] <= 0) return true;
    return mflops < basemflops * (1 - 0.5 * (1 - clock / base));
}

static void trackthrottling(machinetrack* t, double clock, double within, double mflops, int report, double minutes) {
    if (t->baselined < baselinereports) {
        t->basewithin = std::max(t->basewithin, within);
        t->baseclock[t->baselined] = clock;
        t->basemflops[t->baselined] = mflops;
        t->baselined++;
        return;
    }
    if (t->throttled) return;
    if (!belowbaseline(*t, clock, mflops)) {
        t->pending = false;
        return;
    }
    if (!t->pending) {
        t->pending = true;
        t->throttlereport = report;
        t->throttleminutes = minutes;
        t->throttleclock = clock;
        t->throttlemflops = mflops;
        return;
    }
    t->throttled = true;
}

void recordmachine(machinetrack* t, const machinereading& r, int report, double minutes, double mflops) {
    if (r.clockmhz > 0) {
        if (t->readings == 0) {
            t->firstclock = t->lowestclock = t->highestclock = r.clockmhz;
            t->firstreport = t->lowestreport = t->highestreport = report;
        } else {
            if (r.clockmhz < t->lowestclock) {
                t->lowestclock = r.clockmhz;
                t->lowestreport = report;
            }
            if (r.clockmhz > t->highestclock) {
                t->highestclock = r.clockmhz;
                t->highestreport = report;
            }
        }
        const double within = r.withincount >= 2 && r.withinhighest > 0 ? (r.withinhighest - r.withinlowest) / r.withinhighest : 0;
        trackthrottling(t, r.clockmhz, within, mflops, report, minutes);
        t->readings++;
    }
    if (r.hastemperature && (!t->anytemperature || r.temperature.celsius > t->hottest)) {
        t->anytemperature = true;
        t->hottest = r.temperature.celsius;
        temperaturetext(r.temperature, t->hottestlabel, sizeof t->hottestlabel);
        t->hottestreport = report;
    }
    if (r.lostsensors > 0 && t->firstlost == 0) {
        t->firstlost = r.lostsensors;
        t->firstlostreport = report;
        snprintf(t->firstlostlabel, sizeof t->firstlostlabel, "%s", r.lostlabel);
    }
    if (r.hassteal && (!t->anysteal || r.stealpercent > t->higheststeal)) {
        t->anysteal = true;
        t->higheststeal = r.stealpercent;
        t->stealreport = report;
    }
    if (r.hasshare) {
        t->sharereadings++;
        if (r.sharepercent < 100 * lowshare) {
            if (t->lowshares++ == 0) t->firstlowreport = report;
            if (r.hasquota) t->lowquota = true;
        }
        if (t->sharereadings == 1 || r.sharepercent < t->lowestshare) {
            t->lowestshare = r.sharepercent;
            t->lowestsharereport = report;
        }
    }
    if (r.power.has) t->powers.push_back({report, r.power.watts, mflops});
    if ((r.newcorrected || r.newuncorrected || r.newexceptions) &&
        t->corrected + t->uncorrected + t->exceptions == 0)
        t->firstcheckreport = report;
    t->corrected += r.newcorrected;
    t->uncorrected += r.newuncorrected;
    t->exceptions += r.newexceptions;
    if (r.haspressure && (!t->anypressure || r.pressurepercent > t->highestpressure)) {
        t->anypressure = true;
        t->highestpressure = r.pressurepercent;
    }
}

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string powersummaryline(const std::vector<reportpower>& powers, const char* format, bool perwatt) {
    if (powers.empty()) return "";
    std::vector<double> watts, ratios;
    size_t lowest = 0, highest = 0;
    for (size_t i = 0; i < powers.size(); i++) {
        const reportpower& p = powers[i];
        watts.push_back(p.watts);
        if (p.watts < powers[lowest].watts) lowest = i;
        if (p.watts > powers[highest].watts) highest = i;
        if (p.watts > 0 && p.mflops > 0) ratios.push_back(p.mflops / p.watts);
    }
    char text[400];
    int at = snprintf(text, sizeof text, format, median(watts), int(watts.size()), powers[lowest].watts, powers[lowest].report,
                      powers[highest].watts, powers[highest].report);
    if (perwatt && !ratios.empty() && at > 0 && size_t(at) < sizeof text)
        at += snprintf(text + at, sizeof text - at, loglines::summarypowerratio, median(ratios));
    return std::string(text) + "\n";
}

void machinesummary(const machinetrack& t, char* text, size_t size) {
    int at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at >= 0 && size_t(at) < size) at += snprintf(text + at, size - at, format, values...);
    };
    text[0] = 0;
    if (t.readings == 0 && !t.anytemperature && !t.anysteal && t.powers.empty() && t.corrected + t.uncorrected + t.exceptions == 0)
        return;
    if (t.readings > 0)
        add(loglines::summaryclock,
            t.firstclock, t.firstreport, t.lowestclock, t.lowestreport, t.highestclock, t.highestreport);
    else
        add("%s", loglines::summarynoclock);
    if (t.anytemperature)
        add(loglines::summaryhottest, t.hottest, t.hottestlabel, t.hottestreport);
    else
        add("%s", loglines::summarynotemperature);
    if (t.anysteal) add(", highest steal %.1f%% at report %d", t.higheststeal, t.stealreport);
    add("%s", "\n");
    if (t.firstlost == 1) add(loglines::summarylost, t.firstlostlabel, t.firstlostreport);
    if (t.firstlost > 1) add(loglines::summarylostmany, t.firstlostlabel, t.firstlost - 1, t.firstlostreport);
    if (t.lowshares > 0) {
        add(loglines::summarylowshare, 100 * lowshare, t.lowshares, t.sharereadings, t.firstlowreport, t.lowestshare,
            t.lowestsharereport);
        if (t.lowquota) add(loglines::summarylowquota, t.quota.processors);
        if (t.anypressure) add(loglines::summarylowpressure, t.highestpressure);
        add("%s", "\n");
    }
    if (t.corrected + t.uncorrected + t.exceptions > 0)
        add(loglines::summarymachinechecks, (unsigned long long)t.corrected, (unsigned long long)t.uncorrected,
            (unsigned long long)t.exceptions, t.firstcheckreport);
    add("%s", powersummaryline(t.powers, loglines::summarypower, t.workonprocessors).c_str());
    if (t.throttled) {
        const double base = std::max(t.baseclock[0], t.baseclock[1]);
        const double basemflops = std::max(t.basemflops[0], t.basemflops[1]);
        add(loglines::summarythrottled, t.throttlereport, t.throttleminutes, t.throttleclock,
            100 * (1 - t.throttleclock / base), base);
        if (t.throttlemflops > 0 && basemflops > 0)
            add(loglines::summarythrottledmflops, 100 * (1 - t.throttlemflops / basemflops));
        add("%s", "\n");
    }
}

double reportstateline(machinetrack* t, const machinereading& r, int report, double mflops, char* text, size_t size) {
    const double minutes = double(perfcounter() - t->started) / double(perffrequency()) / 60;
    char figures[1400];
    machinefigures(t, r, figures, sizeof figures);
    recordmachine(t, r, report, minutes, mflops);
    char head[80];
    snprintf(head, sizeof head, stateline::afterreport, report, minutes);
    snprintf(text, size, "%s%s\n", head, figures);
    return minutes;
}

double writereportstate(FILE* log, machinetrack* t, const machinereading& r, int report, double mflops) {
    char line[1500];
    const double minutes = reportstateline(t, r, report, mflops, line, sizeof line);
    writeboth(log, order::consolefirst, "%s", line);
    return minutes;
}

void tablestateline(machinetrack* t, const machinereading& r, char* text, size_t size) {
    char figures[1400];
    machinefigures(t, r, figures, sizeof figures);
    snprintf(text, size, "%s%s\n", stateline::aftertable, figures);
}

void writetablestate(FILE* log, machinetrack* t, const machinereading& r) {
    char line[1500];
    tablestateline(t, r, line, sizeof line);
    writeboth(log, order::consolefirst, "%s", line);
}

void writerowperwatt(FILE* log, const fastestrow& f) {
    if (f.watts > 0 && f.mflops > 0) writeboth(log, order::consolefirst, loglines::rowperwatt, f.mflops / f.watts, f.mflops, f.watts);
}

void writemachinesummary(FILE* log, const machinetrack& t) {
    char text[1600];
    machinesummary(t, text, sizeof text);
    if (text[0]) writeboth(log, order::consolefirst, "%s", text);
}
