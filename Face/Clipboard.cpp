// Clipboard text. The copy is made in a block of the program's allocator, so that it obeys
// the memory reserve like every other block, before the display takes it; a refused block
// or clipboard changes nothing.

#include "Face/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/Display.h"
#include "Face/FaceReports.h"
#include "Face/TextFormat.h"

namespace {

// Bytes of the system's reason shown in a report.
constexpr size_t MAX_REASON_LEN = 129;

std::string shortreason(const std::string& why) {
    return why.substr(0, Utf8CutLength_fc(why.data(), why.size(), MAX_REASON_LEN));
}

// The text with every line feed after a carriage return, in a new block of `*size` bytes
// plus its NUL; NULL when memory refused it.
char* clipboardcopy(const char* text, bool raw, size_t* size) {
    const size_t length = std::strlen(text);
    *size = length + (raw ? 0 : static_cast<size_t>(std::count(text, text + length, '\n')));
    char* copy = static_cast<char*>(trynewmem_ut(*size + 1));
    if (!copy) return nullptr;
    char* out = copy;
    for (const char* in = text; *in; ++in) {
        if (*in == '\n' && !raw) *out++ = '\r';
        *out++ = *in;
    }
    *out = '\0';
    return copy;
}

}  // namespace

bool ClipboardHasText_fc() { return CurrentDisplay_fc().ClipboardHasText(); }

char* PasteText_fc() {
    std::string text;
    std::string why;
    switch (CurrentDisplay_fc().GetClipboardText(&text, &why)) {
    case ClipboardStatus_fc::Ok:
        break;
    case ClipboardStatus_fc::NoText:
        showerror_sy(ERROR_SY(facereport::ClipboardHasNoText));
        return nullptr;
    default:
        showerror_sy(ERROR_SY(facereport::PasteClipboardBusy),
                     shortreason(why).c_str());
        return nullptr;
    }
    char* copy = static_cast<char*>(trynewmem_ut(text.size() + 1));
    if (!copy) {
        NOMEMORY_SY(facereport::PasteMemory, static_cast<double>(text.size() + 1));
        return nullptr;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void CopyText_fc(const char* text, bool raw) {
    size_t size = 0;
    char* copy = clipboardcopy(text ? text : "", raw, &size);
    if (!copy) {
        NOMEMORY_SY(facereport::CopyMemory, static_cast<double>(size + 1));
        return;
    }
    std::string why;
    const ClipboardStatus_fc status = CurrentDisplay_fc().PutClipboardText(copy, size, &why);
    freemem_ut(copy);
    if (status == ClipboardStatus_fc::Busy)
        showerror_sy(ERROR_SY(facereport::CopyTextClipboardBusy),
                     shortreason(why).c_str());
    else if (status != ClipboardStatus_fc::Ok)
        showerror_sy(ERROR_SY(facereport::CopyTextClipboardFailed),
                     shortreason(why).c_str());
}

void CopyPicture_fc(picture_fc* pict) {
    std::string why;
    switch (CurrentDisplay_fc().PutClipboardPicture(pict, &why)) {
    case ClipboardStatus_fc::Ok: break; // the clipboard took the picture
    case ClipboardStatus_fc::Busy:
        showerror_sy(ERROR_SY(facereport::CopyPictureClipboardBusy), shortreason(why).c_str());
        break;
    default:
        showerror_sy(ERROR_SY(facereport::CopyPictureClipboardFailed), shortreason(why).c_str());
        break;
    }
}
