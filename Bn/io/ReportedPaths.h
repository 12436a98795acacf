// A file's path as a report names it: whole when it is short, else its start and its end
// with "..." between, so that a report that names a very long path still has room for what
// it says of the file.
#pragma once

#include <string>

// Paths longer than this many bytes are shortened in reports.
constexpr size_t MAX_REPORTED_PATH_bn = 300;

std::string ReportedPath_bn(const char* path);
