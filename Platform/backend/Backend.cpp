// What a backend without native dialogs answers: every ask is cancelled at once.
#include "Platform/backend/Backend.h"

#include "Platform/Queue.h"

namespace platform {

void Backend::openBox(const BoxSpec&, BoxAnswer& answer, ModalScope& scope) {
    answer = BoxAnswer::Cancel;
    scope.end(0);
}

void Backend::dialogOpened(WindowId, const DialogSpec&, ModalScope& scope) { scope.end(2); }

void Backend::openFileDialog(const FileAsk&, FileAnswer& answer, ModalScope& scope) {
    answer = FileAnswer{};
    scope.end(0);
}

void Backend::openFontDialog(FontChoice&, bool& chosen, ModalScope& scope) {
    chosen = false;
    scope.end(0);
}

} // namespace platform
