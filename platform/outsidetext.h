// Text that comes from outside the program (the processor's name, device,
// platform and sensor names, host and system names, typed values, paths)
// made fit to stand in one line of a console or a log: no control character
// can end a line, start another, move the cursor or talk to the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate (U+D800-U+DFFF), nothing beyond U+10FFFF.
bool validutf8(std::string_view s);

// s with every control character (U+0000-U+001F, U+007F, U+0080-U+009F) and
// every byte that is not part of well-formed UTF-8 replaced by '?'; printable
// ASCII and well-formed UTF-8 stay as they are.
std::string printable(std::string_view s);
// The same, in place, for a zero-terminated text (never longer afterwards).
void makeprintable(char* text);
