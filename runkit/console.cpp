#include "console.h"

#include <cstdio>
#include <ctime>

#include "platform.h"

void datetext(char out[26]) {
    time_t now = time(nullptr);
    const char* text = ctime(&now);  // the main thread's only use
    if (text)
        snprintf(out, 26, "%s", text);
    else
        snprintf(out, 26, "%-24s\n", "?");
}

void waitenter() {
    fflush(stdout);
    (void)getchar();
}

void waitkey() {
    fflush(stdout);
    readkey();
}
