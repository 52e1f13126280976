#include "optiontable.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "options.h"
#include "textformat.h"

static void applyvalue(const optiondef& d, int v, optionvalue* o) {
    o->read = v;
    if (d.choices) {
        bool allowed = false;
        for (int i = 0; i < d.nchoices; i++) allowed = allowed || d.choices[i] == v;
        if (allowed)
            o->value = v;
        else
            o->invalid = true;
    } else if (v > d.above) {
        o->value = v;
    }
}

static void clamp(const optiondef& d, optionvalue* o) {
    if (o->value < d.lowest) o->value = d.lowest;
    if (o->value > d.highest) o->value = d.highest;
}

void readoptiontable(int argc, char** argv, int maxpairs, const optiondef* table, int count, optionvalue* out) {
    for (int i = 0; i < count; i++) out[i] = {table[i].start, table[i].noread, false, false, nullptr, nullptr};
    for (int p = 0; p < maxpairs; p++) {
        const int word = 1 + 2 * p;
        if (word >= argc) break;
        const bool hasvalue = word + 1 < argc;
        const char letter = char(toupper((unsigned char)argv[word][0]));
        for (int i = 0; i < count; i++) {
            const optiondef& d = table[i];
            if (d.letter != letter) continue;
            optionvalue* o = &out[i];
            if (!hasvalue) {
                if (d.flag) {  // as if its start value had been given
                    o->given = true;
                    o->text = nullptr;
                    o->value = d.start;
                    clamp(d, o);
                }
                break;
            }
            if (d.flag) o->given = true;  // a flag counts whatever its value says
            o->text = argv[word + 1];
            int v = 0;
            bool beyond = false;
            const bool readable = readinteger(argv[word + 1], &v, &beyond);
            if (!readable && d.unreadable == nonnumber::keeps) break;
            if (!readable) v = 0;
            o->ranged = beyond ? argv[word + 1] : nullptr;
            o->given = true;
            applyvalue(d, v, o);
            clamp(d, o);
            break;
        }
    }
}

const optiondef* optionnamed(const optiondef* table, int count, char letter) {
    for (int i = 0; i < count; i++)
        if (table[i].letter == letter) return &table[i];
    return nullptr;
}

std::string optionusage(const optiondef* table, int count) {
    std::string out;
    for (int i = 0; i < count; i++) {
        out += textf("  %c %-8s ", table[i].letter, table[i].name);
        for (const char* c = table[i].usage; *c; c++) out += *c == '\n' ? std::string("\n") + std::string(13, ' ') : std::string(1, *c);
        out += "\n";
    }
    return out;
}
