// A fleet's nodes against the fleet itself: for each row (program, test,
// words, operations) the fleet's median of the nodes' medians, each node's
// ratio to it, and the nodes that stand out (no log, no rows, failed rows,
// or below the fleet on half of their rows or more), named first with the
// reason and gathered into a host list to run again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "logmodel.h"

// A row stands below the fleet by more than the fleet's own spread there
// (its interquartile range over its median), and at least this share.
constexpr double fleettolerance = 0.05;

struct fleetnode {
    std::string name;
    bool haslog = false;
    int rows = 0;    // row keys with a passed figure
    int below = 0;   // of those, below the fleet by more than the tolerance
    int failed = 0;  // failed rows
    double ratio = 0;  // the median of its rows' ratios to the fleet's median
    std::string nodevice;  // a GPU run's reason that it found no device
    std::string result;    // the worst of its runs' results (runoutcome.h): "passed", "failed", "unfinished", "not run"; empty for none
    std::string reason;    // that run's reason
    int status = -1;       // the exit status the job recorded, -1 where none was given
    bool standsout = false;
    std::string finding;   // "0.70 of the fleet median on 9 of 9 rows", "no log", ...
};

struct fleetreport {
    std::vector<fleetnode> nodes;  // in the order given
    int rowkeys = 0;
};

// The nodes as given (each one's log read into logs, its runs' source its
// name; a node in missing had no log to read).
fleetreport fleetof(const logcontents& logs, const std::vector<std::string>& nodes, const std::vector<std::string>& missing);

// The report with each node's finding and whether it stands out.
fleetreport judged(fleetreport f);
// The nodes of a judged report that stand out: those without a log or rows
// first, then those that failed or ended with a status, then the lowest ratio.
std::vector<const fleetnode*> standingout(const fleetreport& f);

// Slurm's host list of names: "node[3,5]", "node[01-03],gpu7".
std::string hostlist(const std::vector<std::string>& names);

// The text: the nodes that stand out first, then every node, then the host
// list to run again.
void writefleet(FILE* out, const fleetreport& f);
// The same as JSON, for monitoring.
std::string fleetjson(const fleetreport& f);
// The same as one self-contained page: the nodes that stand out in a table,
// then a grid of every node, each cell coloured by its finding and naming it
// when pointed at; small enough for a thousand nodes.
std::string fleetpage(const fleetreport& f);
