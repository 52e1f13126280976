#include "readprocessors.h"

#include <cctype>
#include <algorithm>
#include <climits>

#include "figures.h"
#include "linereading.h"

namespace {

// "  Processor 5 (PLACE): 3 wrong words in 2 of 40 reports, first at report
// 12 (STATE), BITS; FINDING"
bool readverdict(std::string_view whole, int line, runrecord* run, std::string* problem) {
    // Varied words: the replay's command ends the line, after the finding.
    std::string_view s = whole, replay;
    const std::string_view replayhead = loglines::prefixof(loglines::verdictreplay);  // "; replay: "
    if (const size_t at = whole.rfind(replayhead); at != std::string_view::npos) {
        s = whole.substr(0, at);
        replay = whole.substr(at + replayhead.size());
    }
    linescan::fields f;
    long long processor, wrong, reports, of, first;
    if (!linescan::scan(s, loglines::verdict, &f)) {
        *problem = "a processor's verdict cut off or damaged";
        return true;
    }
    if (!unsignedin(f[0], 0, INT_MAX, &processor)) {
        *problem = damaged("processor", f[0]);
        return true;
    }
    if (!unsignedin(f[2], 1, LLONG_MAX, &wrong) || !unsignedin(f[4], 1, INT_MAX, &reports) || !unsignedin(f[5], 1, INT_MAX, &of) ||
        !unsignedin(f[6], 1, INT_MAX, &first)) {
        *problem = "a processor's verdict cut off or damaged";
        return true;
    }
    processorverdict v;
    v.line = line;
    v.text = trimmed(whole);
    v.processor = int(processor);
    v.place = std::string(f[1]);
    v.wrongwords = wrong;
    v.reports = int(reports);
    v.ofreports = int(of);
    v.firstreport = int(first);
    v.replay = std::string(replay);
    const std::string_view finding = f[9];
    v.finding = std::string(finding);
    v.kind = endswith(finding, loglines::verdictprocessor)          ? "processor"
             : endswith(finding, loglines::verdictunderload)       ? "under load"
             : endswith(finding, loglines::verdictmemory)          ? "memory"
             : startswith(finding, loglines::verdictnotreproduced) ? "not reproduced"
             : finding == loglines::verdictnotretested             ? "not retested"
             : endswith(finding, loglines::verdictwholerun)        ? "whole run"
                                                                   : "undecided";
    run->verdicts.push_back(std::move(v));
    return true;
}

// "  Processor 5 computed known answers wrong in 3 reports (40 start
// values)": a verdict of its own kind.
bool readanswersverdict(std::string_view s, int line, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long processor, reports, values;
    if (!linescan::scan(s, loglines::answersverdict, &f) || !unsignedin(f[0], 0, INT_MAX, &processor) ||
        !unsignedin(f[1], 1, INT_MAX, &reports) || !unsignedin(f[3], 1, LLONG_MAX, &values)) {
        *problem = "a known answers line cut off or damaged";
        return true;
    }
    processorverdict v;
    v.line = line;
    v.text = trimmed(s);
    v.processor = int(processor);
    v.reports = int(reports);
    v.kind = "known answers";
    const std::string_view after = s.substr(s.find(" computed ") + 1);
    v.finding = std::string(after);
    run->verdicts.push_back(std::move(v));
    run->answerfaults.push_back(trimmed(s));
    return true;
}

// "  Words 51203, 60000-60003 (5 words) wrong on processors 0-3, ..., in
// up to 6 of 6 reports, first at report 1 (STATE), BITS: memory, not a
// processor"
bool readmemoryverdict(std::string_view s, int line, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long words, reports, of, first;
    if (!linescan::scan(s, loglines::memoryverdict, &f) || !unsignedin(f[1], 1, LLONG_MAX, &words) ||
        !unsignedin(f[4], 1, INT_MAX, &reports) || !unsignedin(f[5], 1, INT_MAX, &of) || !unsignedin(f[6], 1, INT_MAX, &first)) {
        *problem = "a memory verdict cut off or damaged";
        return true;
    }
    processorverdict v;
    v.line = line;
    v.text = trimmed(s);
    v.processor = -1;
    v.wrongwords = words;
    v.reports = int(reports);
    v.ofreports = int(of);
    v.firstreport = int(first);
    v.kind = "memory";
    v.finding = "words " + std::string(f[0]) + " wrong on processors " + std::string(f[3]);
    run->verdicts.push_back(std::move(v));
    return true;
}

// "  Core 3 of package 1 computes wrong, both its threads (processors 1,5)"
bool readcoreverdict(std::string_view s, int line, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long core, package;
    if (!linescan::scan(s, loglines::coreverdict, &f) || !unsignedin(f[0], 0, INT_MAX, &core) || !unsignedin(f[1], 0, INT_MAX, &package)) {
        *problem = "a core's verdict cut off or damaged";
        return true;
    }
    processorverdict v;
    v.line = line;
    v.text = trimmed(s);
    v.processor = -1;
    v.place = "package " + std::to_string(package) + ", core " + std::to_string(core);
    v.kind = "core";
    v.finding = std::string(f[2]) + " (processors " + std::string(f[3]) + ")";
    run->verdicts.push_back(std::move(v));
    return true;
}

// A report's wrong words on one processor, and the retests of them: what
// the verdicts of a run that lost its end are made of.
bool readreportline(std::string_view s, runrecord* run, std::string* problem) {
    linescan::fields f;
    long long report, count, processor;
    if (!linescan::scan(s, loglines::reportwrong, &f) || !unsignedin(f[0], 1, INT_MAX, &report) ||
        !unsignedin(f[1], 1, LLONG_MAX, &count) || !unsignedin(f[3], 0, INT_MAX, &processor)) {
        *problem = "a report's wrong words line cut off or damaged";
        return true;
    }
    runrecord::reportedprocessor& p = run->reported[int(processor)];
    p.wrongwords += count;
    if (p.lastreport != int(report)) p.reports++;
    if (!p.firstreport) p.firstreport = int(report);
    p.lastreport = int(report);
    const std::string bits(f[7]);
    if (p.bits.empty()) p.bits = bits;
    else if (p.bits != bits) p.bits = "bits of several kinds";
    return true;
}

bool readretestline(std::string_view s, runrecord* run) {
    linescan::fields f;
    long long wrong, done, processor;
    // A log of an earlier build ends its retest lines otherwise: not read.
    if (!linescan::scan(s, loglines::retestline, &f) || !unsignedin(f[3], 0, INT_MAX, &wrong) || !unsignedin(f[4], 1, INT_MAX, &done) ||
        !unsignedin(f[5], 0, INT_MAX, &processor))
        return true;
    runrecord::reportedprocessor& p = run->reported[int(processor)];
    p.retests += int(done);
    p.retestwrong += int(wrong);
    linescan::fields partner;
    long long otherwrong, otherdone, other;
    if (linescan::scan(f[6], loglines::retestpartner, &partner) && unsignedin(partner[0], 0, INT_MAX, &otherwrong) &&
        unsignedin(partner[1], 0, INT_MAX, &otherdone) && unsignedin(partner[2], 0, INT_MAX, &other)) {
        p.other = int(other);
        p.otherretests += int(otherdone);
        p.otherwrong += int(otherwrong);
    }
    return true;
}

}  // namespace

void verdictsfromreports(runrecord* run) {
    if (run->verdictswritten || !run->noverdict.empty() || run->reported.empty()) return;
    int reports = int(run->rows.size());
    for (const auto& [processor, p] : run->reported) reports = std::max(reports, p.lastreport);
    for (const auto& [processor, p] : run->reported) {
        if (p.wrongwords == 0) continue;  // retested, but its wrong words' line was lost
        processorverdict v;
        v.processor = processor;
        v.wrongwords = p.wrongwords;
        v.reports = p.reports;
        v.ofreports = reports;
        v.firstreport = p.firstreport;
        v.kind = "from reports";
        std::string finding = "taken from the reports of an unfinished run";
        if (p.retests > 0) {
            finding += ": again in " + std::to_string(p.retestwrong) + " of " + std::to_string(p.retests) + " retests";
            if (p.otherretests > 0)
                finding += ", in " + std::to_string(p.otherwrong) + " of " + std::to_string(p.otherretests) + " on processor " +
                           std::to_string(p.other);
        }
        v.finding = finding;
        v.text = "Processor " + std::to_string(processor) + ": " + std::to_string(p.wrongwords) + " wrong word" +
                 (p.wrongwords == 1 ? "" : "s") + " in " + std::to_string(p.reports) + " of " + std::to_string(v.ofreports) +
                 " reports, first at report " + std::to_string(p.firstreport) + ", " + p.bits + "; " + finding;
        run->verdicts.push_back(std::move(v));
    }
}

bool readprocessorline(std::string_view s, int line, runrecord* run, std::string* problem) {
    linescan::fields f;
    if (startswith(s, prefix<loglines::boundworkers>)) {
        if (linescan::scan(s, loglines::boundworkers, &f)) run->boundto = std::string(f[0]);
        return true;
    }
    if (startswith(s, prefix<loglines::boundoneworker>)) {
        if (linescan::scan(s, loglines::boundoneworker, &f)) run->boundto = std::string(f[0]);
        return true;
    }
    if (startswith(s, prefix<loglines::unscreened>) && s.find(" left unscreened: ") != std::string_view::npos) {
        if (linescan::scan(s, loglines::unscreened, &f)) run->unscreened = std::string(f[0]) + " left unscreened: " + std::string(f[1]);
        return true;
    }
    if (startswith(s, prefix<loglines::memoryverdict>)) {
        run->verdictswritten = true;
        return readmemoryverdict(s, line, run, problem);
    }
    if (startswith(s, prefix<loglines::coreverdict>) && s.find(" computes wrong, ") != std::string_view::npos) {
        run->verdictswritten = true;
        return readcoreverdict(s, line, run, problem);
    }
    // Varied words: known answers that differed, and the end's lines on them.
    if (startswith(s, prefix<loglines::answersdiffered>) && s.find(": known answers of ") != std::string_view::npos) {
        if (!linescan::scan(s, loglines::answersdiffered, &f)) *problem = "a report's known answers line cut off or damaged";
        run->answerreports++;
        return true;
    }
    if (startswith(s, prefix<loglines::answersnotsettled>)) {
        run->verdictswritten = true;
        if (!linescan::scan(s, loglines::answersnotsettled, &f)) *problem = "a known answers line cut off or damaged";
        run->answerfaults.push_back(trimmed(s));
        return true;
    }
    if (startswith(s, prefix<loglines::reportuncertain>) && s.find(": attribution uncertain, ") != std::string_view::npos) {
        long long report;
        if (linescan::scan(s, loglines::reportuncertain, &f) && unsignedin(f[0], 1, INT_MAX, &report) && report != run->lastuncertain) {
            run->uncertainreports++;
            run->lastuncertain = int(report);
        }
        return true;
    }
    if (startswith(s, prefix<loglines::reportwrong>) && s.find(" wrong word") != std::string_view::npos)
        return readreportline(s, run, problem);
    if (startswith(s, prefix<loglines::retestline>)) return readretestline(s, run);
    if (startswith(s, prefix<loglines::reportwrong>)) return true;
    if (startswith(s, prefix<loglines::noverdict>) && linescan::scan(s, loglines::noverdict, &f)) {
        run->noverdict = std::string(f[0]);
        return true;
    }
    const std::string_view head = prefix<loglines::verdict>;
    if (!startswith(s, head) || s.size() <= head.size() || !isdigit((unsigned char)s[head.size()])) return false;
    run->verdictswritten = true;
    if (s.find(" computed known answers wrong ") != std::string_view::npos) return readanswersverdict(s, line, run, problem);
    return readverdict(s, line, run, problem);
}
