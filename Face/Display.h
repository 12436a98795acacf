// The display seam: message boxes, the internal-error question, the yes/no box, the
// three-button change questions, the text box, file and font dialogs, the halt poll, the
// wait cursor, the two sounds, the Messages text, text-mode keys, text measures and the
// clipboard's text all pass through the one current display. Without windows that is the
// no-display, which records every call and answers from a script (or the default); a
// windowed display can be put in its place with SetDisplay_fc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct fontspec_fc;
struct font;
struct texteditor_fc;

enum class DisplayKind_fc {
    MessageBox,
    InternalError,
    YesNo,
    Beep,
    WarningBeep,
    Text,
    Changes,
    File,
    Font,
};

enum class DisplayAnswer_fc { Ok, Cancel, Yes, No, Skip, Proceed, Exit, Save, Apply, Discard };

// The three-button change questions: dialog 152 (Save, Discard, Cancel) and dialog 154
// (Apply, Discard, Cancel).
constexpr int32_t SAVE_CHANGES_DIALOG = 152;
constexpr int32_t APPLY_CHANGES_DIALOG = 154;

// One filter of a file dialog: its text and its patterns ("*.dne;*.dnet").
struct FileFilter_fc {
    std::string text;
    std::string patterns;
};

// What a file dialog is given. The default extension has its dot (".dne") or is empty; an
// empty title leaves the dialog's own; an empty folder starts where the dialog likes.
struct FileQuestion_fc {
    bool save = false;
    std::vector<FileFilter_fc> filters;
    std::string defaultext;
    std::string title;
    std::string folder;
    std::string name;              // the proposed name
    bool confirmoverwrite = false; // save: ask before replacing an existing file
    bool offercreate = false;      // open: offer to create a file that does not exist
};

// A file dialog's answer: the chosen path, or none with the dialog's error code (0 when
// the user cancelled).
struct FileAnswer_fc {
    bool chosen = false;
    std::string path;
    int32_t error = 0;
};

// A font as the font dialog shows it: family, size in tenths of a point, bold, italic.
struct FontChoice_fc {
    std::string family;
    int32_t tenths = 0;
    bool bold = false;
    bool italic = false;
};

// A font's measures on the display, in whole units: ascent, descent and leading of a line,
// and the width of the widest character.
struct TextMetrics_fc {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
    int32_t widest = 0;
};

// The text metric of a display that cannot measure: at s points (s taken in 0..32767),
// ascent s, descent s div 4, leading 0, widest character s, and every character 3s div 5
// wide, characters being counted in UTF-8 (a byte that continues a character adds
// nothing). At 72 dots an inch a point is a unit, so measures can be worked out by hand.
constexpr int32_t MAX_METRIC_POINTS_FC = 32767;
TextMetrics_fc NoDisplayMetrics_fc(int32_t points);
int32_t NoDisplayTextWidth_fc(int32_t points, const char* text, size_t length);

// What became of a clipboard request. NoText: the clipboard holds no text.
enum class ClipboardStatus_fc { Ok, Busy, Failed, NoText };

// One call made to the display, as the no-display records it.
struct DisplayCall_fc {
    DisplayKind_fc kind;
    int32_t number = 0; // message number as given (negative), 0 for none
    int32_t severity = 0;
    int32_t level = 0; // display level of a message box
    std::string text;
    std::string caption; // of a text box: the default text it showed
};

class Display_fc {
  public:
    virtual ~Display_fc() = default;

    // A message box with OK, and Cancel too when `withcancel`: answers Ok or Cancel.
    virtual DisplayAnswer_fc MessageBox(int32_t number, int32_t severity, int32_t level,
                                        const char* text, const char* caption, bool withcancel) = 0;
    // The internal-error question (dialog 160: Skip, Proceed, Exit). In text mode the face
    // has printed the prompt and the answer is one key (`AnswerOfInternalErrorKey_fc`).
    virtual DisplayAnswer_fc InternalError(int32_t number, const char* text, bool textmode) = 0;
    // A question box with Yes and No, `dflt` on the default button: true for Yes.
    virtual bool YesNo(const char* question, const char* caption, bool dflt) = 0;
    // A question box with Yes, No and Cancel: answers Yes, No or Cancel. A display that has
    // no such box cancels.
    virtual DisplayAnswer_fc YesNoCancel(const char* question, const char* caption) {
        (void)question, (void)caption;
        return DisplayAnswer_fc::Cancel;
    }
    // Dialog 152 or 154 with `text`: answers Save (or Apply), Discard or Cancel. A display
    // that has no such dialog cancels.
    virtual DisplayAnswer_fc Changes(int32_t dialog, const char* text) {
        (void)dialog, (void)text;
        return DisplayAnswer_fc::Cancel;
    }
    // Dialog 159: the prompt (shown with ':' appended), an edit field starting with
    // `entry` (Revert puts it back), Okay and Cancel. True for Okay with the edit text in `answer`; false for Cancel. A
    // display that has no text box cancels.
    virtual bool AskText(const char* prompt, const char* entry, std::string* answer) {
        (void)prompt, (void)entry, (void)answer;
        return false;
    }
    // The save or open dialog. A display that has none cancels.
    virtual FileAnswer_fc AskFile(const FileQuestion_fc& question) {
        (void)question;
        return FileAnswer_fc();
    }
    // The font dialog (screen fonts, no vertical ones), starting from `font`: true with the
    // choice there, false for Cancel. A display that has none cancels.
    virtual bool ChooseFont(FontChoice_fc* font) {
        (void)font;
        return false;
    }
    // The halt poll of a long operation: true when the user asked to halt it (and, where
    // the display asks, confirmed). Never blocks.
    virtual bool UserBreak() { return false; }
    // The wait cursor goes on while any wait runs; a display without a mouse ignores it.
    virtual void WaitCursor(bool on) { (void)on; }
    virtual void Sound(bool warning) = 0;
    // Appends console text to the Messages text.
    virtual void MessagesText(const char* text) = 0;
    // One key typed in text mode, or EOF at the end of input.
    virtual int TextKey() = 0;
    // The windowed face's own starts and stops of part 1 (stage 10) and part 2 (stage 30);
    // without windows there is nothing to start.
    virtual void FaceStarts(bool start, int32_t part) { (void)start, (void)part; }
    // A font record was made (after its colour) or is about to be freed: a display that
    // draws makes or deletes its system font (kept in the record's `system`).
    virtual void FontMade(font* fo) { (void)fo; }
    virtual void FontFreed(font* fo) { (void)fo; }
    // The display's own graphics start (true, after the colours and fonts) and stop (false,
    // before they go): its default pen and the device's colour depth.
    virtual void Graphics(bool start) { (void)start; }
    // Measures of a font, and the width of `length` bytes of text in it. A display that
    // cannot measure uses the no-display metric.
    virtual TextMetrics_fc FontMetrics(const fontspec_fc& font);
    virtual int32_t TextWidth(const fontspec_fc& font, const char* text, size_t length);
    // The clipboard's text, taken and given exactly as it stands (the face adds carriage
    // returns itself). A display without a clipboard of its own keeps one text for the
    // process in memory. `why` gets the system's reason for Busy or Failed.
    virtual ClipboardStatus_fc PutClipboardText(const char* text, size_t length,
                                                std::string* why);
    // Ok with the text, Busy, or NoText.
    virtual ClipboardStatus_fc GetClipboardText(std::string* text, std::string* why);
    virtual bool ClipboardHasText();
    // Puts a recorded picture on the clipboard. Pictures cannot be recorded yet, so every
    // display refuses with that reason (Busy while another program holds the clipboard).
    virtual ClipboardStatus_fc PutClipboardPicture(const void* picture, std::string* why);
    // Switches the menu bar by the kind of the window that became active; without windows
    // there is no menu bar.
    virtual void MenuBar(int32_t kind) { (void)kind; }
    // A text editor window, or the Messages window (brought forward when it exists, giving
    // NULL); `rect` (left, top, width, height) places it. Without windows there is none.
    virtual texteditor_fc* TextEditor(bool messages, bool minimised, const void* rect) {
        (void)messages, (void)minimised, (void)rect;
        return nullptr;
    }
};

// The display of the process; the no-display unless another was set. While a client's call
// runs it is one that asks nobody (`NobodyToAsk_fc`), whatever was set.
Display_fc& CurrentDisplay_fc();
// NULL puts the no-display back.
void SetDisplay_fc(Display_fc* display);

// Text-mode answer to the internal-error prompt: P Proceed; E or X Exit; any other key Skip.
DisplayAnswer_fc AnswerOfInternalErrorKey_fc(int key);

// The display without windows. Answers come from the script, in order, whatever kind of
// call takes them; with the script spent each call takes its default (OK, Skip, the
// question's default). Keys come from the terminal when standard input is one and
// `keysfromterminal` is set, else from the key script, whose end is the end of input.
class NoDisplay_fc : public Display_fc {
  public:
    NoDisplay_fc();

    DisplayAnswer_fc MessageBox(int32_t number, int32_t severity, int32_t level, const char* text,
                                const char* caption, bool withcancel) override;
    DisplayAnswer_fc InternalError(int32_t number, const char* text, bool textmode) override;
    bool YesNo(const char* question, const char* caption, bool dflt) override;
    // Takes the next answer of the script (Yes, No or Cancel); with the script spent, Yes.
    DisplayAnswer_fc YesNoCancel(const char* question, const char* caption) override;
    // Takes the next answer of the script (Save, Apply, Discard or Cancel); with the script
    // spent, the default button (Save or Apply).
    DisplayAnswer_fc Changes(int32_t dialog, const char* text) override;
    // Takes the next scripted text (NULL in the script is Cancel); with the text script
    // spent nobody types, so the box is cancelled.
    bool AskText(const char* prompt, const char* entry, std::string* answer) override;
    // The file dialogs answer from the text script as the text box does.
    FileAnswer_fc AskFile(const FileQuestion_fc& question) override;
    // Takes the next scripted font; with none scripted, Cancel.
    bool ChooseFont(FontChoice_fc* font) override;
    // True at the poll a halt was scripted for.
    bool UserBreak() override;
    void WaitCursor(bool on) override;
    // The memory clipboard, refusing every request while `clipboardbusy` is set.
    ClipboardStatus_fc PutClipboardText(const char* text, size_t length,
                                        std::string* why) override;
    ClipboardStatus_fc GetClipboardText(std::string* text, std::string* why) override;
    ClipboardStatus_fc PutClipboardPicture(const void* picture, std::string* why) override;
    void Sound(bool warning) override;
    void MessagesText(const char* text) override;
    int TextKey() override;

    // Forgets the calls, the Messages text, the scripts and the clipboard's text.
    void Reset();
    void ScriptAnswers(std::initializer_list<DisplayAnswer_fc> answers);
    void ScriptKeys(const char* keys);
    // Answers of the text boxes and file dialogs, in order; NULL stands for Cancel.
    void ScriptTexts(std::initializer_list<const char*> texts);
    // The text box's next answer: after some typing Revert and Okay are pressed, which
    // answers the entry text.
    void ScriptRevert();
    // The font dialog's next answer.
    void ScriptFont(const FontChoice_fc& font);
    // The `polls`-th halt poll from now answers that the user halted (once); 0 clears it.
    void ScriptHalt(int32_t polls);

    // Recorded calls of one kind, in order.
    std::vector<DisplayCall_fc> CallsOf(DisplayKind_fc kind) const;
    int CountOf(DisplayKind_fc kind) const;

    std::vector<DisplayCall_fc> calls;
    std::string messages; // console text as the Messages window would show it
    bool keysfromterminal;
    std::vector<FileQuestion_fc> files; // every file dialog asked, in order
    bool waitcursor = false;
    bool clipboardbusy = false; // another program holds the clipboard open

  private:
    bool TakeAnswer(DisplayAnswer_fc* answer);

    std::deque<DisplayAnswer_fc> answers_;
    // A scripted text answer: Okay with the text, Cancel, or Revert then Okay.
    struct TextAnswer {
        std::optional<std::string> text;
        bool revert = false;
    };
    std::optional<std::string> TakeText(const char* entry);

    std::deque<TextAnswer> texts_;
    std::deque<FontChoice_fc> fonts_;
    int32_t pollsbeforehalt_ = 0; // 0: no halt scripted
    std::string keys_;
    size_t nextkey_ = 0;
};

// The one no-display of the process.
NoDisplay_fc& TheNoDisplay_fc();

// The no-display's scripted halt: the `polls`-th halt poll from now halts; 0 clears it.
void ScriptHalt_fc(int32_t polls);
