// What a backend without native dialogs answers: every ask is cancelled at once.
#include "Platform/backend/Backend.h"

#include "Platform/Platform.h"
#include "Platform/Queue.h"

#include <optional>

namespace platform {

TextMetrics Backend::fontMetrics(const FontSpec&, int32_t em) { return noDisplayMetrics(em); }

int32_t Backend::textWidth(const FontSpec&, int32_t em, std::string_view text) { return noDisplayTextWidth(em, text); }

// The answer is written before the scope ends, so it is already in place when whoever waits on the
// scope reads it; the other asks here keep the same order.
void Backend::openBox(const BoxSpec&, BoxAnswer& answer, ModalScope& scope) {
    answer = BoxAnswer::Cancel;
    scope.end(0);
}

Size Backend::dialogBaseUnits(const std::string&, int32_t points) {
    // Multiplying before dividing keeps the precision: 8 points at 96 dpi give 768 / 72 = 10, so
    // the units are 6 wide and 10 + 2 = 12 high. A screen that reports no dpi counts as 72, which
    // makes one point one pixel.
    int32_t dpi = screen().dpi > 0 ? screen().dpi : 72;
    int32_t h = points * dpi / 72;
    return {3 * h / 5, h + h / 4};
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

namespace {
// Shared by every Backend in the process that keeps these defaults. An empty string put here still
// counts as text; only the unset state answers NoText, and then clipboardGet leaves `bytes`
// untouched.
std::optional<std::string> memoryClipboard;
}

ClipStatus Backend::clipboardPut(const std::string& text, std::string*) {
    memoryClipboard = text;
    return ClipStatus::Ok;
}

ClipStatus Backend::clipboardGet(std::string& bytes, std::string*) {
    if (!memoryClipboard) return ClipStatus::NoText;
    bytes = *memoryClipboard;
    return ClipStatus::Ok;
}

bool Backend::clipboardHasText() { return memoryClipboard.has_value(); }

ClipStatus Backend::clipboardPutPicture(const std::string&, const std::string&, std::string*) {
    memoryClipboard.reset(); // the picture replaces the text
    return ClipStatus::Ok;
}

void Backend::openPopup(MenuId, Point, WindowId, bool, int32_t& chosen, ModalScope& scope) {
    chosen = 0;
    scope.end(0);
}

void Backend::openCustomize(CustomizeState&, ModalScope& scope) { scope.end(0); }

} // namespace platform
