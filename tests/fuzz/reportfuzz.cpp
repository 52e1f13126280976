#include "reportfuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "check.h"
#include "html.h"
#include "logmodel.h"
#include "outputs.h"
#include "outsidetext.h"

namespace {

// What a writer printed to a FILE*.
template <class F>
std::string written(F write) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) abort();
    write(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// UTF-8 with no control character but the line end.
void expecttext(const std::string& s) {
    if (!validutf8(s)) abort();
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\n') || c == 0x7F) abort();
}

FILE* memoryfile(const uint8_t* data, size_t size) {
    // fmemopen takes no empty buffer.
    static const char empty[1] = {0};
    return size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(const_cast<char*>(empty), 0, "rb");
}

}  // namespace

void fuzzreport(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    logcontents whole, streamed;
    readlog("fuzz", text, &whole);
    if (FILE* in = memoryfile(data, size)) {
        readlogfile("fuzz", in, &streamed);
        fclose(in);
    }
    // Read in one piece or in reads of 64 KiB, the same runs and problems.
    if (whole.runs.size() != streamed.runs.size() || whole.problems.size() != streamed.problems.size()) abort();
    baseline fromjson;
    if (FILE* in = memoryfile(data, size)) {
        baselinefromjson(in, &fromjson);
        fclose(in);
    }
    baseline fromlogs;
    baselinefromlogs(whole, &fromlogs);
    expecttext(written([&](FILE* out) { writesummaries(out, whole); }));
    expecttext(written([&](FILE* out) { writecsv(out, whole); }));
    expecttext(written([&](FILE* out) { writejson(out, whole); }));
    expecttext(written([&](FILE* out) { writecomparison(out, whole); }));
    expecttext(written([&](FILE* out) { writecheck(out, fromlogs, whole, -1, 1); }));
    expecttext(written([&](FILE* out) { writecheck(out, fromjson, whole, 0.1, 1); }));
    expecttext(htmlpage(whole));
}
