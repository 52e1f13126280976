// zorbin-report metrics: the logs' results as Prometheus's text format, the
// format node_exporter's textfile collector reads (written to a temporary
// name and renamed, so that a scrape never sees half a file). For each log
// and program (each device of a GPU run apart) its last run: how it came
// out and when, its rows' or reports' MFLOPS, the processors and devices
// that computed wrong words, the machine's state after its last row or
// report, and the build. Names and units as Prometheus's conventions ask;
// every label value escaped, so that no text from a log can add or change
// a series.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "logmodel.h"

using metriclabels = std::vector<std::pair<std::string, std::string>>;

// Families of series: each one's help, type and samples, written together in
// the order first added.
struct metricset {
    struct family {
        const char* help;
        const char* type;
        std::vector<std::string> samples;
    };
    std::vector<std::pair<std::string, family>> families;

    void add(const char* name, const char* help, const metriclabels& l, double value, const char* type = "gauge");
    std::string text() const;
};

std::string metricstext(const logcontents& logs);

// A label value as the text format takes it: backslash, double quote and
// line end escaped.
std::string labelvalue(const std::string& text);
