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

// The one place that computed (among others) every wrong word of every
// report, or -1 where none or several did.
int onlyplace(const std::vector<wherefinding>& where) {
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
    return common.size() == 1 ? common[0] : -1;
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

}  // namespace

std::string whereverdict(const std::vector<wherefinding>& where, int reports) {
    if (where.empty()) return "";
    const long long words = wrongof(where);
    const int place = onlyplace(where);
    const std::vector<std::pair<int, long long>> places = allplaces(where);
    if (place >= 0 && (where.size() == 1 || !samewords(where)))
        return textf(loglines::gpuwherefollows, words, words == 1 ? "" : "s", int(where.size()), reports, whereword(), place,
                     whereword(), place);
    if (where.size() > 1 && samewords(where) && places.size() > 1)
        return textf(loglines::gpuwherestays, words, words == 1 ? "" : "s", where[0].firstword, where[0].lastword,
                     int(where.size()), reports, int(places.size()), whereword());
    return textf(loglines::gpuwherespread, words, words == 1 ? "" : "s", int(where.size()), reports,
                 wherelist(places, whereword()).c_str());
}

std::string whereshort(const std::vector<wherefinding>& where, long long wrongwords) {
    if (where.empty()) return "";
    const int place = onlyplace(where);
    const std::vector<std::pair<int, long long>> places = allplaces(where);
    if (place >= 0 && (where.size() == 1 || !samewords(where)))
        return textf("%lld wrong word%s on %s %d", wrongwords, wrongwords == 1 ? "" : "s", whereword(), place);
    if (where.size() > 1 && samewords(where) && places.size() > 1)
        return textf("%lld wrong word%s at the same words on %zu %ss: memory", wrongwords, wrongwords == 1 ? "" : "s",
                     places.size(), whereword());
    return textf("%lld wrong word%s, most on %s %d", wrongwords, wrongwords == 1 ? "" : "s", whereword(), places[0].first);
}
