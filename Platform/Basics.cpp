// The per-thread last error and its text.
#include "Platform/Basics.h"

#include <cstring>

namespace platform {

namespace {
thread_local ErrorCode lasterror;
}

void setLastError(ErrorCode code) { lasterror = code; }

ErrorCode lastError() { return lasterror; }

std::string errorText(ErrorCode code) {
    switch (code.domain) {
    case ErrorDomain::None: return "No error.";
    case ErrorDomain::Os: return std::strerror(code.value);
    case ErrorDomain::Keys: return "The key store could not be read or written (" + std::to_string(code.value) + ").";
    default: return "Error " + std::to_string(code.value) + ".";
    }
}

} // namespace platform
