// The find and replace dialogs' procedure: each button reads the texts and tells the owner.
#include "Platform/FindDialogs.h"

#include "Platform/Dialog.h"
#include "Platform/Message.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"

namespace platform {

namespace {

// Turns the buttons of the find and replace dialogs into FindReplace messages for the owner.
// openFindDialog hands the owner's FindTexts to the dialog as its parameter; findProcedure fills
// the edit items from it at DialogInit, and tellOwner copies them back before it sends a request,
// so the owner finds the current texts there when the message arrives.
void tellOwner(WindowId dialog, FindAction action) {
    auto* texts = static_cast<FindTexts*>(dialogParam(dialog));
    // Closing copies nothing: what was typed since the last request is dropped, and the FindTexts
    // keep that request's values.
    if (texts && action != FindAction::Closing) {
        texts->find = itemText(dialog, FIND_TEXT_ITEM);
        if (templateOf(dialog) == REPLACE_DIALOG) texts->replace = itemText(dialog, REPLACE_TEXT_ITEM);
    }
    WindowId owner = parentOf(dialog);
    if (isWindow(owner)) sendTo(owner, Message{owner, Msg::FindReplace, FindP{action}, tickCount(), {}});
}

bool findProcedure(WindowId dialog, Message& message) {
    auto* texts = static_cast<FindTexts*>(dialogParam(dialog));
    if (message.kind == Msg::DialogInit) {
        if (texts) {
            setItemText(dialog, FIND_TEXT_ITEM, texts->find);
            if (templateOf(dialog) == REPLACE_DIALOG) setItemText(dialog, REPLACE_TEXT_ITEM, texts->replace);
        }
        return true;
    }
    if (message.kind != Msg::Command) return false;
    const CommandP& command = message.as<CommandP>();
    if (command.control && command.notice != 0) return false; // an edit's notices
    switch (command.id) {
    case 1: tellOwner(dialog, FindAction::FindNext); return true;
    case REPLACE_BUTTON: tellOwner(dialog, FindAction::Replace); return true;
    case REPLACE_ALL_BUTTON: tellOwner(dialog, FindAction::ReplaceAll); return true;
    case 2:
        // Tell first, destroy second: tellOwner takes the parameter and the parent from the
        // dialog, which must still exist then.
        tellOwner(dialog, FindAction::Closing);
        destroyWindow(dialog);
        return true;
    default: return false;
    }
}

} // namespace

WindowId openFindDialog(WindowId owner, FindTexts& texts, bool replace) {
    WindowId dialog = openDialog(replace ? REPLACE_DIALOG : FIND_DIALOG, owner, findProcedure, &texts);
    if (dialog) showWindow(dialog, ShowState::Normal);
    return dialog;
}

} // namespace platform
