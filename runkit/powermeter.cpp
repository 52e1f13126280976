#include "powermeter.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "stateline.h"

static double wallnow() { return double(perfcounter()) / double(perffrequency()); }

static void mark(energymeter* m) {
    m->joules.assign(m->last.counters.size(), 0);
    m->markwall = m->lastwall;
    m->broken = false;
}

void startenergymeter(energymeter* m) {
    m->last = readenergy();
    m->lastwall = wallnow();
    mark(m);
}

static bool samecounters(const energysample& a, const energysample& b) {
    if (a.counters.size() != b.counters.size()) return false;
    for (size_t i = 0; i < a.counters.size(); i++)
        if (strcmp(a.counters[i].label, b.counters[i].label) != 0 || a.counters[i].meter != b.counters[i].meter) return false;
    return true;
}

void takeenergy(energymeter* m) {
    const energysample now = readenergy();
    const double wall = wallnow();
    if (!samecounters(now, m->last)) {
        m->broken = true;  // a zone came or went: the sums since the mark are not the same zones'
    } else {
        for (size_t i = 0; i < now.counters.size(); i++) {
            const energycounter& c = now.counters[i];
            uint64_t gained = 0;
            if (c.meter)
                m->joules[i] += double(c.value) / 1e6 * (wall - m->lastwall);  // the meter's own average
            else if (energyincrease(m->last.counters[i].value, c.value, c.range, &gained))
                m->joules[i] += double(gained) / 1e6;
            else
                m->broken = true;
        }
    }
    m->last = now;
    m->lastwall = wall;
}

bool energysincemark(const energymeter& m, double* joules, double* seconds) {
    if (m.broken || m.last.counters.empty()) return false;
    *joules = 0;
    for (double j : m.joules) *joules += j;
    *seconds = m.lastwall - m.markwall;
    return true;
}

powerfigures powersincemark(energymeter* m) {
    takeenergy(m);
    powerfigures p = {};
    p.why = m->last.why;
    const double seconds = m->lastwall - m->markwall;
    if (!m->broken && !m->last.counters.empty() && seconds > 0) {
        p.has = true;
        for (size_t i = 0; i < m->joules.size(); i++) {
            zonepower z = {};
            snprintf(z.label, sizeof z.label, "%s", m->last.counters[i].label);
            z.watts = m->joules[i] / seconds;
            p.watts += z.watts;
            p.zones.push_back(z);
        }
    }
    mark(m);
    return p;
}

rowenergymark startrowenergy(energymeter* m) {
    takeenergy(m);
    rowenergymark r = {};
    r.measured = energysincemark(*m, &r.joules, &r.seconds);
    return r;
}

double rowwatts(energymeter* m, const rowenergymark& start) {
    takeenergy(m);
    double joules, seconds;
    if (!start.measured || !energysincemark(*m, &joules, &seconds) || !(seconds > start.seconds) || joules < start.joules)
        return 0;
    return (joules - start.joules) / (seconds - start.seconds);
}

void keepfastest(fastestrow* f, double mflops, bool passed, double watts) {
    if (!passed || !(mflops > f->mflops)) return;
    f->mflops = mflops;
    f->watts = watts;
}

std::string poweritemtext(const powerfigures& p) {
    char text[1200];
    if (p.has) {
        std::string zones;
        for (const zonepower& z : p.zones) {
            char one[80];
            snprintf(one, sizeof one, stateline::powerzone, z.label, z.watts);
            if (!zones.empty()) zones += stateline::separator;
            zones += one;
        }
        snprintf(text, sizeof text, stateline::poweritem, p.watts, zones.c_str());
        return text;
    }
    const char* why = p.why == energyunreadable::rootonly ? stateline::energyrootonly
                      : p.why == energyunreadable::nosystem ? stateline::energynosystem
                                                            : stateline::energynocounter;
    snprintf(text, sizeof text, stateline::energynone, why);
    return text;
}
