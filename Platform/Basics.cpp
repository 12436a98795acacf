// The per-thread last error and its text.
#include "Platform/Basics.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
thread_local ErrorCode lasterror;
}

void setLastError(ErrorCode code) { lasterror = code; }

ErrorCode lastError() { return lasterror; }

Rect Rect::united(const Rect& o) const {
    // Empty rectangles are set aside first, as their corners would count in the minimum and
    // maximum: {0, 0, 0, 0} with {10, 10, 20, 20} would otherwise give {0, 0, 20, 20}.
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

Rect Rect::intersected(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    // Rectangles that are apart give crossed edges: {0, 0, 10, 10} and {20, 0, 30, 10} give left
    // 20 and right 10. Such results become the all-zero Rect, so empty intersections compare
    // equal.
    return r.empty() ? Rect{} : r;
}

std::string errorText(ErrorCode code) {
    // A value has meaning only within its domain: 5 is a denied access for Keys but calls out of
    // order for Print. Os values are errno numbers. Domains without a case of their own get the
    // plain numbered text.
    switch (code.domain) {
    case ErrorDomain::None: return "No error.";
    case ErrorDomain::Os: return std::strerror(code.value);
    case ErrorDomain::Keys:
        switch (code.value) {
        case 2: return "The key or value does not exist.";
        case 5: return "Access to the key store was denied.";
        case 13: return "The value is not of the kind asked for.";
        case 234: return "The value is longer than the room given for it.";
        default: return "The key store could not be read or written (" + std::to_string(code.value) + ").";
        }
    case ErrorDomain::Print:
        switch (code.value) {
        case 1: return "There is no such printer.";
        case 2: return "The printer refused the document.";
        case 3: return "The printer refused the page.";
        case 4: return "The printer could not finish the document.";
        case 5: return "Printing calls came out of order.";
        default: return "Printing failed (" + std::to_string(code.value) + ").";
        }
    default: return "Error " + std::to_string(code.value) + ".";
    }
}

} // namespace platform
