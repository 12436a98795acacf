// The help book's addresses.
#include "Platform/Help.h"

#include "Platform/Shell.h"

namespace platform {

namespace {
std::string bookFolder;

std::string fileUrl(const std::string& path) { return "file://" + path; }
} // namespace

void useHelpBook(const std::string& folder) { bookFolder = folder; }

std::string helpBookIndex() { return bookFolder + "index.html"; }

bool showHelpContents() { return openAddress(fileUrl(helpBookIndex())); }

bool showHelpTopic(int32_t context) {
    return openAddress(fileUrl(helpBookIndex()) + "#ctx" + std::to_string(context));
}

} // namespace platform
