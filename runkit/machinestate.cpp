#include "machinestate.h"

#include <cmath>
#include <cstring>

#include "bothstreams.h"
#include "loglines.h"
#include "platform.h"
#include "stateline.h"

void startmachinetrack(machinetrack* t) {
    memset(t, 0, sizeof *t);
    t->started = perfcounter();
    t->haslast = readprocessortimes(&t->last);
}

bool stealshare(const processortimes& before, const processortimes& after, double* percent) {
    if (after.total <= before.total || after.steal < before.steal || after.steal - before.steal > after.total - before.total)
        return false;
    *percent = 100.0 * double(after.steal - before.steal) / double(after.total - before.total);
    return true;
}

machinereading readmachine(machinetrack* t, double clockmhz, int clockthreads) {
    machinereading r = {};
    // Whole MHz, as the line writes it, so that the summary's reports are
    // those whose lines show its figures.
    r.clockmhz = clockmhz > 0 ? std::round(clockmhz) : 0;
    r.clockthreads = clockthreads;
    r.hastemperature = readhottesttemperature(&r.temperature);
    processortimes now;
    if (readprocessortimes(&now)) {
        if (t->haslast) r.hassteal = stealshare(t->last, now, &r.stealpercent);
        t->last = now;
        t->haslast = true;
    }
    return r;
}

void machinefigures(machinetrack* t, const machinereading& r, char* text, size_t size) {
    int at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at >= 0 && size_t(at) < size) at += snprintf(text + at, size - at, format, values...);
    };
    if (r.clockmhz > 0)
        add(stateline::clockitem, r.clockmhz, r.clockthreads, r.clockthreads == 1 ? "" : "s");
    else
        add("%s", stateline::clocknone);
    if (r.hastemperature) {
        add("%s", stateline::separator);
        add(stateline::hottestitem, r.temperature.celsius, r.temperature.label);
    } else if (!t->saidnotemperature) {
        add("%s%s", stateline::separator, stateline::hottestnone);
        t->saidnotemperature = true;
    }
    if (r.hassteal) {
        add("%s", stateline::separator);
        add(stateline::stealitem, r.stealpercent);
    }
}

void recordmachine(machinetrack* t, const machinereading& r, int report, double minutes) {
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
            if (!t->throttled && r.clockmhz < t->firstclock * (1 - throttleshare)) {
                t->throttled = true;
                t->throttlereport = report;
                t->throttleminutes = minutes;
                t->throttleclock = r.clockmhz;
            }
        }
        t->readings++;
    }
    if (r.hastemperature && (!t->anytemperature || r.temperature.celsius > t->hottest)) {
        t->anytemperature = true;
        t->hottest = r.temperature.celsius;
        snprintf(t->hottestlabel, sizeof t->hottestlabel, "%s", r.temperature.label);
        t->hottestreport = report;
    }
    if (r.hassteal && (!t->anysteal || r.stealpercent > t->higheststeal)) {
        t->anysteal = true;
        t->higheststeal = r.stealpercent;
        t->stealreport = report;
    }
}

void machinesummary(const machinetrack& t, char* text, size_t size) {
    int at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at >= 0 && size_t(at) < size) at += snprintf(text + at, size - at, format, values...);
    };
    text[0] = 0;
    if (t.readings == 0 && !t.anytemperature && !t.anysteal) return;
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
    add("\n");
    if (t.throttled)
        add(loglines::summarythrottled,
            t.throttlereport, t.throttleminutes, t.throttleclock, 100 * (1 - t.throttleclock / t.firstclock),
            t.firstclock);
}

double writereportstate(FILE* log, machinetrack* t, const machinereading& r, int report) {
    const double minutes = double(perfcounter() - t->started) / double(perffrequency()) / 60;
    char figures[400];
    machinefigures(t, r, figures, sizeof figures);
    recordmachine(t, r, report, minutes);
    char head[80];
    snprintf(head, sizeof head, stateline::afterreport, report, minutes);
    writeboth(log, order::consolefirst, "%s%s\n", head, figures);
    return minutes;
}

void writetablestate(FILE* log, machinetrack* t, const machinereading& r) {
    char figures[400];
    machinefigures(t, r, figures, sizeof figures);
    writeboth(log, order::consolefirst, "%s%s\n", stateline::aftertable, figures);
}

void writemachinesummary(FILE* log, const machinetrack& t) {
    char text[800];
    machinesummary(t, text, sizeof text);
    if (text[0]) writeboth(log, order::consolefirst, "%s", text);
}
