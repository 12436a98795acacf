// The face services that pass to the display, and the stand-in of the after-command hook.

#include "Face/FaceServices.h"

#include "Face/Display.h"

texteditor_fc* NewTextEditor_fc(bool messages, bool minimised, const void* rect) {
    return CurrentDisplay_fc().TextEditor(messages, minimised, rect);
}
void ShowMessagesWindow_fc() { NewTextEditor_fc(true, false, nullptr); }
void SetMenuBar_fc(int32_t kind) { CurrentDisplay_fc().MenuBar(kind); }
void AfterCommandHook_fc() {}
