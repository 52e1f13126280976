// What zorbin-report reads from the suite's logs: runs, with the machine
// they ran on, their rows, reliability reports, check records and errors.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct machinerecord {
    std::string processor;  // the processor line without its measured clock
    int mhz = 0;            // the measured clock
    std::string cpuline;    // vendor, feature and model codes
    std::string os;         // the operating-system line
    int memorymb = 0;       // physical memory
    int cpus = 0;           // processors the run could use
    double quotaprocessors = 0;  // the cgroup quota on them, where the log names one
    std::string bound;      // where they are fewer than the machine's: "processor 3 (1 of 16 online)"
    std::string device;     // the GPU's device line, GPU runs only
};

struct rowrecord {
    int line = 0;  // in its file, counted from 1
    std::string test;
    long long words = 0;
    int ops = 0;
    long long passes = 0;
    double seconds = 0;
    double mflops = 0;
    std::string first;  // the first result as printed; empty for a failed row
    bool passed = false;
    int report = 0;      // in a reliability run: the report's number, from 1; 0 in a table
    double minutes = 0;  // in a reliability run: minutes from the first report's start to this one's end
    long long wrongwords = -1;  // a GPU report's count of wrong words; -1 where the log gives none
    // The machine's state after the report, or after the table for a table's rows.
    double clockmhz = 0;  // the clock measured under load; 0 where none was
    double withinlowest = 0, withinhighest = 0;  // the clock sampled within the report; 0 where not
    bool hastemperature = false;
    double temperature = 0;  // the hottest processor reading, degrees C
    std::string temperaturelabel;
    bool hastemperaturelimit = false;
    double temperaturelimit = 0;  // the hottest sensor's limit, degrees C
    int lostsensors = 0;          // sensors read before that the state line could not read
    // The processors' power since the last state line, all counters' and
    // each one's as written ("package 0 118.0 W, package 1 94.4 W"); -1 where
    // not measured. Why the energy could not be read, where the line says so.
    double powerwatts = -1;
    std::string powerzones;
    std::string energyunreadable;
    // Shares of the time since the last state line, in percent, and the
    // cgroup quota in processors; -1 where the line gives none.
    double stealpercent = -1;
    double processortimepercent = -1;  // of the workers' time, that they ran
    double pressurepercent = -1;
    double quotaprocessors = -1;
    double throttledpercent = -1;
    // Memory errors (corrected and uncorrected) and machine-check exceptions
    // since the last state line; 0 where it names none.
    long long memoryerrors = 0, machinechecks = 0;
    // The items of a newer build's state line this reader does not know, as
    // written (each begins with its word), between the line's separators.
    std::string otherstate;
};

struct reliabilityreport {
    int line = 0;
    int number = 0;
    double seconds = 0;
    double mflops = 0;
    long long errors = 0;
    long long firstindex = -1;  // first wrong word, -1 for none
    std::string firstvalue;
    std::string where;  // where the words that are not the known answer were computed, as written; empty for none
};

// A CPU reliability run's verdict on a processor that computed a wrong word.
struct processorverdict {
    int line = 0;
    int processor = 0;
    std::string place;  // "package 0, core 5, thread 0, APIC 10, microcode 0x8001250", as the system showed it
    long long wrongwords = 0;
    int reports = 0;     // reports with its wrong words
    int ofreports = 0;   // reports of the run
    int firstreport = 0;
    std::string kind;    // "processor", "under load", "memory", "core", "not reproduced", "not retested", "whole run",
                         // "undecided", "known answers" (a processor that computed varied words' known answers wrong),
                         // or "from reports" (a run without verdicts: its reports' lines totalled); memory and core
                         // verdicts have no processor (-1)
    std::string finding; // what follows the bits: "again in 9 of 10 retests, right in 10 of 10 on processor 6: ..."
    std::string replay;  // varied words: the command that replays its first failing words ("tarnel-sse D 7/3/20000/5/10-90")
    std::string text;    // the line without its leading blanks
};

enum class runkind { cpu, quorv, gpu };

struct runrecord {
    std::string file;
    std::string source;  // what the file is called in a comparison: the shortest distinct part of its path, or the user's label
    int line = 0;  // where the run starts
    runkind kind = runkind::cpu;
    std::string title;  // the program and build title
    std::string date;
    std::string build;  // the compiler line ("Compiled by ...", "Via ..."), where the log has one
    int threads = 0;  // worker threads; threads per block for the GPU
    int wordbytes = 4;  // a CPU run's words, from its table's heading: 4, or 8 in double precision
    bool reliability = false;  // a reliability run: its rows are its reports
    int reliabilityminutes = 0;
    machinerecord machine;
    std::vector<rowrecord> rows;  // a GPU reliability run's reports are rows too, with their numbers
    std::vector<reliabilityreport> reports;
    std::vector<std::string> unexpected;    // "First Unexpected Results" records
    std::vector<std::string> wronganswers;  // "First Results Not The Known Answer" records
    std::vector<std::string> errors;        // ERROR and failure lines
    std::string notes;                      // option messages before the run
    double limitmflops = 0;                 // the wide builds' arithmetic limit; 0 for none
    std::string limitline;                  // its line as written, without the leading blanks
    double peakmflops = 0;                  // the vector builds' peak line; 0 for none
    std::string peakline;                   // its line as written, without the leading blanks
    bool ended = false;                     // its end was written
    std::string stoppedby;                  // the signal that stopped it, or empty
    bool endedonerror = false;              // it ended on a failure of its own
    int errorstatus = 0;                    // the exit status its error end names
    bool cannotrun = false;                 // the record of a build this processor cannot run
    bool extratestsnotrun = false;          // a GPU table that left its six extra tests out
    bool referencewrong = false;            // a GPU reliability run whose reports are checked against a word that is not the known answer
    // A CPU reliability run: the processors its workers were bound to, its
    // verdicts, or the line that no processor computed a wrong word.
    std::string boundto;
    std::vector<processorverdict> verdicts;
    std::string noverdict;  // "15 processors, each ran every slice"; empty where not written
    int uncertainreports = 0;  // reports with a worker found off its processor
    std::string unscreened;    // the processors no worker computed on, and why
    // Each processor's wrong words and retests as the reports wrote them,
    // which give the verdicts of a run that has none (killed, cut short).
    struct reportedprocessor {
        long long wrongwords = 0;
        int reports = 0, firstreport = 0, lastreport = 0;
        int retests = 0, retestwrong = 0, other = -1, otherretests = 0, otherwrong = 0;
        std::string bits;
    };
    std::map<int, reportedprocessor> reported;
    bool verdictswritten = false;  // a verdict line came, read or damaged
    int lastuncertain = 0;
    // A CPU reliability run's words: "uniform", "varied" (from seed, a new
    // one where newseed) or "replay" (of one verdict's words, replayof its
    // heading); startvalues: the distinct start values, each a path of its
    // own through the formula, in each report (1 for the uniform words).
    std::string wordsmode, seed, replayof;
    bool newseed = false;
    int startvalues = 0;
    // Varied words: the reports whose known answers differed between the
    // processors that computed them, and the end's lines on it.
    int answerreports = 0;
    std::vector<std::string> answerfaults;
    // The end's lines on the machine: the reports that got too little
    // processor time, where the clock throttled, the machine checks and the
    // sensors that could no longer be read, as written; empty where none.
    std::string lowshare, throttled, machinechecks, lostsensors;
    std::string nodevice;  // a GPU run that found no device: why, in the log's words
    // A GPU run of several devices at once is read as one run per device
    // (device from 0; -1 for a run of one device that named none), with the
    // device's identity, its outcome in the end's list, and the verdict on
    // where its wrong words were computed, as written.
    int device = -1;
    std::string deviceuuid, devicepci, deviceoutcome, whereverdict;
    // While such a run is read: its devices' lines in the report and the end.
    struct devicenames {
        std::string line, uuid, pci, outcome;
    };
    std::map<int, devicenames> devicesnamed;
    // Energy: why the run's counters could not be read ("root only since
    // Linux 5.10"); the MFLOPS per watt of a table's fastest row or the
    // median of a reliability run's reports, and its line as written.
    std::string energyunreadable;
    double mflopsperwatt = 0;
    std::string perwattline, powerline;
    std::string devicepowerline;  // a GPU's, from its total energy
    int throttledreport = 0;   // the report the throttled line names; 0 for none
    double throttledfrom = 0;  // the first reports' clock it fell from, MHz
};

struct readproblem {
    std::string file;
    int line;  // 0 for the file as a whole
    std::string what;
    bool cutshort = false;  // a run whose end is missing: every line read, the run unfinished
};

struct logcontents {
    std::deque<runrecord> runs;  // grows without moving the runs read
    std::vector<readproblem> problems;
    // What the reader left unread without the line being damaged: a newer
    // build's figure. Named, but no problem.
    std::vector<readproblem> notices;
    // Where set, called with each run as the reader finishes it, and its
    // index in runs: outputs written run by run are written from it, and
    // may then empty the run.
    std::function<void(runrecord&, size_t)> finished;
};

// The longest line a log's reader holds; a longer one is damaged and skipped.
constexpr size_t longestline = 65536;

// Reads one log (written on Linux or Windows, CRLF ends included) from its
// text, or piece by piece from a stream, holding no more than one line of it;
// what cannot be read becomes a problem naming the line, the rest is read.
void readlog(const std::string& file, const std::string& text, logcontents* out);
// The stream's reader takes the bytes already read from it (head) first.
void readlogfile(const std::string& file, FILE* in, logcontents* out, std::string_view head = {});

// The rows that are no GPU report: what a run's table holds.
inline bool isreportrow(const runrecord& r, const rowrecord& row) { return r.kind == runkind::gpu && row.report > 0; }

const char* kindname(runkind k);
// How a run ended, as every output names it: ended, stopped, error or cut short.
const char* endingof(const runrecord& r);
