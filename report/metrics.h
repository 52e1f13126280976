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

#include "logmodel.h"

std::string metricstext(const logcontents& logs);

// A label value as the text format takes it: backslash, double quote and
// line end escaped.
std::string labelvalue(const std::string& text);
