#include "bothstreams.h"

#include <cstdarg>

void writeboth(FILE* log, order first, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (first == order::logfirst && log) fputs(text, log);
    fputs(text, stdout);
    if (first == order::consolefirst && log) fputs(text, log);
}
