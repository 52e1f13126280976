#include "console.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform.h"

// The classic form of C's asctime ("Fri Jan  1 00:47:50 2027\n"), written
// here: the Windows runtime's pads the day with a zero ("Jan 01").
static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void datetext(char out[26]) {
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    time_t now = time(nullptr);
    const tm* t = localtime(&now);  // the main thread's only use
    if (t && t->tm_wday >= 0 && t->tm_wday < 7 && t->tm_mon >= 0 && t->tm_mon < 12 && t->tm_year >= -1900 && t->tm_year <= 8099)
        snprintf(out, 26, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[t->tm_wday], months[t->tm_mon], t->tm_mday, t->tm_hour, t->tm_min,
                 t->tm_sec, t->tm_year + 1900);
    else
        snprintf(out, 26, "%-24s\n", "?");
}

bool readdatetext(const char* text, struct tm* t) {
    char weekday[4], month[4];
    int day, hour, minute, second, year;
    if (sscanf(text, "%3s %3s %d %d:%d:%d %d", weekday, month, &day, &hour, &minute, &second, &year) != 7) return false;
    int m = 0;
    while (m < 12 && strcmp(month, months[m]) != 0) m++;
    if (m == 12) return false;
    *t = {};
    t->tm_year = year - 1900;
    t->tm_mon = m;
    t->tm_mday = day;
    t->tm_hour = hour;
    t->tm_min = minute;
    t->tm_sec = second;
    t->tm_isdst = -1;
    return true;
}

void waitenter() {
    fflush(stdout);
    (void)getchar();
}

void waitkey() {
    fflush(stdout);
    readkey();
}
