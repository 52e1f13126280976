// The reliability mode: a calibrated 32-operation test repeated in reports of
// a fixed length, every word verified after each report.
#pragma once

#include "gpustate.h"

void reliabilitymode(gpustaterecord& gpustate, gpurunrecord& gpurun);

// Calls of runtest per report for a calibrated call of t1 seconds, at least
// one; a timer that did not advance gives one call.
int callsperreport(int seconds, double t1);
// Number of reports in minutes at one every seconds, at least 1.
int reportcount(int minutes, int seconds);
