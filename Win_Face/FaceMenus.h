// Finding the items of the face's menus.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>

// Position of the first item whose text is exactly `text` (at most 100 characters of each
// item compared), -1 when none.
int32_t FindMenuItem_fc(platform::MenuId menu, const char* text);
