#include "whereverdict.h"

#include <cstdio>
#include <algorithm>
#include <map>

#include "gpudevice.h"
#include "loglines.h"
#include "textformat.h"

const char* whereword() { return gpurecordswhere() ? "multiprocessor" : "work-group"; }

std::string wherelist(const std::vector<std::pair<int, long long>>& places, const char* word) {
    std::string text;
    const size_t shown = places.size() < 6 ? places.size() : 6;
    for (size_t i = 0; i < shown; i++)
        text += textf("%s%s %d (%lld word%s)", i ? ", " : "", word, places[i].first, places[i].second,
                      places[i].second == 1 ? "" : "s");
    if (places.size() > shown) text += textf(" and %zu more", places.size() - shown);
    return text;
}

namespace {

// The places that computed (among others) every wrong word of every report.
std::vector<int> commonplaces(const std::vector<wherefinding>& where) {
    std::vector<int> common;
    for (const auto& p : where[0].places)
        if (p.second == where[0].words) common.push_back(p.first);
    for (const wherefinding& f : where)
        common.erase(std::remove_if(common.begin(), common.end(),
                                    [&](int place) {
                                        return std::none_of(f.places.begin(), f.places.end(), [&](const auto& p) {
                                            return p.first == place && p.second == f.words;
                                        });
                                    }),
                     common.end());
    std::sort(common.begin(), common.end());
    return common;
}

// Whether every report with wrong words had them at the same words (the
// same count, first and last word).
bool samewords(const std::vector<wherefinding>& where) {
    for (const wherefinding& f : where)
        if (f.words != where[0].words || f.firstword != where[0].firstword || f.lastword != where[0].lastword) return false;
    return true;
}

// Every place of the run with its wrong words, most first.
std::vector<std::pair<int, long long>> allplaces(const std::vector<wherefinding>& where) {
    std::map<int, long long> total;
    for (const wherefinding& f : where)
        for (const auto& p : f.places) total[p.first] += p.second;
    std::vector<std::pair<int, long long>> places(total.begin(), total.end());
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return places;
}

long long wrongof(const std::vector<wherefinding>& where) {
    long long n = 0;
    for (const wherefinding& f : where) n += f.words;
    return n;
}

// What the findings say, decided once for the verdict and the end's list:
// one place computed them all (the words moving, or one report); several
// places each computed every one (their blocks ran on each of them in the
// report's launches), so which computes wrong is not known; they stay at
// the same words on several places (memory); or they are spread.
struct wherejudgement {
    enum { follows, unplaced, stays, spread } kind;
    std::vector<int> common;                        // the places that computed every wrong word
    std::vector<std::pair<int, long long>> places;  // every place, most first
};

wherejudgement judge(const std::vector<wherefinding>& where) {
    wherejudgement j = {wherejudgement::spread, commonplaces(where), allplaces(where)};
    const bool same = where.size() > 1 && samewords(where);
    if (j.common.size() > 1)
        j.kind = wherejudgement::unplaced;
    else if (j.common.size() == 1 && !same)
        j.kind = wherejudgement::follows;
    else if (same && j.places.size() > 1)
        j.kind = wherejudgement::stays;
    return j;
}

// "0, 1, 2, 3", at most six, then "and 4 more".
std::string numberlist(const std::vector<int>& numbers) {
    std::string text;
    const size_t shown = numbers.size() < 6 ? numbers.size() : 6;
    for (size_t i = 0; i < shown; i++) text += textf("%s%d", i ? ", " : "", numbers[i]);
    if (numbers.size() > shown) text += textf(" and %zu more", numbers.size() - shown);
    return text;
}

}  // namespace

std::string whereverdict(const std::vector<wherefinding>& where, int reports) {
    if (where.empty()) return "";
    const long long words = wrongof(where);
    const wherejudgement j = judge(where);
    if (j.kind == wherejudgement::follows)
        return textf(loglines::gpuwherefollows, words, words == 1 ? "" : "s", int(where.size()), reports, whereword(),
                     j.common[0], whereword(), j.common[0]);
    if (j.kind == wherejudgement::unplaced)
        return textf(loglines::gpuwhereunplaced, words, words == 1 ? "" : "s", int(where.size()), reports,
                     int(j.common.size()), whereword(), numberlist(j.common).c_str());
    if (j.kind == wherejudgement::stays)
        return textf(loglines::gpuwherestays, words, words == 1 ? "" : "s", where[0].firstword, where[0].lastword,
                     int(where.size()), reports, int(j.places.size()), whereword());
    return textf(loglines::gpuwherespread, words, words == 1 ? "" : "s", int(where.size()), reports,
                 wherelist(j.places, whereword()).c_str());
}

std::string whereshort(const std::vector<wherefinding>& where, long long wrongwords) {
    if (where.empty()) return "";
    const wherejudgement j = judge(where);
    const char* plural = wrongwords == 1 ? "" : "s";
    if (j.kind == wherejudgement::follows) return textf("%lld wrong word%s on %s %d", wrongwords, plural, whereword(), j.common[0]);
    if (j.kind == wherejudgement::unplaced)
        return textf("%lld wrong word%s on one of %ss %s", wrongwords, plural, whereword(), numberlist(j.common).c_str());
    if (j.kind == wherejudgement::stays)
        return textf("%lld wrong word%s at the same words on %zu %ss: memory", wrongwords, plural, j.places.size(), whereword());
    return textf("%lld wrong word%s, most on %s %d", wrongwords, plural, whereword(), j.places[0].first);
}
