// Menu look-ups of the face.
#include "Win_Face/FaceMenus.h"

#include "Platform/Menu.h"

#include <string>

int32_t FindMenuItem_fc(platform::MenuId menu, const char* text) {
    for (int32_t pos = 0; pos < platform::itemCount(menu); ++pos)
        if (platform::itemText(menu, pos).substr(0, 100) == text) return pos;
    return -1;
}
