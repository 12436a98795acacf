// Stand-ins of the later face services: no windows, no menus, nothing after a command.

#include "Face/FaceServices.h"

#include "Face/Display.h"

texteditor_fc* NewTextEditor_fc(bool, bool, const void*) { return nullptr; }
void ShowMessagesWindow_fc() {}
void SetMenuBar_fc(int32_t kind) { CurrentDisplay_fc().MenuBar(kind); }
void AfterCommandHook_fc() {}
