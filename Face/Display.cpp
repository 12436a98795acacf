// The display seam and the no-display. The no-display keeps every call it was given in
// `calls` (file dialogs also in `files`) and the console text in `messages`; it never
// blocks: a spent script gives the default answer and a spent key script reads as the end
// of input. The seam's own bodies measure text by the fixed no-display metric and keep the
// clipboard's text in memory, one text for the process.

#include "Face/Display.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "Face/Events.h"
#include "Face/Fonts.h"
#include "Face/NobodyToAsk.h"
#include "Face/TextFormat.h"

namespace {
// Null stands for the no-display, so callers need no setup before the first display call. The
// pointer does not own its display: nothing here deletes it, so a display that was set must live
// until another, or null, replaces it.
Display_fc* currentdisplay = nullptr;

// The process's clipboard while no display has one of its own.
std::optional<std::string>& memoryclipboard() {
    // An unset optional means no text was ever put or a reset removed it. That differs from an
    // empty string, which counts as text.
    static std::optional<std::string> text;
    return text;
}

// Negative sizes become 0 and huge ones 32767, so three times the result stays small and the
// measures made from it fit their 32-bit fields.
int64_t metricpoints(int32_t points) { return std::clamp(points, 0, MAX_METRIC_POINTS_FC); }

const char* const CLIPBOARD_BUSY_TEXT = "the clipboard is open in another program";
} // namespace

TextMetrics_fc NoDisplayMetrics_fc(int32_t points) {
    // At 10 points this gives ascent 10, descent 2 (10 / 4 rounded down), leading 0 and widest 10.
    const auto s = static_cast<int32_t>(metricpoints(points));
    return TextMetrics_fc{s, s / 4, 0, s};
}

int32_t NoDisplayTextWidth_fc(int32_t points, const char* text, size_t length) {
    if (!text) return 0;
    // Counts only the bytes that begin a character, so a two-byte letter such as é adds one.
    const int64_t characters =
        std::count_if(text, text + length, [](char c) { return !ContinuesUtf8_fc(c); });
    // The division comes before the multiplication, so each character has the same whole width. At
    // 12 points that is 36 / 5 = 7, and five characters measure 35, not 36.
    const int64_t width = characters * (3 * metricpoints(points) / 5);
    return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

TextMetrics_fc Display_fc::FontMetrics(const fontspec_fc& font) {
    return NoDisplayMetrics_fc(font.size);
}

int32_t Display_fc::TextWidth(const fontspec_fc& font, const char* text, size_t length) {
    return NoDisplayTextWidth_fc(font.size, text, length);
}

ClipboardStatus_fc Display_fc::PutClipboardText(const char* text, size_t length, std::string*) {
    // Copies by length, so zero bytes inside the text are kept. Null text stores an empty string,
    // after which the clipboard still reports that it has text.
    memoryclipboard().emplace(text ? text : "", text ? length : 0);
    return ClipboardStatus_fc::Ok;
}

ClipboardStatus_fc Display_fc::GetClipboardText(std::string* text, std::string*) {
    // On NoText the caller's string is left as it was.
    if (!memoryclipboard()) return ClipboardStatus_fc::NoText;
    *text = *memoryclipboard();
    return ClipboardStatus_fc::Ok;
}

bool Display_fc::ClipboardHasText() { return memoryclipboard().has_value(); }

ClipboardStatus_fc Display_fc::PutClipboardPicture(const void*, std::string* why) {
    if (why) *why = "no pictures yet";
    return ClipboardStatus_fc::Failed;
}

NoDisplay_fc& TheNoDisplay_fc() {
    static NoDisplay_fc display;
    return display;
}

Display_fc& CurrentDisplay_fc() {
    // The display is picked anew at each call, so a change by SetDisplay_fc shows at the next one;
    // callers should not hold on to the reference.
    return DisplayAsking_fc(currentdisplay ? *currentdisplay : TheNoDisplay_fc());
}

void SetDisplay_fc(Display_fc* display) {
    currentdisplay = display;
}

DisplayAnswer_fc AnswerOfInternalErrorKey_fc(int key) {
    switch (key) {
    case 'P':
    case 'p':
        return DisplayAnswer_fc::Proceed;
    case 'E':
    case 'e':
    case 'X':
    case 'x':
        return DisplayAnswer_fc::Exit;
    default:
        return DisplayAnswer_fc::Skip;
    }
}

// The terminal is tested once, at construction. The flag is public, so a run at a terminal can
// clear it to read the key script instead.
NoDisplay_fc::NoDisplay_fc() : keysfromterminal(isatty(STDIN_FILENO) != 0) {}

bool NoDisplay_fc::TakeAnswer(DisplayAnswer_fc* answer) {
    // With the script spent, `answer` is not written. Callers must either preset it, as MessageBox
    // does, or test the result first.
    if (answers_.empty()) return false;
    *answer = answers_.front();
    answers_.pop_front();
    return true;
}

DisplayAnswer_fc NoDisplay_fc::MessageBox(int32_t number, int32_t severity, int32_t level,
                                          const char* text, const char* caption, bool withcancel) {
    calls.push_back({DisplayKind_fc::MessageBox, number, severity, level, text, caption});
    DisplayAnswer_fc answer = DisplayAnswer_fc::Ok;
    // TakeAnswer stands first so that each box uses up one scripted answer, even one it cannot
    // give. A scripted Cancel for a box without that button is consumed and becomes Ok.
    if (TakeAnswer(&answer) && answer == DisplayAnswer_fc::Cancel && withcancel)
        return DisplayAnswer_fc::Cancel;
    return DisplayAnswer_fc::Ok;
}

DisplayAnswer_fc NoDisplay_fc::InternalError(int32_t number, const char* text, bool textmode) {
    calls.push_back({DisplayKind_fc::InternalError, number, 6, 3, text, ""});
    // The key is read through the current display, and the answer script is left untouched. End of
    // input arrives as Enter, which means Skip.
    if (textmode) return AnswerOfInternalErrorKey_fc(WaitForKey_fc());
    DisplayAnswer_fc answer = DisplayAnswer_fc::Skip;
    if (TakeAnswer(&answer) &&
        (answer == DisplayAnswer_fc::Proceed || answer == DisplayAnswer_fc::Exit))
        return answer;
    return DisplayAnswer_fc::Skip;
}

bool NoDisplay_fc::YesNo(const char* question, const char* caption, bool dflt) {
    calls.push_back({DisplayKind_fc::YesNo, 0, 0, 0, question, caption});
    DisplayAnswer_fc answer;
    if (!TakeAnswer(&answer)) return dflt;
    if (answer == DisplayAnswer_fc::Yes) return true;
    if (answer == DisplayAnswer_fc::No) return false;
    // An answer that does not fit is spent all the same: with Ok, No scripted, the first question
    // returns `dflt` and the second false.
    return dflt;
}

DisplayAnswer_fc NoDisplay_fc::YesNoCancel(const char* question, const char* caption) {
    // Recorded under the same kind as the two-button box, so CountOf(YesNo) counts both.
    calls.push_back({DisplayKind_fc::YesNo, 0, 0, 0, question, caption});
    DisplayAnswer_fc answer;
    if (!TakeAnswer(&answer)) return DisplayAnswer_fc::Yes;
    if (answer == DisplayAnswer_fc::No || answer == DisplayAnswer_fc::Cancel) return answer;
    return DisplayAnswer_fc::Yes;
}

DisplayAnswer_fc NoDisplay_fc::Changes(int32_t dialog, const char* text) {
    calls.push_back({DisplayKind_fc::Changes, dialog, 0, 0, text, ""});
    // The default follows the dialog number, so a scripted Save given to dialog 154 comes back as
    // Apply.
    const DisplayAnswer_fc first =
        dialog == APPLY_CHANGES_DIALOG ? DisplayAnswer_fc::Apply : DisplayAnswer_fc::Save;
    DisplayAnswer_fc answer;
    if (!TakeAnswer(&answer)) return first;
    if (answer == DisplayAnswer_fc::Discard || answer == DisplayAnswer_fc::Cancel) return answer;
    return first;
}

std::optional<std::string> NoDisplay_fc::TakeText(const char* entry) {
    if (texts_.empty()) return std::nullopt;
    TextAnswer answer = std::move(texts_.front());
    texts_.pop_front();
    // The entry is known only when the box is asked, so a revert is resolved here and not when it
    // is scripted.
    if (answer.revert) return std::string(entry ? entry : "");
    return answer.text;
}

bool NoDisplay_fc::AskText(const char* prompt, const char* entry, std::string* answer) {
    calls.push_back({DisplayKind_fc::Text, 0, 0, 0, prompt, entry});
    std::optional<std::string> text = TakeText(entry);
    if (!text) return false;
    *answer = std::move(*text);
    return true;
}

FileAnswer_fc NoDisplay_fc::AskFile(const FileQuestion_fc& question) {
    calls.push_back({DisplayKind_fc::File, 0, 0, 0, question.title, question.name});
    files.push_back(question);
    FileAnswer_fc answer;
    // The proposed name plays the part of the entry text, so a scripted revert chooses that name.
    std::optional<std::string> text = TakeText(question.name.c_str());
    if (text) {
        answer.chosen = true;
        answer.path = std::move(*text);
    }
    return answer;
}

bool NoDisplay_fc::ChooseFont(FontChoice_fc* font) {
    // The family is recorded before the scripted choice overwrites `font`, so the call shows what
    // the dialog started from.
    calls.push_back({DisplayKind_fc::Font, 0, 0, 0, font->family, ""});
    if (fonts_.empty()) return false;
    *font = fonts_.front();
    fonts_.pop_front();
    return true;
}

bool NoDisplay_fc::UserBreak() {
    if (pollsbeforehalt_ <= 0) return false;
    // After ScriptHalt(3) the polls count 2, 1, 0 and only the third returns true; the guard above
    // then keeps later polls false.
    return --pollsbeforehalt_ == 0;
}

void NoDisplay_fc::WaitCursor(bool on) {
    waitcursor = on;
}

ClipboardStatus_fc NoDisplay_fc::PutClipboardText(const char* text, size_t length,
                                                   std::string* why) {
    // The qualified name calls the base body directly; an unqualified call would come back here
    // without end.
    if (!clipboardbusy) return Display_fc::PutClipboardText(text, length, why);
    if (why) *why = CLIPBOARD_BUSY_TEXT;
    return ClipboardStatus_fc::Busy;
}

ClipboardStatus_fc NoDisplay_fc::GetClipboardText(std::string* text, std::string* why) {
    if (!clipboardbusy) return Display_fc::GetClipboardText(text, why);
    if (why) *why = CLIPBOARD_BUSY_TEXT;
    return ClipboardStatus_fc::Busy;
}

ClipboardStatus_fc NoDisplay_fc::PutClipboardPicture(const void* picture, std::string* why) {
    if (!clipboardbusy) return Display_fc::PutClipboardPicture(picture, why);
    if (why) *why = CLIPBOARD_BUSY_TEXT;
    return ClipboardStatus_fc::Busy;
}

void NoDisplay_fc::Sound(bool warning) {
    calls.push_back(
        {warning ? DisplayKind_fc::WarningBeep : DisplayKind_fc::Beep, 0, 0, 0, "", ""});
}

void NoDisplay_fc::MessagesText(const char* text) {
    messages += text;
}

int NoDisplay_fc::TextKey() {
    if (keysfromterminal) return std::getchar();
    if (nextkey_ >= keys_.size()) return EOF;
    // The cast keeps byte 0xFF as 255; as a negative char it could be mistaken for EOF.
    return static_cast<unsigned char>(keys_[nextkey_++]);
}

// The clipboard cleared here is the one shared by the whole process. `keysfromterminal` keeps its
// value, and so does the choice of current display.
void NoDisplay_fc::Reset() {
    calls.clear();
    messages.clear();
    answers_.clear();
    texts_.clear();
    fonts_.clear();
    files.clear();
    keys_.clear();
    nextkey_ = 0;
    pollsbeforehalt_ = 0;
    waitcursor = false;
    clipboardbusy = false;
    memoryclipboard().reset();
}

void NoDisplay_fc::ScriptAnswers(std::initializer_list<DisplayAnswer_fc> answers) {
    // Appends, so answers from several calls queue up behind those not yet taken.
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void NoDisplay_fc::ScriptTexts(std::initializer_list<const char*> texts) {
    // Null must become an empty optional, since a string cannot be built from it. An empty string
    // remains a real answer: Okay with no text.
    for (const char* text : texts)
        texts_.push_back({text ? std::optional<std::string>(text) : std::nullopt, false});
}

void NoDisplay_fc::ScriptRevert() {
    // Shares the queue of ScriptTexts, so reverts and texts are answered in the order they were
    // scripted.
    texts_.push_back({std::nullopt, true});
}

void NoDisplay_fc::ScriptFont(const FontChoice_fc& font) {
    fonts_.push_back(font);
}

void NoDisplay_fc::ScriptHalt(int32_t polls) {
    // Replaces any count still running; a negative number clears it as 0 does.
    pollsbeforehalt_ = polls > 0 ? polls : 0;
}

void ScriptHalt_fc(int32_t polls) {
    // Sets the no-display even while another display is current, and only polls that reach the
    // no-display count down.
    TheNoDisplay_fc().ScriptHalt(polls);
}

void NoDisplay_fc::ScriptKeys(const char* keys) {
    // Adds to the end without moving the read position, so keys can still be supplied after the
    // script ran out.
    keys_ += keys;
}

// Returns copies, which stay valid after Reset or further calls.
std::vector<DisplayCall_fc> NoDisplay_fc::CallsOf(DisplayKind_fc kind) const {
    std::vector<DisplayCall_fc> found;
    for (const DisplayCall_fc& call : calls)
        if (call.kind == kind) found.push_back(call);
    return found;
}

int NoDisplay_fc::CountOf(DisplayKind_fc kind) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(),
                      [kind](const DisplayCall_fc& call) { return call.kind == kind; }));
}
