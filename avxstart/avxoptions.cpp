#include "avxoptions.h"

#include <climits>
#include <cstdint>

#include "tarneloptions.h"

// kestrel's own table: avxstart reads R, T, M and D by kestrel's rules.
avxoptions computeavxoptions(int argc, char** argv, int cpucount) {
    optionvalue v[tarneloptioncount];
    readoptiontable(argc, argv, 4, tarneloptiontable(tarnelrules::vector), tarneloptioncount, v);
    avxoptions o = {v[0].value, v[1].value, v[2].value, v[0].ranged, v[1].ranged, v[2].ranged, v[3].given, v[3].text};
    // kestrel itself keeps a processor count above 64 within its thread table.
    if (v[1].read == 99) o.threads = cpucount;
    if (v[0].read == 0) {
        int64_t p = int64_t(o.passes) * (cpucount > 0 ? cpucount : 1);
        o.passes = p > INT_MAX ? INT_MAX : int(p);
    }
    return o;
}
