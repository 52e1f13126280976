// A file that zorbin-report writes (the page, the plot) appears whole or not
// at all: it is written under a temporary name in its own folder and renamed
// into place, so a failed write leaves the file that was there.
#pragma once

#include <string>

// Makes an empty temporary file in the folder of path, whose name keeps
// path's extension (gnuplot and the browser go by it), with the permissions
// a new file gets. Returns an error text, or empty with its name in *temp.
std::string tempbeside(const std::string& path, std::string* temp);
// Renames temp to path, or removes temp when that fails. Returns an error
// text, or empty.
std::string replacewith(const std::string& temp, const std::string& path);
// Writes content to path that way.
std::string writewhole(const std::string& path, const std::string& content);
