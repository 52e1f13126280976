#include "variedwords.h"

#include "bothstreams.h"
#include "loglines.h"
#include "variedstart.h"

void drawreportpool(reportpool* pool, uint64_t seed, int report, int first, int words) {
    const int size = poolsizefor(words);
    pool->starts.resize(size_t(size));
    pool->offset = 0;
    if (size == variedpoolsize) {
        fillpool(pool->starts.data(), size, seed, uint64_t(report));
        pool->offset = first % variedpoolsize;
    } else {
        for (int i = 0; i < size; i++) pool->starts[size_t(i)] = variedstart<tarnel::word>(seed, uint64_t(report), uint64_t((first + i) % variedpoolsize));
    }
    pool->answers.assign(size_t(size), tarnel::word(0));
    pool->other.assign(size_t(size), tarnel::word(0));
}

rowwords poolwords(const reportpool& pool, int first) {
    rowwords w;
    w.starts = pool.starts.data();
    w.answers = pool.answers.data();
    w.other = pool.other.data();
    w.size = int32_t(pool.starts.size());
    w.offset = pool.offset;
    w.first = first;
    return w;
}

void watchanswers(processorwatch* w, const std::vector<int>& processors) {
    w->answeron = processors;
    w->answerplaces.clear();
    for (int p : processors) w->answerplaces.push_back(readprocessorplace(p));
}

static processorplace placeof(const processorwatch& w, int processor) {
    for (size_t i = 0; i < w.answeron.size(); i++)
        if (w.answeron[i] == processor) return w.answerplaces[i];
    return processorplace();
}

answerplan reportanswerplan(const processorwatch& w, const rowrun& row) {
    std::vector<int> on;
    if (row.places && row.nthreads > 1) {
        for (int s = 0; s < row.nthreads && s < int(row.from.size); s++) on.push_back(row.places->wanted[s]);
    } else {
        const answerprocessors two = answerpair(w.answeron, w.answerplaces);
        if (two.first >= 0) on.push_back(two.first);
        if (two.second >= 0) on.push_back(two.second);
    }
    std::vector<processorplace> places;
    for (int p : on) places.push_back(placeof(w, p));
    return planpoolanswers(on, places);
}

void computepoolanswers(reportpool* pool, processorwatch* w, FILE* log, const rowrun& row, int report) {
    const answerplan plan = reportanswerplan(*w, row);
    const poolanswer r = poolanswers(pool->starts.data(), int(pool->starts.size()), row.passes, row.testnum, plan, pool->answers.data(),
                                     pool->other.data(), w->answeron, w->answerplaces);
    if (r.differing == 0) return;
    char settled[160];
    if (r.wrong >= 0)
        snprintf(settled, sizeof settled, loglines::answerssettled, r.third, r.wrong == r.first ? r.second : r.first, r.wrong);
    else
        snprintf(settled, sizeof settled, "%s", loglines::answersunsettled);
    writeboth(log, order::logfirst, loglines::answersdiffered, report, r.differing, int(pool->starts.size()), r.first, r.second, settled,
              r.unsettled);
    noteanswerfault(w, r.wrong, r.differing, report, r.first, r.second);
}
