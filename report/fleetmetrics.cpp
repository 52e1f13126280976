// The fleet's judgement as metrics, for the textfile collector of the node
// that ran the job's summary: each node's state (a series for every state,
// 1 for the one it is in, as node_exporter writes a unit's states), its
// ratio to the fleet's median, and how many nodes are in each state.
#include <string>

#include "fleet.h"
#include "metrics.h"

std::string fleetmetrics(const fleetreport& given) {
    const fleetreport f = judged(given);
    metricset m;
    int counts[nodestatecount] = {};
    for (const fleetnode& n : f.nodes) counts[int(n.state)]++;
    for (const fleetnode& n : f.nodes) {
        for (int s = 0; s < nodestatecount; s++)
            m.add("zorbin_fleet_node_state", "Each node's state in the fleet job's summary: 1 for the state it is in.",
                  {{"node", n.name}, {"state", statename(nodestate(s))}}, n.state == nodestate(s));
    }
    for (const fleetnode& n : f.nodes)
        if (n.rows)
            m.add("zorbin_fleet_node_ratio", "The median of a node's rows' ratios to the fleet's median MFLOPS.", {{"node", n.name}}, n.ratio);
    for (int s = 0; s < nodestatecount; s++)
        m.add("zorbin_fleet_nodes", "The nodes of the fleet job in each state.", {{"state", statename(nodestate(s))}}, counts[s]);
    return m.text();
}
