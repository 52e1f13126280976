// The columns of a comparison: runs of one program on one machine with one
// thread count, combined; rows keyed by test, words and operations.
#pragma once

#include <string>
#include <vector>

#include "logmodel.h"

struct column {
    std::string label;    // A, B, C, ...
    std::string machine;  // what makes two runs comparable, as text
    std::vector<const runrecord*> runs;
};

struct programtable {
    std::string title;
    std::vector<column> columns;
    std::vector<std::string> rowkeys;  // "test|words|ops" in order of first appearance
};

std::vector<programtable> groupruns(const logcontents& logs);

struct cellfigures {
    int count = 0;
    double median = 0, spread = 0;  // spread: (largest - smallest) / median
};
// The passed rows of the column's runs that carry key.
cellfigures figuresof(const column& c, const std::string& key);

std::string rowkey(const rowrecord& r);
void splitrowkey(const std::string& key, std::string* test, long long* words, int* ops);
