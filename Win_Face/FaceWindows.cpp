// The list of live face window records.
#include "Win_Face/FaceWindows.h"

#include "Platform/Window.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<window_fc*> facewindows;
}

void AddFaceWindow_fc(window_fc* record) {
    platform::setUserData(record->hwnd, reinterpret_cast<intptr_t>(record));
    facewindows.push_back(record);
}

void RemoveFaceWindow_fc(window_fc* record) { std::erase(facewindows, record); }

bool IsFaceWindow_fc(const window_fc* record) {
    return std::find(facewindows.begin(), facewindows.end(), record) != facewindows.end();
}

window_fc* FaceWindowLinked_fc(platform::WindowId window) {
    return reinterpret_cast<window_fc*>(platform::userData(window));
}
