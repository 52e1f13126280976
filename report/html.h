// zorbin-report html: one self-contained page (no network, no file beside
// it) with the comparison, its charts as inline SVG, each machine's
// information and how each run ended.
#pragma once

#include <string>

#include "logmodel.h"

// Text for a page (the reader passes on printable UTF-8 only), with the
// characters HTML gives a meaning escaped.
std::string htmltext(const std::string& s);

// The page.
std::string htmlpage(const logcontents& logs);
// Writes the page to path, whole or not at all; returns an error text, or empty.
std::string writehtml(const logcontents& logs, const std::string& path);
