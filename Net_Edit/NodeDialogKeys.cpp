// The keys the state items pass to the node dialog: Up and Down choose the state, Alt+Up
// and Alt+Down insert one, Alt+Backspace deletes it. A procedure in front of those edits
// turns the keys into dialog events; every other key reaches the edit as before.

#include <cstdint>

#include "Net_Edit/NodeDialog.h"
#include "ViewModel/NodeDialogEdits.h"
#include "Platform/Dialog.h"
#include "Platform/Message.h"
#include "Platform/Window.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"

namespace {

// Every edit of the platform has the same procedure.
platform::Procedure editprocedure = nullptr;

bool isstatekey(const platform::Message& m) {
    if (m.kind != platform::Msg::KeyDown && m.kind != platform::Msg::SysKeyDown) return false;
    const platform::KeyP& k = m.as<platform::KeyP>();
    const bool alt = (k.mods & platform::AltMod) != 0;
    return k.key == platform::key::Up || k.key == platform::key::Down || (alt && k.key == platform::key::Backspace);
}

intptr_t statekeys(platform::WindowId hwnd, platform::Message& m) {
    if (isstatekey(m)) {
        window_fc* win = FaceWindowLinked_fc(platform::parentOf(hwnd));
        if (win && IsFaceWindow_fc(win)) {
            event_fc ev;
            FillEventMessage_fc(&ev, m);
            if (EventFromMessage_fc(&ev, win)) {
                ev.controlid = platform::idOf(hwnd);
                RunDialogEvent__fc(&ev);  // the edit may be gone after it
            }
            return 0;
        }
    }
    return editprocedure ? editprocedure(hwnd, m) : 0;
}

}  // namespace

void TakeNodeDialogKeys_vn(bnddialog* dlg) {
    const auto* win = static_cast<const dialog_fc*>(dlg->dialog);
    for (int32_t item : {STATE_NAME_ITEM_vn, LEVEL_ITEM_vn, UPPER_LEVEL_ITEM_vn}) {
        platform::WindowId edit = platform::item(win->hwnd, item);
        if (!edit) continue;
        platform::Procedure old = platform::replaceProcedure(edit, statekeys);
        if (old != statekeys) editprocedure = old;
    }
}
