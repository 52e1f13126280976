// The columns of a comparison: per program (reliability runs apart), the
// runs of one source (a file, or the files the user gave one label) with one
// machine, thread count and build, combined; rows keyed by test, words and
// operations.
#pragma once

#include <compare>
#include <map>
#include <string>
#include <vector>

#include "logmodel.h"

struct rowkey {
    std::string test;
    long long words = 0;
    int ops = 0;
    auto operator<=>(const rowkey&) const = default;
};

struct column {
    std::string label;    // A, B, C, ...
    std::string source;   // the file's label
    std::string machine;  // the machine and thread count, as text
    std::string build;    // the compiler line
    std::vector<const runrecord*> runs;
    std::vector<std::vector<double>> passed;  // per row key: the passed rows' MFLOPS
    std::vector<int> failed;                  // per row key: how many rows failed
};

struct programtable {
    std::string title;
    bool reliability = false;
    std::vector<column> columns;
    std::vector<rowkey> rowkeys;  // in order of first appearance
    bool buildsdiffer = false;    // the columns' builds are not all one
};

std::vector<programtable> groupruns(const logcontents& logs);
// The same built run by run: a run added keeps its place in runs (the
// column points at it), but its rows may be let go once added.
struct rungroups {
    std::vector<programtable> tables;
    std::vector<std::map<rowkey, size_t>> keyindex;  // per table: each row key's place
};
void addtogroups(rungroups* g, const runrecord& r);

// The letters of the column at place n, from 0: A, B, ..., Z, AA, AB, ...
std::string columnletters(size_t n);

struct cellfigures {
    int count = 0;
    int failed = 0;
    double median = 0, spread = 0;  // spread: (largest - smallest) / median
    double lowest = 0;              // the smallest: a collapse the median and spread hide
};
cellfigures figuresof(const column& c, size_t key);
cellfigures figuresofvalues(std::vector<double> v);

// What a column's legend says: its source, machine and threads (and build,
// where the table's builds differ).
std::string columntext(const programtable& t, const column& c);
std::string tabletitle(const programtable& t);
