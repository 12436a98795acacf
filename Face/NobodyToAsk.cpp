// The guard of a call that nobody answers, and the display it gives out: questions are
// answered here, everything else goes to the display being shown.
#include "Face/NobodyToAsk.h"

#include <cstdio>

#include "Basic/Memory.h"
#include "Face/Display.h"
#include "Face/Messages.h"

namespace {

int32_t nobodytoask = 0;  // how many guards live
int32_t personsabort = 0; // the abort state the outermost guard put aside

class AskingNobody final : public Display_fc {
  public:
    // Not owned, and null until DisplayAsking_fc sets it; the forwarding methods use it unchecked,
    // so the object must be handed out only from there.
    Display_fc* shown = nullptr;

    DisplayAnswer_fc MessageBox(int32_t, int32_t, int32_t, const char* text, const char*, bool) override {
        // A null text becomes an empty one, because both the "%s" below and the std::string that
        // TellStandardError_fc takes need a real string.
        const char* said = text ? text : "";
        ConsolePrintf_fc("%s\n", said);
        if (RunsUnattended_fc()) TellStandardError_fc(said);
        // Ok, not Cancel: showbox turns Cancel into USER_ABORT, which would stop the running call
        // over a mere message.
        return DisplayAnswer_fc::Ok;
    }
    DisplayAnswer_fc InternalError(int32_t, const char*, bool) override { return DisplayAnswer_fc::Skip; }
    bool YesNo(const char*, const char*, bool dflt) override { return dflt; }
    // YesNoCancel, Changes, AskText, AskFile and ChooseFont: the seam's own bodies cancel.
    bool UserBreak() override { return false; }
    // ReadConsoleLine_fc takes EOF as Escape and leaves its loop; a key that is no stop would keep
    // it reading.
    int TextKey() override { return EOF; }

    void WaitCursor(bool on) override { shown->WaitCursor(on); }
    void Sound(bool warning) override { shown->Sound(warning); }
    void MessagesText(const char* text) override { shown->MessagesText(text); }
    void FaceStarts(bool start, int32_t part) override { shown->FaceStarts(start, part); }
    void FontMade(font* fo) override { shown->FontMade(fo); }
    void FontFreed(font* fo) override { shown->FontFreed(fo); }
    void Graphics(bool start) override { shown->Graphics(start); }
    TextMetrics_fc FontMetrics(const fontspec_fc& f) override { return shown->FontMetrics(f); }
    int32_t TextWidth(const fontspec_fc& f, const char* text, size_t length) override {
        return shown->TextWidth(f, text, length);
    }
    ClipboardStatus_fc PutClipboardText(const char* text, size_t length, std::string* why) override {
        return shown->PutClipboardText(text, length, why);
    }
    ClipboardStatus_fc GetClipboardText(std::string* text, std::string* why) override {
        return shown->GetClipboardText(text, why);
    }
    bool ClipboardHasText() override { return shown->ClipboardHasText(); }
    ClipboardStatus_fc PutClipboardPicture(const void* picture, std::string* why) override {
        return shown->PutClipboardPicture(picture, why);
    }
    void MenuBar(int32_t kind) override { shown->MenuBar(kind); }
    texteditor_fc* TextEditor(bool messages, bool minimised, const void* place) override {
        return shown->TextEditor(messages, minimised, place);
    }
};

} // namespace

NobodyToAsk_fc::NobodyToAsk_fc() {
    // Only the step from 0 to 1 goes on. An inner guard saving again would overwrite the person's
    // state with the call's.
    if (nobodytoask++ > 0) return;
    personsabort = abortstate_ut;
    // With USER_ABORT left standing, ReportMessageV_fc would return at once and the call's
    // messages would be lost.
    abortstate_ut = 0;
}

NobodyToAsk_fc::~NobodyToAsk_fc() {
    if (--nobodytoask > 0) return;
    // The call's own abort state is dropped here, so code that needs it must read it while the
    // outermost guard still lives.
    abortstate_ut = personsabort;
}

bool NobodyToAsk_fc::Active() { return nobodytoask > 0; }

Display_fc& DisplayAsking_fc(Display_fc& shown) {
    if (nobodytoask == 0) return shown;
    // One object serves every call, so a reference kept from earlier forwards to the display
    // passed last.
    static AskingNobody nobody;
    nobody.shown = &shown;
    return nobody;
}
