/*
 * Formats text for the console and the run log. With a negative device number it goes straight to
 * the stream. Otherwise it gathers in the outlet's pending string for that stream, and ended lines
 * go out tagged under the shared lock, so lines of different devices don't mix.
 */
#include "deviceoutput.h"

#include <cstdarg>
#include <cstring>

#include "loglines.h"

// Sends the ended lines of pending to stream, each with the device's tag;
// an empty line is the tag alone, without its trailing blank.
static void sendlines(const gpuoutlet& out, std::string* pending, FILE* stream) {
    size_t at = 0;
    for (size_t end; (end = pending->find('\n', at)) != std::string::npos; at = end + 1) {
        char tag[24];
        snprintf(tag, sizeof tag, loglines::gpudevicetag, out.device);
        if (end == at) tag[strlen(tag) - 1] = 0;
        fprintf(stream, "%s%.*s\n", tag, int(end - at), pending->data() + at);
    }
    // Text after the last line end stays for a later call: "ab\ncd" sends "ab" and keeps "cd".
    pending->erase(0, at);
}

static void add(gpuoutlet& out, bool tolog, const char* format, va_list args) {
    if (out.device < 0) {
        FILE* stream = tolog ? out.log->file : stdout;
        if (stream) vfprintf(stream, format, args);
        return;
    }
    // The whole text, however long (the end's lists of wrong words run to
    // a few kilobytes): a cut line would be a damaged one.
    va_list again;
    // The first vsnprintf uses up args; formatting a second time needs its own copy.
    va_copy(again, args);
    char text[2000];
    const int length = vsnprintf(text, sizeof text, format, args);
    std::string& pending = tolog ? out.logtext : out.console;
    // The length leaves out the terminating null: 1999 characters fit, 2000 take the second pass.
    if (length >= int(sizeof text)) {
        const size_t before = pending.size();
        pending.resize(before + size_t(length) + 1);
        vsnprintf(pending.data() + before, size_t(length) + 1, format, again);
        pending.resize(before + size_t(length));
    } else if (length > 0) {
        pending += text;
    }
    va_end(again);
    // The pending text is changed before the lock is taken, so one outlet must not be used by two
    // threads at once.
    if (pending.find('\n') == std::string::npos) return;
    FILE* stream = tolog ? out.log->file : stdout;
    std::lock_guard<std::mutex> g(*out.lock);
    // With no log file open, the text is dropped, an unended tail included.
    if (stream)
        sendlines(out, &pending, stream);
    else
        pending.clear();
}

void outlog(gpuoutlet& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(out, true, format, args);
    va_end(args);
}

void outconsole(gpuoutlet& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(out, false, format, args);
    va_end(args);
}

void outboth(gpuoutlet& out, order first, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    add(out, first == order::logfirst, format, args);
    add(out, first != order::logfirst, format, again);
    va_end(again);
    va_end(args);
}

void outshow(gpuoutlet& out) {
    if (out.device < 0) fflush(stdout);
}

// An unended line stays pending; flushing does not send it.
void outflush(gpuoutlet& out) {
    if (out.device < 0) {
        fflush(stdout);
        flushrunlog(out.log);
        return;
    }
    std::lock_guard<std::mutex> g(*out.lock);
    fflush(stdout);
    flushrunlog(out.log);
}
