// The HTML help book: `index.html` in a folder, opened at its contents or at the anchor
// `ctx<n>` of a context, through the desktop's handler for file addresses.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

void useHelpBook(const std::string& folder); // with a trailing '/'
std::string helpBookIndex();                 // the book's index.html path
bool showHelpContents();
bool showHelpTopic(int32_t context);

} // namespace platform
