// Console helpers shared by every program.
#pragma once

#include <ctime>

// The local date and time as 24 characters and a newline, e.g.
// "Mon Dec 21 08:16:21 2026\n". out must hold 26 bytes.
void datetext(char out[26]);
// The same text read back, as a log gives it (with or without its newline),
// into a local time (tm_isdst left to the system); false where it is none.
bool readdatetext(const char* text, struct tm* t);

// "Press Enter": reads one character from standard input (returns at end of file).
void waitenter();

// "Press a key": one key, without echo and without Enter, when standard input
// is a terminal (the terminal is restored on every exit path, Ctrl-C too);
// otherwise one byte, returning at end of file.
void waitkey();
