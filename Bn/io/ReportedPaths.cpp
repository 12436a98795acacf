#include "Bn/io/ReportedPaths.h"

#include <cstring>

namespace {

constexpr const char* CUT_MARK = "...";
constexpr size_t KEPT_START = 100;  // the rest of the room goes to the end, which names the file

bool continuationbyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ReportedPath_bn(const char* path) {
    const std::string whole = path ? path : "";
    if (whole.size() <= MAX_REPORTED_PATH_bn) return whole;
    // Both cuts fall between characters, never inside one.
    size_t start = KEPT_START;
    while (start > 0 && continuationbyte(whole[start])) --start;
    size_t end = whole.size() - (MAX_REPORTED_PATH_bn - KEPT_START - std::strlen(CUT_MARK));
    while (end < whole.size() && continuationbyte(whole[end])) ++end;
    return whole.substr(0, start) + CUT_MARK + whole.substr(end);
}
