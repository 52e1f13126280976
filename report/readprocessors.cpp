#include "readprocessors.h"

#include <cctype>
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
             : endswith(finding, loglines::verdictmemory)          ? "memory"
             : startswith(finding, loglines::verdictnotreproduced) ? "not reproduced"
             : finding == loglines::verdictnotretested             ? "not retested"
             : finding == loglines::verdictwholerun                ? "whole run"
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

}  // namespace

bool readprocessorline(std::string_view s, int line, runrecord* run, std::string* problem) {
    linescan::fields f;
    if (startswith(s, prefix<loglines::boundworkers>)) {
        if (linescan::scan(s, loglines::boundworkers, &f)) run->boundto = std::string(f[0]);
        return true;
    }
    // Varied words: known answers that differed, and the end's lines on them.
    if (startswith(s, prefix<loglines::answersdiffered>) && s.find(": known answers of ") != std::string_view::npos) {
        if (!linescan::scan(s, loglines::answersdiffered, &f)) *problem = "a report's known answers line cut off or damaged";
        run->answerreports++;
        return true;
    }
    if (startswith(s, prefix<loglines::answersnotsettled>)) {
        if (!linescan::scan(s, loglines::answersnotsettled, &f)) *problem = "a known answers line cut off or damaged";
        run->answerfaults.push_back(trimmed(s));
        return true;
    }
    if (startswith(s, prefix<loglines::reportwrong>) || startswith(s, prefix<loglines::retestline>)) return true;
    if (startswith(s, prefix<loglines::noverdict>) && linescan::scan(s, loglines::noverdict, &f)) {
        run->noverdict = std::string(f[0]);
        return true;
    }
    const std::string_view head = prefix<loglines::verdict>;
    if (!startswith(s, head) || s.size() <= head.size() || !isdigit((unsigned char)s[head.size()])) return false;
    if (s.find(" computed known answers wrong ") != std::string_view::npos) return readanswersverdict(s, line, run, problem);
    return readverdict(s, line, run, problem);
}
