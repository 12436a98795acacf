// The installed view screen, and the one that draws nothing.

#include "ViewModel/ViewScreen.h"

namespace {
ViewScreen_vn noscreen;
ViewScreen_vn* installed = &noscreen;
}  // namespace

ViewScreen_vn& TheViewScreen_vn() { return *installed; }

void SetViewScreen_vn(ViewScreen_vn* screen) { installed = screen ? screen : &noscreen; }
