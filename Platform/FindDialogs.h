// The find and replace dialogs: our own modeless templates, owned by a window that gets a
// FindReplace message for each request (find next, replace, replace all, and closing). The
// texts live in the owner's FindTexts, read from the dialog before each request.
#pragma once

#include "Platform/Basics.h"

#include <string>

namespace platform {

constexpr int32_t FIND_DIALOG = 1700, REPLACE_DIALOG = 1701;
constexpr int32_t FIND_TEXT_ITEM = 1152, REPLACE_TEXT_ITEM = 1153, REPLACE_BUTTON = 1024, REPLACE_ALL_BUTTON = 1025;

struct FindTexts {
    std::string find, replace;
};

// Opens and shows the dialog; none when it cannot be made. `texts` must outlive it.
WindowId openFindDialog(WindowId owner, FindTexts& texts, bool replace);

} // namespace platform
