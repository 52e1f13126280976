// A fleet's nodes against the fleet itself and a baseline: for each row
// (program, test, words, operations) the fleet's median of the nodes'
// medians and each node's ratio to it; each node's state, one of a fixed
// set that every output names alike, with what shows it; the nodes that do
// not pass named first and gathered into a host list to run again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "logmodel.h"

// A row stands below the fleet by more than the fleet's own spread there
// (its interquartile range over its median), and at least this share.
constexpr double fleettolerance = 0.05;

// From the worst: a node that computed wrong or ended on an error, one
// stopped, one killed or hung (no status and its log cut short), one whose
// log is missing, one that never ran, one below the baseline, one below the
// fleet, one that passed.
enum class nodestate { failed, stopped, killedorhung, nolog, neverran, belowbaseline, belowfleet, passed };
constexpr int nodestatecount = 8;
// "failed", "stopped", "killed or hung", "no log", "never ran", "below the
// baseline", "below the fleet", "passed".
const char* statename(nodestate s);
// The state as one word, for the page's classes: "failed", "stopped",
// "hung", "nolog", "never", "baseline", "fleet", "passed".
const char* stateword(nodestate s);

// What the fleet job recorded of a node's task: its exit status, or why it has none.
enum class taskrecord { none, status, running, nostatus, never };

struct fleetnode {
    std::string name;
    bool haslog = false;
    int rows = 0;    // row keys with a passed figure
    int below = 0;   // of those, below the fleet by more than the tolerance
    int failed = 0;  // failed rows
    double ratio = 0;  // the median of its rows' ratios to the fleet's median
    std::string result;    // the worst of its runs' results (runoutcome.h): "passed", "failed", "unfinished", "not run"; empty for none
    std::string reason;    // that run's reason
    std::string stoppedby; // the signal a run of its log names as its stop
    taskrecord task = taskrecord::none;
    int status = -1;       // the exit status the job recorded, -1 where none was given
    // Against the baseline: its rows that have a baseline row, those below
    // it, and the largest shortfall (a share).
    int baselinerows = 0, belowbaseline = 0;
    double worstshortfall = 0;
    std::vector<processorverdict> verdicts;  // its runs' verdicts on processors that computed wrong
    // Its GPU devices that failed, each run on several devices: the device
    // and what failed ("GPU 3 FAILED on multiprocessor 17", "GPU 1 ERROR").
    std::vector<int> faileddevices;
    std::vector<std::string> devicefailures;
    std::string bound;     // the processors its runs were bound to where fewer than the machine's: "processor 3 (1 of 16 online)"
    double quota = 0;      // the cgroup quota its runs ran under, in processors; 0 for none
    // Set by judging.
    nodestate state = nodestate::passed;
    std::string finding;   // "passed: 1.00 of the fleet median", "failed: wrong words on processor 5 ...", ...
    std::string label;     // the few words of its state its page cell shows: "1.00", "cpu 5", "hung", ...
};

struct fleetreport {
    std::string title;  // the job's own words: its id, program, options and start
    std::vector<fleetnode> nodes;  // in the order given
    int rowkeys = 0;
    bool checked = false;  // against a baseline
    std::string baselinename;
    bool checkpassed = false;  // the whole check against it (check.h)
    std::string checkfile;     // where its text was written, if anywhere
};

// The nodes as given (each one's log read into logs, its runs' source its
// name; a node in missing had no log to read), against the baseline where
// one is given.
fleetreport fleetof(const logcontents& logs, const std::vector<std::string>& nodes, const std::vector<std::string>& missing,
                    const baseline* base = nullptr);

// Takes the fleet job's record of the nodes' tasks: "NODE STATUS" lines, the
// status a number from 0 to 255 or "running" (still running at the end),
// "nostatus" (its task ended without one: killed) or "never" (no task
// started there). Other lines are left alone.
void takestatuses(const std::string& text, fleetreport* f);

// The report with each node's state, finding and label.
fleetreport judged(fleetreport f);
// The nodes of a judged report that do not pass, the worst state first,
// within one the lowest ratio first.
std::vector<const fleetnode*> standingout(const fleetreport& f);
// "1 failed, 2 no log, 5 passed": the states that occur, the worst first, and the passed.
std::string statecounts(const fleetreport& f);

// The judged nodes as Prometheus's text format (fleetmetrics.cpp).
std::string fleetmetrics(const fleetreport& f);

// Slurm's host list of names: "node[3,5]", "node[01-03],gpu7".
std::string hostlist(const std::vector<std::string>& names);

// The text: the title, how many nodes are in each state, the nodes that do
// not pass, then every node, then the host list to run again.
void writefleet(FILE* out, const fleetreport& f);
// The same as JSON, for monitoring.
std::string fleetjson(const fleetreport& f);
// Each node's "NODE STATUS STATE" line, STATUS "-" where it has none.
std::string fleetstates(const fleetreport& f);
// The same as one self-contained page for an operator: the title, the
// count of each state, a grid of every node that shows each one's state,
// then the nodes that do not pass with their findings and verdict lines;
// small enough for a thousand nodes.
std::string fleetpage(const fleetreport& f);
