// The display seam: message boxes, the internal-error question, the yes/no box, the two
// sounds, the Messages text and text-mode keys all pass through the one current display.
// Without windows that is the no-display, which records every call and answers from a
// script (or the default); a windowed display can be put in its place with SetDisplay_fc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

enum class DisplayKind_fc { MessageBox, InternalError, YesNo, Beep, WarningBeep, Text };

enum class DisplayAnswer_fc { Ok, Cancel, Yes, No, Skip, Proceed, Exit };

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
    // A text box holding the default text in `buffer` (`size` bytes): true with the
    // answer there, false for Cancel. A display that has no text box cancels.
    virtual bool AskText(const char* prompt, char* buffer, size_t size) {
        (void)prompt, (void)buffer, (void)size;
        return false;
    }
    virtual void Sound(bool warning) = 0;
    // Appends console text to the Messages text.
    virtual void MessagesText(const char* text) = 0;
    // One key typed in text mode, or EOF at the end of input.
    virtual int TextKey() = 0;
};

// The display of the process; the no-display unless another was set.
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
    // Takes the next scripted text (NULL in the script is Cancel); with the text script
    // spent nobody types, so the box is cancelled.
    bool AskText(const char* prompt, char* buffer, size_t size) override;
    void Sound(bool warning) override;
    void MessagesText(const char* text) override;
    int TextKey() override;

    // Forgets the calls, the Messages text and both scripts.
    void Reset();
    void ScriptAnswers(std::initializer_list<DisplayAnswer_fc> answers);
    void ScriptKeys(const char* keys);
    // Answers of the text boxes, in order; NULL stands for Cancel.
    void ScriptTexts(std::initializer_list<const char*> texts);

    // Recorded calls of one kind, in order.
    std::vector<DisplayCall_fc> CallsOf(DisplayKind_fc kind) const;
    int CountOf(DisplayKind_fc kind) const;

    std::vector<DisplayCall_fc> calls;
    std::string messages; // console text as the Messages window would show it
    bool keysfromterminal;

  private:
    bool TakeAnswer(DisplayAnswer_fc* answer);

    std::deque<DisplayAnswer_fc> answers_;
    std::deque<std::optional<std::string>> texts_;
    std::string keys_;
    size_t nextkey_ = 0;
};

// The one no-display of the process.
NoDisplay_fc& TheNoDisplay_fc();
