#include "readgpu.h"

#include <climits>
#include <cstring>

#include "figures.h"
#include "linereading.h"
#include "readrows.h"

namespace {

// A report, and a row of the run for it: its test, words, operations and passes.
bool readgpureport(std::string_view s, int line, gpureading* g, runrecord* run, std::string* problem) {
    reliabilityreport r;
    std::string why = readreport(s, line, &r);
    if (why.empty() && g->passes > 0) why = mflopsmismatch(g->ops, g->words, g->passes, r.seconds, loglines::reportsecondsdecimals, (long long)r.mflops);
    if (!why.empty()) {
        *problem = why;
        return true;
    }
    run->reports.push_back(r);
    rowrecord row;
    row.line = line;
    row.test = g->test;
    row.words = g->words;
    row.ops = g->ops;
    row.passes = g->passes;
    row.seconds = r.seconds;
    row.mflops = r.mflops;
    row.passed = r.errors == 0 && !run->referencewrong;
    if (row.passed) row.first = g->first;
    row.report = r.number;
    g->seconds += r.seconds;
    row.minutes = g->seconds / 60;
    row.wrongwords = r.errors;
    run->rows.push_back(std::move(row));
    return true;
}

bool readreliability(std::string_view s, int line, bool inreports, gpureading* g, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long v, w, o, p;
    if (s.find(loglines::betweenfields(loglines::gpureliabilitytest, 0)) != std::string_view::npos &&
        linescan::scan(s, loglines::gpureliabilitytest, &f)) {
        run->reliability = true;
        g->test = trimmed(f[0]);
        if (unsignedin(f[1], 0, 1000000, &v))
            run->reliabilityminutes = int(v);
        else
            *problem = damaged("minutes", f[1]);
        return true;
    }
    // "  Tests - W B Byte Words, O Operations Per Word, P Repeat Passes"
    if (startswith(s, prefix<loglines::gputests>)) {
        if (!linescan::scan(s, loglines::gputests, &f))
            *problem = "a reliability test's line cut off or damaged";
        else if (!unsignedin(f[0], 1, INT_MAX, &w))
            *problem = damaged("words", f[0]);
        else if (!unsignedin(f[2], 2, 32, &o) || (o != 2 && o != 8 && o != 32))
            *problem = damaged("operations per word", f[2]);
        else if (!unsignedin(f[3], 1, LLONG_MAX / 2, &p))
            *problem = damaged("passes", f[3]);
        else {
            g->words = w;
            g->ops = int(o);
            g->passes = p;
        }
        return true;
    }
    if (startswith(s, prefix<loglines::gpushouldbe>)) {
        if (!linescan::scan(s, loglines::gpushouldbe, &f) || !wordvalue(f[0], 16))
            *problem = damaged("result", firstword(s.substr(s.rfind(' ') + 1)));
        else
            g->first = std::string(f[0]);
        return true;
    }
    // A report starts with its number; the lines after the reports are read as themselves.
    if (inreports && s.size() > 1 && s[0] == ' ' && strchr("0123456789+-", s[s.find_first_not_of(' ')]))
        return readgpureport(s, line, g, run, problem);
    return false;
}

}  // namespace

bool readgpuline(std::string_view s, int line, bool inreports, gpureading* g, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long v;
    const bool opencltitle = startswith(s, prefix<loglines::gputitleopencl>);
    if ((startswith(s, prefix<loglines::gputitle>) || opencltitle) && run->title.empty()) {
        if (linescan::scan(s, opencltitle ? loglines::gputitleopencl : loglines::gputitle, &f)) {
            run->title = trimmed(f[0]);
            run->date = std::string(f[1]);
        }
        return true;
    }
    // A device's identity, and a device that D named but the node has not.
    if (startswith(s, prefix<loglines::gpudeviceidentity>) && linescan::scan(s, loglines::gpudeviceidentity, &f)) {
        if (unsignedin(f[0], 0, maxdevices, &v)) {
            // "not given" where the runtime gives none.
            run->devicesnamed[int(v)].uuid = f[1] == "not given" ? "" : std::string(f[1]);
            run->devicesnamed[int(v)].pci = f[2] == "not given" ? "" : std::string(f[2]);
        } else {
            *problem = damaged("device", f[0]);
        }
        return true;
    }
    if (linescan::scan(s, loglines::gpudevicenotfound, &f) || linescan::scan(s, loglines::gpudevicenamed, &f)) {
        run->nodevice = trimmed(s);
        return true;
    }
    if (startswith(s, prefix<loglines::gpudevice>)) {
        run->machine.device = trimmed(s);
        if (linescan::scan(s, loglines::gpudevice, &f) && unsignedin(f[0], 0, maxdevices, &v))
            run->devicesnamed[int(v)].line = trimmed(s);
        return true;
    }
    // The end's list of the devices and their outcomes.
    if (s == linescan::lineof(loglines::gpudevicesheading, 0)) return true;
    if (startswith(s, prefix<loglines::gpudeviceoutcome>) && linescan::scan(s, loglines::gpudeviceoutcome, &f)) {
        if (unsignedin(f[0], 0, maxdevices, &v))
            run->devicesnamed[int(v)].outcome = std::string(f[2]);
        else
            *problem = damaged("device", f[0]);
        return true;
    }
    if (startswith(s, prefix<loglines::gpuusing>)) {
        if (!linescan::scan(s, loglines::gpuusing, &f) || !unsignedin(f[0], 1, maxthreads, &v))
            *problem = damaged("threads", firstword(s.substr(prefix<loglines::gpuusing>.size())));
        else
            run->threads = int(v);
        return true;
    }
    // The memory line ends a reliability test too; its first word is a number, as a report's is.
    if ((s.find(loglines::betweenfields(loglines::gpumemory, 0)) != std::string_view::npos && linescan::scan(s, loglines::gpumemory, &f)) ||
        startswith(s, prefix<loglines::gpumemoryunknown>))
        return true;
    // Varied words: the seed and the start values of each report, as the CPU builds write them.
    if (startswith(s, prefix<loglines::variedheading>)) {
        *problem = readvariedheading(s, run);
        return true;
    }
    // Where a report's wrong words were computed, and the device's verdict on it.
    if (linescan::scan(s, loglines::gpureportwhere, &f)) {
        if (run->reports.empty())
            *problem = "where wrong words were computed, before any report";
        else
            run->reports.back().where = trimmed(s);
        return true;
    }
    for (const char* verdict : {loglines::gpuwherefollows, loglines::gpuwhereunplaced, loglines::gpuwherestays, loglines::gpuwherespread})
        if (linescan::scan(s, verdict, &f)) {
            run->whereverdict = trimmed(s);
            return true;
        }
    if (readreliability(s, line, inreports, g, run, problem)) return true;
    // No device: the runtime's reason, then the line that none was found.
    for (const char* reason : {loglines::gpunodevicecuda, loglines::gpunodeviceloader, loglines::gpunodeviceplatform,
                               loglines::gpunodevicenone, loglines::gpunodevicefp64})
        if (startswith(s, "  " + std::string(loglines::prefixof(reason)))) {
            run->nodevice = trimmed(s);
            return true;
        }
    if (linescan::scan(s, loglines::gpunodevices, &f)) {
        if (run->nodevice.empty()) run->nodevice = trimmed(s);
        return true;
    }
    if (s == linescan::lineof(loglines::gpuextranotrun, 0)) {
        run->extratestsnotrun = true;
        return true;
    }
    for (const char* known : {loglines::gpudevicesfound, loglines::gpuglobalmemory, loglines::gputhreadsreduced,
                              loglines::gputhreadsreducedtyped, loglines::gpuwordsreduced, loglines::gpuwordsreducedtyped,
                              loglines::gpurepeat, loglines::gpuextratests})
        if (linescan::scan(s, known, &f)) return true;
    return false;
}
