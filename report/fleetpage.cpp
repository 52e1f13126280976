#include <cstdio>
#include <sstream>

#include "fleet.h"
#include "html.h"

static const char* const fleetstyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",sans-serif;margin:0 auto;max-width:1200px;padding:1rem;color:#222;line-height:1.35}
h1{font-size:1.5rem;margin:.2rem 0 .6rem}h2{font-size:1.2rem;margin:1.4rem 0 .4rem;border-bottom:1px solid #ccc}
p.note{font-size:.85rem;color:#555}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9rem}
th,td{padding:.15rem .5rem;border-bottom:1px solid #e4e4e4;text-align:right;white-space:nowrap}
th{background:#f3f3f3}td.text,th.text{text-align:left;white-space:normal}
.grid{display:flex;flex-wrap:wrap;gap:2px;font-size:.7rem}
.grid span{display:inline-block;min-width:4.2em;padding:1px 3px;border-radius:2px;text-align:center;color:#000}
.ok{background:#cfe8cf}.below{background:#ffd27a}.failed{background:#f4a0a0}.unfinished{background:#d2b8ee}.missing{background:#bbb;color:#333}
tr.failed td,tr.unfinished td,tr.missing td{color:#b00000}
@media print{body{max-width:none;padding:0;font-size:10pt}}
)";

// A node's kind for its colour: no log, failed (rows, a run or status), a run
// unfinished, no rows, below the fleet, or within it.
static const char* kindof(const fleetnode& n) {
    if (!n.haslog) return "missing";
    if (n.failed > 0 || n.status > 0 || n.result == "failed") return "failed";
    if (n.result == "unfinished") return "unfinished";
    if (n.rows == 0) return "missing";
    return n.standsout ? "below" : "ok";
}

std::string fleetpage(const fleetreport& given) {
    const fleetreport f = judged(given);
    const std::vector<const fleetnode*> odd = standingout(f);
    std::ostringstream o;
    o << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Zorbin fleet: " << f.nodes.size()
      << " nodes</title><style>" << fleetstyle << "</style></head><body>";
    o << "<h1>Zorbin fleet: " << f.nodes.size() << " nodes</h1><p class=\"note\">Each node's MFLOPS against the fleet's median of each row ("
      << f.rowkeys << " rows): a node's ratio is the median of its rows' ratios; a row is below the fleet where it is under its median by "
      << "more than the fleet's own spread there, at least " << int(100 * fleettolerance + 0.5) << "%.</p>";
    o << "<h2>Standing out: " << odd.size() << " of " << f.nodes.size() << " nodes</h2>";
    std::vector<std::string> again;
    if (!odd.empty()) {
        o << "<table class=\"outliers\"><thead><tr><th class=\"text\">node</th><th>ratio</th><th>rows below</th><th>failed rows</th>"
             "<th>status</th><th class=\"text\">finding</th></tr></thead><tbody>";
        for (const fleetnode* n : odd) {
            again.push_back(n->name);
            char ratio[32] = "-";
            if (n->rows) snprintf(ratio, sizeof ratio, "%.2f", n->ratio);
            o << "<tr class=\"" << kindof(*n) << "\" data-node=\"" << htmltext(n->name) << "\"><td class=\"text\">" << htmltext(n->name)
              << "</td><td>" << ratio << "</td><td>" << (n->rows ? std::to_string(n->below) + " of " + std::to_string(n->rows) : "-")
              << "</td><td>" << n->failed << "</td><td>" << (n->status >= 0 ? std::to_string(n->status) : "-")
              << "</td><td class=\"text\">" << htmltext(n->finding) << "</td></tr>";
        }
        o << "</tbody></table><p>Run again: <code class=\"again\">" << htmltext(hostlist(again)) << "</code></p>";
    }
    o << "<h2>Every node</h2><div class=\"grid\">";
    for (const fleetnode& n : f.nodes)
        o << "<span class=\"" << kindof(n) << "\" title=\"" << htmltext(n.name + ": " + n.finding) << "\">" << htmltext(n.name) << "</span>";
    o << "</div><p class=\"note\"><span class=\"ok\">&nbsp;within the fleet&nbsp;</span> <span class=\"below\">&nbsp;below it&nbsp;</span> "
         "<span class=\"failed\">&nbsp;failed rows, a failed run or a status&nbsp;</span> <span class=\"unfinished\">&nbsp;a run that did "
         "not finish&nbsp;</span> <span class=\"missing\">&nbsp;no log or no rows&nbsp;</span>; "
         "point at a node for its figures.</p></body></html>\n";
    return o.str();
}
