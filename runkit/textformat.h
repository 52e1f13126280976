// printf into a std::string of whatever length the text has: texts built
// from parts (usage, help paragraphs) are never cut at a buffer's size.
#pragma once

#include <cstdarg>
#include <string>

std::string textf(const char* format, ...) __attribute__((format(SUITE_PRINTF, 1, 2)));
std::string vtextf(const char* format, va_list ap);
