#include <cstdio>
#include <sstream>

#include "fleet.h"
#include "html.h"

static const char* const fleetstyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;max-width:1400px;padding:.6rem 1rem;color:#222;line-height:1.35}
h1{font-size:1.35rem;margin:.1rem 0 .2rem}h2{font-size:1.1rem;margin:1rem 0 .4rem;border-bottom:1px solid #ccc}
p{margin:.2rem 0}p.note{font-size:.85rem;color:#555}p.title{font-family:ui-monospace,monospace;font-size:.9rem}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9rem}
th,td{padding:.15rem .5rem;border-bottom:1px solid #e4e4e4;text-align:right;white-space:nowrap;vertical-align:top}
th{background:#f3f3f3}td.text,th.text{text-align:left;white-space:normal}
div.verdicts{text-align:left;white-space:pre-wrap;font-family:ui-monospace,monospace;font-size:.8rem;color:#600}
.grid{display:flex;flex-wrap:wrap;gap:2px}
.grid a,.grid span,.states span{display:inline-block;border-radius:2px;color:#000;text-decoration:none}
.grid a,.grid span{width:5.4em;padding:1px 2px;font-size:.66rem;line-height:1.15;text-align:center;overflow:hidden;white-space:nowrap}
.grid i{display:block;font-style:normal;font-weight:600}
.states span{padding:1px 6px;margin-right:4px;font-size:.85rem}
.passed{background:#cfe8cf}.fleet{background:#ffe08a}.baseline{background:#ffb15c}.failed{background:#d9362b;color:#fff!important}
.stopped{background:#d2b8ee}.hung{background:#7b3fa8;color:#fff!important}.nolog{background:#9a9a9a;color:#fff!important}
.never{background:#e6e6e6;outline:1px dashed #888}
tr.failed td,tr.hung td,tr.nolog td{background:none;color:#b00000!important}tr.stopped td,tr.never td,tr.fleet td,tr.baseline td{background:none}
:target td{background:#fff4b0!important}
@media print{body{max-width:none;padding:0;font-size:10pt}}
)";

// A node's name as a fragment of the page's address: letters, digits, '.',
// '_' and '-' as they are, every other byte as "~XX".
static std::string fragment(const std::string& name) {
    std::string out = "n-";
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
            out += char(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "~%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string fleetpage(const fleetreport& given) {
    const fleetreport f = judged(given);
    const std::vector<const fleetnode*> odd = standingout(f);
    std::ostringstream o;
    o << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Zorbin fleet: " << f.nodes.size()
      << " nodes</title><style>" << fleetstyle << "</style></head><body>";
    o << "<h1>Zorbin fleet: " << f.nodes.size() << " nodes</h1>";
    if (!f.title.empty()) o << "<p class=\"title\">" << htmltext(f.title) << "</p>";
    int counts[nodestatecount] = {};
    for (const fleetnode& n : f.nodes) counts[int(n.state)]++;
    o << "<p class=\"states\">";
    for (int s = 0; s < nodestatecount; s++)
        if (counts[s] || s == int(nodestate::passed))
            o << "<span class=\"" << stateword(nodestate(s)) << "\">" << counts[s] << " " << statename(nodestate(s)) << "</span>";
    o << "</p>";
    // Every node first, each cell its name and the few words of its state;
    // a node that does not pass links to its line in the table below.
    o << "<div class=\"grid\">";
    for (const fleetnode& n : f.nodes) {
        const bool linked = n.state != nodestate::passed;
        o << (linked ? "<a href=\"#" + fragment(n.name) + "\"" : std::string("<span")) << " class=\"" << stateword(n.state) << "\" title=\""
          << htmltext(n.name + ": " + n.finding) << "\">" << htmltext(n.name) << "<i>" << htmltext(n.label) << "</i>"
          << (linked ? "</a>" : "</span>");
    }
    o << "</div>";
    o << "<p class=\"note\">Each node's MFLOPS against the fleet's median of each row (" << f.rowkeys
      << " rows): a node's ratio is the median of its rows' ratios; a row is below the fleet where it is under its median by "
      << "more than the fleet's own spread there, at least " << int(100 * fleettolerance + 0.5) << "%"
      << (f.checked ? "; below the baseline " + htmltext(f.baselinename) + " where a row is under its median by more than its spread, at least 5%" : "")
      << ". Point at a node for its whole finding.</p>";
    o << "<h2>Standing out: " << odd.size() << " of " << f.nodes.size() << " nodes</h2>";
    std::vector<std::string> again;
    if (!odd.empty()) {
        o << "<table class=\"outliers\"><thead><tr><th class=\"text\">node</th><th class=\"text\">state</th><th>ratio</th><th>rows below</th>"
             "<th>failed rows</th><th>status</th><th class=\"text\">finding</th></tr></thead><tbody>";
        for (const fleetnode* n : odd) {
            again.push_back(n->name);
            char ratio[32] = "-";
            if (n->rows) snprintf(ratio, sizeof ratio, "%.2f", n->ratio);
            o << "<tr id=\"" << fragment(n->name) << "\" class=\"" << stateword(n->state) << "\" data-node=\"" << htmltext(n->name)
              << "\"><td class=\"text\">" << htmltext(n->name) << "</td><td class=\"text\">" << statename(n->state) << "</td><td>" << ratio
              << "</td><td>" << (n->rows ? std::to_string(n->below) + " of " + std::to_string(n->rows) : "-") << "</td><td>" << n->failed
              << "</td><td>" << (n->task == taskrecord::status ? std::to_string(n->status) : "-") << "</td><td class=\"text\">"
              << htmltext(n->finding);
            if (!n->verdicts.empty()) {
                o << "<div class=\"verdicts\">";
                for (const processorverdict& v : n->verdicts) o << htmltext(v.text) << "\n";
                o << "</div>";
            }
            o << "</td></tr>";
        }
        o << "</tbody></table><p>Run again: <code class=\"again\">" << htmltext(hostlist(again)) << "</code></p>";
    }
    o << "</body></html>\n";
    return o.str();
}
