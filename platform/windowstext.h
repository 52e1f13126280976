// Text between the program and the Windows services, shared by the units of
// the Windows side.
#pragma once

#include <windows.h>

#include <string>

// The system's words for a Windows error, in UTF-8, with its number.
void systemerrortext(DWORD error, char* out, size_t size);
// One argument of a command line, quoted as the C runtime splits it again.
void appendargument(std::wstring* line, const std::wstring& arg);
// Text of the ANSI code page in wide characters.
std::wstring widetext(const char* text);
