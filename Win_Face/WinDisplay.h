// The display of the windowed program: message boxes owned by the frame, the internal
// error question (dialog 160), the yes/no box, the change questions (152, 154), the text
// box (159), the file and font dialogs and the wait cursor, all on the platform's modal
// dialogs. Every call is still recorded as the no-display records it, console text included,
// which also goes to the Messages window while that exists.
#pragma once

#include "Face/Display.h"

// The template dialogs the display shows.
constexpr int32_t TEXT_DIALOG_fc = 159;
constexpr int32_t INTERNAL_ERROR_DIALOG_fc = 160;
constexpr int32_t TEXT_PROMPT_ITEM_fc = 550, TEXT_EDIT_ITEM_fc = 510;
constexpr int32_t TEXT_OKAY_fc = 520, TEXT_CANCEL_fc = 530, TEXT_REVERT_fc = 540;

// A new step of the main loop: error boxes are counted afresh (at most four a step).
void StartMessageStep_fc();

class WinDisplay_fc : public NoDisplay_fc {
  public:
    DisplayAnswer_fc MessageBox(int32_t number, int32_t severity, int32_t level, const char* text,
                                const char* caption, bool withcancel) override;
    DisplayAnswer_fc InternalError(int32_t number, const char* text, bool textmode) override;
    bool YesNo(const char* question, const char* caption, bool dflt) override;
    DisplayAnswer_fc YesNoCancel(const char* question, const char* caption) override;
    DisplayAnswer_fc Changes(int32_t dialog, const char* text) override;
    bool AskText(const char* prompt, const char* entry, std::string* answer) override;
    FileAnswer_fc AskFile(const FileQuestion_fc& question) override;
    bool ChooseFont(FontChoice_fc* font) override;
    void WaitCursor(bool on) override;
    void Sound(bool warning) override;
    void MessagesText(const char* text) override;
    // Waits for a key of the program's windows; end of input when the program quits.
    int TextKey() override;
    void FaceStarts(bool start, int32_t part) override;
    // A halt key held (Ctrl+Break, Pause, Ctrl with the left button) asks whether to halt.
    bool UserBreak() override;
    // The clipboard is the system's (Platform/Clipboard.h).
    ClipboardStatus_fc PutClipboardText(const char* text, size_t length, std::string* why) override;
    ClipboardStatus_fc GetClipboardText(std::string* text, std::string* why) override;
    // A closed picture (picture_fc) as SVG and PNG, which the clipboard then owns (it is
    // freed); one still recording is refused and stays the caller's.
    ClipboardStatus_fc PutClipboardPicture(const void* picture, std::string* why) override;
    bool ClipboardHasText() override;
    void MenuBar(int32_t kind) override;
    // Fonts and text measures on the device of the current context.
    void FontMade(font* fo) override;
    void FontFreed(font* fo) override;
    void Graphics(bool start) override;
    TextMetrics_fc FontMetrics(const fontspec_fc& font) override;
    int32_t TextWidth(const fontspec_fc& font, const char* text, size_t length) override;
    // Editors and the Messages window as MDI children.
    texteditor_fc* TextEditor(bool messages, bool minimised, const void* place) override;
};
