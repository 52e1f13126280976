#include "html.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "columns.h"
#include "machinestate.h"
#include "outsidetext.h"
#include "processors.h"
#include "outputfile.h"
#include "runoutcome.h"
#include "series.h"
#include "verdictphrases.h"

std::string htmltext(const std::string& s) {
    std::string t;
    for (char c : s) {
        switch (c) {
        case '&': t += "&amp;"; break;
        case '<': t += "&lt;"; break;
        case '>': t += "&gt;"; break;
        case '"': t += "&quot;"; break;
        case '\'': t += "&#39;"; break;
        default: t += c;
        }
    }
    return t;
}

namespace {

std::string esc(const std::string& s) { return htmltext(s); }

std::string fixed(double v, int decimals) {
    char b[64];
    snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

const char* const style = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;max-width:1200px;padding:1rem;color:#222;line-height:1.35;overflow-wrap:anywhere}
h1{font-size:1.5rem;margin:.2rem 0 .6rem}h2{font-size:1.2rem;margin:1.6rem 0 .4rem;border-bottom:1px solid #ccc}
h3{font-size:1rem;margin:1rem 0 .3rem}
.scroll{overflow-x:auto}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9rem}
th,td{padding:.15rem .5rem;border-bottom:1px solid #e4e4e4;text-align:right;white-space:nowrap}
th{background:#f3f3f3}td.text,th.text{text-align:left;white-space:normal}
.bad,.bad td{color:#b00000}.failed{color:#b00000;font-weight:600}
ul.legend{list-style:none;padding:0;margin:.3rem 0;font-size:.85rem}
ul.legend li{margin:.1rem 0}.swatch{display:inline-block;width:.9em;height:.9em;margin-right:.4em;vertical-align:-.1em;border-radius:2px}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:.8rem;margin:.6rem 0}
.charts figure{margin:0}.charts figcaption{font-size:.85rem;text-align:center}
svg{width:100%;height:auto}
dl.machine{display:grid;grid-template-columns:max-content 1fr;gap:.1rem 1rem;font-size:.9rem;margin:.3rem 0}
dl.machine dt{color:#555}dl.machine dd{margin:0}
p.note{font-size:.85rem;color:#555}
.grid{display:flex;flex-wrap:wrap;gap:3px;margin:.3rem 0;font-size:.8rem;font-variant-numeric:tabular-nums}
.cpu{min-width:2.2em;padding:.15rem .2rem;text-align:center;border:1px solid #9c9;background:#efe;border-radius:2px}
.cpu.wrong{border-color:#b00000;background:#fdd;color:#b00000;font-weight:600}
.gpu{min-width:4em}
ul.verdicts{font-size:.9rem;margin:.2rem 0 .8rem;padding-left:1.2rem}
@media print{body{max-width:none;padding:0;font-size:10pt}.scroll{overflow:visible}section,figure,table{break-inside:avoid}
h2{break-after:avoid}}
)";

// A round step for about n ticks up to top.
double tickstep(double top, int n) {
    const double raw = top / n, mag = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10 * mag;
}

std::string shortnumber(double v) {
    if (v >= 1e9) return fixed(v / 1e9, v >= 1e10 ? 0 : 1) + "G";
    if (v >= 1e6) return fixed(v / 1e6, std::fmod(v, 1e6) ? 1 : 0) + "M";
    if (v >= 1e3) return fixed(v / 1e3, std::fmod(v, 1e3) ? 1 : 0) + "k";
    return fixed(v, v == std::floor(v) ? 0 : 2);
}

// One chart: each series's points joined, x on a log scale (words) or linear
// (minutes), y from 0.
std::string svgchart(const std::vector<const chartseries*>& series, int which, bool logx, const std::string& xname,
                     const std::string& yname) {
    double xmin = INFINITY, xmax = -INFINITY, ymax = 0;
    for (const chartseries* s : series)
        for (const auto& [x, y] : s->points[which]) {
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymax = std::max(ymax, y);
        }
    const double w = 400, h = 260, left = 58, right = 22, top = 10, bottom = 40;
    std::ostringstream o;
    o << "<svg viewBox=\"0 0 " << w << " " << h << "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\" font-size=\"11\">";
    if (!(xmax >= xmin)) return o.str() + "<text x=\"200\" y=\"130\" text-anchor=\"middle\">no rows</text></svg>";
    if (logx) {
        xmin = std::pow(10, std::floor(std::log10(xmin)));
        xmax = std::pow(10, std::ceil(std::log10(xmax)));
        if (xmax <= xmin) xmax = xmin * 10;
    } else {
        xmin = 0;
        if (xmax <= 0) xmax = 1;
        const double xstep = tickstep(xmax, 5);
        xmax = std::ceil(xmax / xstep - 1e-9) * xstep;
    }
    if (ymax <= 0) ymax = 1;
    const double ystep = tickstep(ymax, 5), ytop = std::ceil(ymax * 1.05 / ystep) * ystep;
    auto px = [&](double x) {
        return left + (w - left - right) * (logx ? (std::log10(x) - std::log10(xmin)) / (std::log10(xmax) - std::log10(xmin))
                                                 : (x - xmin) / (xmax - xmin));
    };
    auto py = [&](double y) { return top + (h - top - bottom) * (1 - y / ytop); };
    o << "<g stroke=\"#ddd\">";
    for (double y = 0; y <= ytop + ystep / 2; y += ystep)
        o << "<line x1=\"" << left << "\" x2=\"" << w - right << "\" y1=\"" << py(y) << "\" y2=\"" << py(y) << "\"/>";
    o << "</g><g fill=\"#444\">";
    for (double y = 0; y <= ytop + ystep / 2; y += ystep)
        o << "<text x=\"" << left - 4 << "\" y=\"" << py(y) + 4 << "\" text-anchor=\"end\">" << shortnumber(y) << "</text>";
    if (logx) {
        for (double x = xmin; x <= xmax * 1.01; x *= 10)
            o << "<text x=\"" << px(x) << "\" y=\"" << h - bottom + 15 << "\" text-anchor=\"middle\">" << shortnumber(x) << "</text>";
    } else {
        const double xstep = tickstep(xmax, 5);
        for (double x = 0; x <= xmax + xstep / 100; x += xstep)
            o << "<text x=\"" << px(x) << "\" y=\"" << h - bottom + 15 << "\" text-anchor=\"middle\">"
              << shortnumber(x) << "</text>";
    }
    o << "<text x=\"" << (left + w - right) / 2 << "\" y=\"" << h - 6 << "\" text-anchor=\"middle\">" << esc(xname)
      << "</text><text transform=\"translate(12," << (top + h - bottom) / 2 << ") rotate(-90)\" text-anchor=\"middle\">" << esc(yname)
      << "</text></g>";
    o << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << w - left - right << "\" height=\"" << h - top - bottom
      << "\" fill=\"none\" stroke=\"#888\"/>";
    for (const chartseries* s : series) {
        if (s->points[which].empty()) continue;
        o << "<g class=\"series\" stroke=\"" << s->colour << "\" fill=\"" << s->colour << "\"><title>" << esc(s->title) << "</title>";
        o << "<polyline fill=\"none\" stroke-width=\"1.8\" points=\"";
        for (const auto& [x, y] : s->points[which]) o << fixed(px(x), 1) << "," << fixed(py(y), 1) << " ";
        o << "\"/>";
        for (const auto& [x, y] : s->points[which])
            o << "<circle r=\"2.6\" cx=\"" << fixed(px(x), 1) << "\" cy=\"" << fixed(py(y), 1) << "\"><title>" << esc(s->title)
              << ": " << shortnumber(x) << (logx ? " words, " : " minutes, ") << fixed(y, yname == "C" ? 1 : 0) << " "
              << esc(yname) << "</title></circle>";
        o << "</g>";
    }
    // A reliability run's marks: an open triangle over each throttled report,
    // an open square over each whose workers got too little processor time.
    for (const chartseries* s : series)
        for (int kind = 0; kind < 2; kind++)
            for (const auto& [x, y] : (kind == 0 ? s->throttled : s->lowshare)[which]) {
                const double cx = px(x), cy = py(y);
                o << "<g class=\"" << (kind == 0 ? "mark-throttled" : "mark-lowshare")
                  << "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.3\"><title>" << esc(s->title) << ": report at "
                  << fixed(x, 1) << " minutes, " << (kind == 0 ? "throttled" : "short of processor time") << "</title>";
                if (kind == 0)
                    o << "<path d=\"M" << fixed(cx - 6, 1) << "," << fixed(cy - 5, 1) << "h12l-6,10z\"/>";
                else
                    o << "<rect x=\"" << fixed(cx - 5, 1) << "\" y=\"" << fixed(cy - 5, 1) << "\" width=\"10\" height=\"10\"/>";
                o << "</g>";
            }
    return o.str() + "</svg>";
}

std::string legend(const std::vector<const chartseries*>& series, const chartdata& charts) {
    std::string s = "<ul class=\"legend\">";
    for (const chartseries* c : series)
        s += "<li><span class=\"swatch\" style=\"background:" + c->colour + "\"></span>" + esc(c->title) + "</li>";
    if (charts.anythrottled) s += "<li class=\"mark-throttled\">&#9661; a throttled report</li>";
    if (charts.anylowshare)
        s += "<li class=\"mark-lowshare\">&#9633; a report whose workers ran under " + fixed(100 * lowshare, 0) +
             "% of their time</li>";
    return s + "</ul>";
}

void writetable(std::ostringstream& o, const programtable& t) {
    o << "<section class=\"program\"><h2>" << esc(tabletitle(t)) << "</h2><ul class=\"columns\">";
    for (const column& c : t.columns) {
        o << "<li><b>" << esc(c.label) << "</b> " << esc(columntext(t, c)) << ": " << c.runs.size() << " run"
          << (c.runs.size() == 1 ? "" : "s");
        for (const runrecord* r : c.runs) {
            const runoutcome outcome = outcomeof(*r);
            if (outcome.kind != ::outcome::passed)
                o << "<br><span class=\"failed result\">" << esc(r->file) << ":" << r->line << " " << esc(outcometext(outcome)) << "</span>";
        }
        o << "</li>";
    }
    o << "</ul><div class=\"scroll\"><table class=\"comparison\"><thead><tr><th class=\"text\">test</th><th>words</th><th>ops</th>";
    for (size_t i = 0; i < t.columns.size(); i++) {
        o << "<th>" << esc(t.columns[i].label) << " MFLOPS</th><th>n</th><th>spread</th><th>lowest</th>";
        if (i) o << "<th>" << esc(t.columns[i].label + "/" + t.columns[0].label) << "</th>";
    }
    o << "</tr></thead><tbody>";
    for (size_t k = 0; k < t.rowkeys.size(); k++) {
        const rowkey& key = t.rowkeys[k];
        o << "<tr data-test=\"" << esc(key.test) << "\" data-words=\"" << key.words << "\" data-ops=\"" << key.ops
          << "\"><td class=\"text\">" << esc(key.test) << "</td><td>" << key.words << "</td><td>" << key.ops << "</td>";
        const cellfigures first = figuresof(t.columns[0], k);
        for (size_t i = 0; i < t.columns.size(); i++) {
            const cellfigures f = figuresof(t.columns[i], k);
            const std::string col = esc(t.columns[i].label);
            o << "<td class=\"median\" data-column=\"" << col << "\">" << (f.count ? fixed(f.median, 0) : "-");
            if (f.failed) o << " <span class=\"failed\">" << f.failed << " failed</span>";
            o << "</td><td class=\"n\">" << (f.count ? std::to_string(f.count) : "") << "</td><td class=\"spread\">"
              << (f.count > 1 ? fixed(100 * f.spread, 0) + "%" : f.count ? "-" : "") << "</td><td class=\"lowest\">"
              << (f.count > 1 ? fixed(f.lowest, 0) : f.count ? "-" : "") << "</td>";
            if (i)
                o << "<td class=\"ratio\">"
                  << (f.count && first.count && first.median > 0 ? fixed(100 * f.median / first.median, 0) + "%" : "-") << "</td>";
        }
        o << "</tr>";
    }
    o << "</tbody></table></div>";
    const chartdata charts = chartsof({t});
    std::vector<const chartseries*> series;
    for (const auto* list : {&charts.bywords, &charts.byminutes})
        for (const chartseries& s : *list) series.push_back(&s);
    o << "<div class=\"charts\">";
    if (t.reliability) {
        o << "<figure>" << svgchart(series, 0, false, "minutes", "MFLOPS")
          << "<figcaption>MFLOPS of each report against minutes</figcaption></figure>";
        static const char* const captions[minutequantities] = {"", "Clock under load (MHz) after each report",
                                                               "Hottest processor temperature (C) after each report",
                                                               "Processors' power (W) over each report"};
        static const char* const units[minutequantities] = {"MFLOPS", "MHz", "C", "W"};
        for (int i = 1; i < minutequantities; i++) {
            bool any = false;
            for (const chartseries* s : series) any = any || !s->points[i].empty();
            if (any)
                o << "<figure>" << svgchart(series, i, false, "minutes", units[i]) << "<figcaption>" << captions[i]
                  << "</figcaption></figure>";
        }
    } else {
        for (int i = 0; i < 3; i++)
            o << "<figure>" << svgchart(series, i, true, "words", "MFLOPS") << "<figcaption>" << chartops[i]
              << " operations per word</figcaption></figure>";
    }
    o << "</div>" << legend(series, charts) << "</section>";
}

// Processors drawn as a cell each in one page. Past them a grid draws each
// range of processors that computed right as one cell, so that a page stays
// in proportion to its logs however many runs list thousands of processors.
constexpr size_t mostcells = 65536;

// Each CPU reliability run's processors: one cell per processor its workers
// were bound to (and any other a verdict names), the ones that computed a
// wrong word marked, with their verdicts below.
void writeprocessorgrids(std::ostringstream& o, const logcontents& logs) {
    bool any = false;
    size_t cellsleft = mostcells;
    for (const runrecord& r : logs.runs) {
        if (r.boundto.empty() && r.verdicts.empty() && r.noverdict.empty()) continue;
        if (!any) o << "<section class=\"processors\"><h2>Processors</h2>";
        any = true;
        std::map<int, const processorverdict*> wrong;  // the last verdict on each processor
        for (const processorverdict& v : r.verdicts)
            if (v.processor >= 0) wrong[v.processor] = &v;  // memory and core verdicts name no one processor
        std::vector<int> cpus = parsecpulist(r.boundto.c_str());
        for (const auto& [n, v] : wrong) cpus.push_back(n);
        std::sort(cpus.begin(), cpus.end());
        cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
        const bool each = cpus.size() <= cellsleft;
        if (each) cellsleft -= cpus.size();
        o << "<h3>" << esc(r.source) << ": " << esc(r.title) << ", " << esc(r.date) << "</h3><div class=\"grid\">";
        for (size_t i = 0; i < cpus.size(); i++) {
            const int n = cpus[i];
            const auto w = wrong.find(n);
            if (w == wrong.end() && !each) {
                size_t last = i;
                while (last + 1 < cpus.size() && cpus[last + 1] == cpus[last] + 1 && !wrong.count(cpus[last + 1])) last++;
                if (last > i) {
                    o << "<span class=\"cpu\" data-processors=\"" << n << "-" << cpus[last] << "\">" << n << "-" << cpus[last] << "</span>";
                    i = last;
                    continue;
                }
            }
            o << "<span class=\"cpu" << (w != wrong.end() ? " wrong" : "") << "\" data-processor=\"" << n << "\"";
            if (w != wrong.end()) o << " data-verdict=\"" << esc(w->second->kind) << "\" title=\"" << esc(w->second->text) << "\"";
            o << ">" << n << "</span>";
        }
        o << "</div><ul class=\"verdicts\">";
        for (const processorverdict& v : r.verdicts) o << "<li class=\"bad\">" << esc(v.text) << "</li>";
        if (!r.noverdict.empty()) o << "<li>No processor computed a wrong word (" << esc(r.noverdict) << ")</li>";
        if (r.uncertainreports > 0)
            o << "<li class=\"bad\">Attribution uncertain in " << r.uncertainreports << " report" << (r.uncertainreports == 1 ? "" : "s")
              << ": a worker was found off its processor</li>";
        if (!r.unscreened.empty()) o << "<li class=\"bad\">Processors " << esc(r.unscreened) << "</li>";
        o << "</ul>";
    }
    if (any) o << "</section>";
}

// Each run of several GPU devices: one cell per device, those that failed
// marked, with each device's outcome and where its wrong words were
// computed below.
void writedevicegrids(std::ostringstream& o, const logcontents& logs) {
    bool any = false;
    for (size_t i = 0; i < logs.runs.size();) {
        const runrecord& first = logs.runs[i];
        size_t end = i;
        while (end < logs.runs.size() && logs.runs[end].device >= 0 && logs.runs[end].file == first.file &&
               logs.runs[end].line == first.line)
            end++;
        if (end == i) {
            i++;
            continue;
        }
        if (!any) o << "<section class=\"devices\"><h2>Devices</h2>";
        any = true;
        o << "<h3>" << esc(first.source) << ": " << esc(first.title) << ", " << esc(first.date) << "</h3><div class=\"grid\">";
        for (size_t k = i; k < end; k++) {
            const runrecord& r = logs.runs[k];
            const bool wrong = outcomeof(r).kind == outcome::failed;
            o << "<span class=\"cpu gpu" << (wrong ? " wrong" : "") << "\" data-device=\"" << r.device << "\" title=\""
              << esc(r.deviceoutcome) << "\">GPU " << r.device << "</span>";
        }
        o << "</div><ul class=\"verdicts\">";
        for (size_t k = i; k < end; k++) {
            const runrecord& r = logs.runs[k];
            const bool wrong = outcomeof(r).kind == outcome::failed;
            o << "<li" << (wrong ? " class=\"bad\"" : "") << ">GPU " << r.device
              << (r.devicepci.empty() ? "" : " (PCI " + esc(r.devicepci) + ")") << ": "
              << esc(r.deviceoutcome.empty() ? outcometext(outcomeof(r)) : r.deviceoutcome) << "</li>";
            if (!r.whereverdict.empty()) o << "<li class=\"bad\">GPU " << r.device << ": " << esc(r.whereverdict) << "</li>";
        }
        o << "</ul>";
        i = end;
    }
    if (any) o << "</section>";
}

}  // namespace

std::string htmlpage(const logcontents& logs) {
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Zorbin results</title><style>"
      << style << "</style></head><body><h1>Zorbin results</h1>";
    std::vector<std::string> files;
    for (const runrecord& r : logs.runs)
        if (std::find(files.begin(), files.end(), r.file) == files.end()) files.push_back(r.file);
    o << "<p class=\"note\">" << logs.runs.size() << " run" << (logs.runs.size() == 1 ? "" : "s") << " from " << files.size()
      << " file" << (files.size() == 1 ? "" : "s")
      << ". MFLOPS: the median of the passed rows behind it; n: how many; spread: largest less smallest, as a share of the "
         "median; lowest: the smallest, which shows a collapse the median hides. A ratio within the spreads is no "
         "difference.</p>";
    if (!logs.problems.empty()) {
        o << "<section class=\"problems\"><h2>Lines that could not be read</h2><ul class=\"bad\">";
        for (const readproblem& p : logs.problems)
            // A problem may quote its line's bytes (a tab among them): made printable here.
            o << "<li>" << esc(p.file) << (p.line ? ":" + std::to_string(p.line) : "") << ": " << esc(printable(p.what)) << "</li>";
        o << "</ul></section>";
    }
    for (const programtable& t : groupruns(logs)) writetable(o, t);
    o << "<section class=\"runs\"><h2>Runs</h2><div class=\"scroll\"><table class=\"runs\"><thead><tr><th class=\"text\">run</th>"
         "<th class=\"text\">program</th><th class=\"text\">date</th><th>threads</th><th>rows</th><th>failed</th>"
         "<th class=\"text\">end</th><th class=\"text\">result</th></tr></thead><tbody>";
    for (const runrecord& r : logs.runs) {
        long long failed = 0;
        for (const rowrecord& row : r.rows) failed += !row.passed;
        const runoutcome outcome = outcomeof(r);
        const bool bad = failed || !r.errors.empty() || std::string(endingof(r)) != "ended" || outcome.kind != ::outcome::passed;
        o << "<tr" << (bad ? " class=\"bad\"" : "") << "><td class=\"text\">" << esc(r.file) << ":" << r.line << "</td><td class=\"text\">"
          << esc(r.title.empty() ? "(no title)" : r.title) << (r.reliability ? ", reliability" : "")
          << (wordsphrase(r).empty() ? "" : ", " + esc(wordsphrase(r))) << "</td><td class=\"text\">"
          << esc(r.date) << "</td><td>" << r.threads << "</td><td>" << r.rows.size() << "</td><td>" << failed
          << "</td><td class=\"text end\">" << endingof(r) << (r.stoppedby.empty() ? "" : " by " + esc(r.stoppedby))
          << "</td><td class=\"text result\">" << esc(outcometext(outcome)) << "</td></tr>";
        for (const std::string& e : r.errors)
            o << "<tr class=\"bad\"><td></td><td class=\"text error\" colspan=\"7\">" << esc(e) << "</td></tr>";
    }
    o << "</tbody></table></div></section>";
    writeprocessorgrids(o, logs);
    writedevicegrids(o, logs);
    o << "<section class=\"machines\"><h2>Machines</h2>";
    std::vector<std::string> shown;
    for (const runrecord& r : logs.runs) {
        const machinerecord& m = r.machine;
        const std::string id = r.source + "|" + m.processor + "|" + m.os + "|" + m.device + "|" + m.cpuline;
        if (std::find(shown.begin(), shown.end(), id) != shown.end()) continue;
        shown.push_back(id);
        o << "<h3>" << esc(r.source) << "</h3><dl class=\"machine\"><dt>processor</dt><dd>" << esc(m.processor) << "</dd><dt>measured</dt><dd>"
          << m.mhz << " MHz</dd><dt>codes</dt><dd>" << esc(m.cpuline) << "</dd><dt>processors</dt><dd>" << m.cpus
          << "</dd><dt>memory</dt><dd>" << m.memorymb << " MB</dd><dt>system</dt><dd>" << esc(m.os) << "</dd>";
        if (!m.device.empty()) o << "<dt>device</dt><dd>" << esc(m.device) << "</dd>";
        o << "</dl>";
    }
    o << "</section></body></html>\n";
    return o.str();
}

std::string writehtml(const logcontents& logs, const std::string& path) { return writewhole(path, htmlpage(logs)); }
