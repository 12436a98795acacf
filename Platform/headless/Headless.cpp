// The headless backend's clock, script and records.
#include "Platform/headless/Headless.h"
#include "Platform/headless/FakePrinters.h"

#include "Platform/Platform.h"
#include "Platform/Dialog.h"
#include "Platform/Queue.h"
#include "Platform/Toolbar.h"
#include "Platform/Window.h"

#include <deque>
#include <optional>

namespace platform::headless {

namespace {

// Runs the platform core with no window system, on a clock that moves when told to. The free
// functions reach the live backend through `active`: they queue timed input and dialog answers, or
// report input to the core at once. The core's calls come back through the Backend methods, where
// wait() and poll() feed it the script, the open methods take answers from one shared queue, and
// other calls leave records. The `inspect` functions return copies of those records, or empty
// values when no backend is live.
class HeadlessBackend;
HeadlessBackend* active = nullptr;

enum class AskKind { Box, Dialog, File, Font, Popup, Customize };

// One scripted answer: `kind` tells which of the functions is set, and `templ` stays 0 except for
// a template dialog. `popup` and `customize` have initialisers of their own, so the brace lists
// below may stop before them.
struct Answer {
    AskKind kind;
    int32_t templ = 0;
    std::function<BoxAnswer(const BoxSpec&)> box;
    std::function<void(WindowId)> dialog;
    std::function<FileAnswer(const FileAsk&)> file;
    std::function<bool(FontChoice&)> font;
    std::function<int32_t(MenuId, Point, bool)> popup = {};
    std::function<void(CustomizeState&)> customize = {};
};

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(Options options) : now_(options.startTime) { active = this; }
    ~HeadlessBackend() override {
        if (active == this) active = nullptr;
    }

    int64_t now() override { return now_; }

    // Returns without blocking, moving the clock in place of time passing. A negative timeout
    // means no limit: with an empty script nothing could end such a wait, so it counts as starved
    // and returns false.
    bool wait(int64_t timeout) override {
        if (script_.empty()) {
            if (timeout < 0) return ++starved_, false;
            now_ += timeout;
            return true;
        }
        TimedInput next = script_.front();
        // From 1000, with the next input at 1200, a timeout of 100 ends at 1100 with nothing
        // delivered; a timeout of 200 ties with the input, and the input wins.
        if (timeout >= 0 && now_ + timeout < next.at) {
            now_ += timeout;
            return true;
        }
        // The copy in `next` lets the entry leave the queue before the core handles it.
        script_.pop_front();
        // An overdue input is delivered at the present time; the clock is not set back.
        if (next.at > now_) now_ = next.at;
        reportInput(next.input);
        return true;
    }

    // Delivers what is already due without moving the clock. It stops at the first entry still in
    // the future, even if an earlier time stands behind it.
    void poll() override {
        while (!script_.empty() && script_.front().at <= now_) {
            reportInput(script_.front().input);
            script_.pop_front();
        }
    }

    // Nothing to do, since wait() does not block.
    void wake() override {}

    // The next answer when it is of this kind (and template); else the ask is unexpected.
    std::optional<Answer> take(AskKind kind, int32_t templ = 0) {
        // The order is strict: with a box answer in front of a file answer, a file ask counts as
        // unexpected and takes neither. The box answer stays in front until a box is asked for.
        if (answers_.empty() || answers_.front().kind != kind || answers_.front().templ != templ) {
            ++unexpected_;
            return std::nullopt;
        }
        // Moved out and removed before it runs, so an answer that causes another ask leaves the
        // next one in front for it.
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }

    void openBox(const BoxSpec& spec, BoxAnswer& answer, ModalScope& scope) override {
        boxes_.push_back(spec);
        std::optional<Answer> a = take(AskKind::Box);
        answer = a ? a->box(spec) : BoxAnswer::Cancel;
        scope.end(static_cast<int32_t>(answer));
    }

    void dialogOpened(WindowId dialog, const DialogSpec&, ModalScope& scope) override {
        std::optional<Answer> a = take(AskKind::Dialog, templateOf(dialog));
        // An answer gets the open dialog and acts on it, and ending the scope is left to what
        // those actions lead to. Without an answer the scope is ended here, or the dialog would
        // stay open.
        if (a) a->dialog(dialog);
        else scope.end(2);
    }

    void openFileDialog(const FileAsk& ask, FileAnswer& answer, ModalScope& scope) override {
        fileAsks_.push_back(ask);
        std::optional<Answer> a = take(AskKind::File);
        answer = a ? a->file(ask) : FileAnswer{};
        scope.end(0);
    }

    void openFontDialog(FontChoice& font, bool& chosen, ModalScope& scope) override {
        std::optional<Answer> a = take(AskKind::Font);
        // With no answer queued, `chosen` is false and `font` stays untouched.
        chosen = a && a->font(font);
        scope.end(0);
    }

    void setWaitCursor(bool on) override { waitCursor_ = on; }

    ClipStatus clipboardPut(const std::string& text, std::string* why) override {
        if (clipboardBusy_) return busy(why);
        clipboard_ = text;
        // The clipboard holds text or a picture: putting one drops the other. A busy clipboard
        // returns earlier and keeps what it had.
        clipboardPicture_.reset();
        return ClipStatus::Ok;
    }
    ClipStatus clipboardGet(std::string& bytes, std::string* why) override {
        if (clipboardBusy_) return busy(why);
        // An empty string still counts as text; NoText means that none is stored, and `bytes` is
        // then left alone.
        if (!clipboard_) return ClipStatus::NoText;
        bytes = *clipboard_;
        return ClipStatus::Ok;
    }
    bool clipboardHasText() override { return clipboard_.has_value(); }
    ClipStatus clipboardPutPicture(const std::string& svg, const std::string& png, std::string* why) override {
        if (clipboardBusy_) return busy(why);
        clipboard_.reset();
        clipboardPicture_ = {svg, png};
        return ClipStatus::Ok;
    }
    ClipStatus busy(std::string* why) {
        if (why) *why = "the clipboard is open in another program";
        return ClipStatus::Busy;
    }

    void openPopup(MenuId menu, Point screen, WindowId, bool rightButtonToo, int32_t& chosen,
                   ModalScope& scope) override {
        popups_.push_back(screen);
        std::optional<Answer> a = take(AskKind::Popup);
        chosen = a ? a->popup(menu, screen, rightButtonToo) : 0;
        scope.end(0);
    }

    void openCustomize(CustomizeState& state, ModalScope& scope) override {
        std::optional<Answer> a = take(AskKind::Customize);
        if (a) a->customize(state);
        scope.end(0);
    }

    void filled(WindowId window, Rect device, Color color) override { fills_.push_back({window, device, color}); }
    void draw(const DrawOp& op) override {
        // A fill operation is kept twice: here as its region's bounding rectangle, and below as
        // the full operation. Fills reported through filled() go to `fills_` alone.
        if (op.kind == DrawKind::Fill) fills_.push_back({op.window, op.region.bounds(), op.color});
        drawOps_.push_back(op);
    }
    void contentsScrolled(WindowId window, int32_t dx, int32_t dy) override { scrolls_.push_back({window, dx, dy}); }
    void toolbarChanged(ToolbarId) override { ++toolbarChanges_; }

    bool openAddress(const std::string& url) override {
        // A refused address is not recorded.
        if (refuseAddresses_) return false;
        addresses_.push_back(url);
        return true;
    }

    std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args) override {
        std::vector<std::string> call{path};
        call.insert(call.end(), args.begin(), args.end());
        started_.push_back(call);
        // Nothing is run. The made-up process id follows the number of starts: 1001 for the first,
        // 1002 for the second.
        return static_cast<int64_t>(1000 + started_.size());
    }

    PrintDevices* printDevices() override { return printers_.get(); }

    int64_t now_;
    // Creating the printers also makes them the ones that setPrinters and its neighbours act on,
    // so both halves of the headless state belong to the same backend.
    std::unique_ptr<PrintDevices> printers_ = makeFakePrinters();
    std::deque<Answer> answers_;
    int unexpected_ = 0;
    std::vector<BoxSpec> boxes_;
    std::vector<FileAsk> fileAsks_;
    std::vector<std::string> addresses_;
    std::vector<std::vector<std::string>> started_;
    bool refuseAddresses_ = false;
    bool waitCursor_ = false;
    std::deque<TimedInput> script_;
    int starved_ = 0;
    bool clipboardBusy_ = false;
    std::optional<std::pair<std::string, std::string>> clipboardPicture_;
    std::optional<std::string> clipboard_;
    std::vector<Point> popups_;
    std::vector<inspect::Fill> fills_;
    std::vector<inspect::Scroll> scrolls_;
    std::vector<DrawOp> drawOps_;
    int toolbarChanges_ = 0;
};

RawInput raw(RawKind kind, WindowId window) {
    RawInput in;
    in.kind = kind;
    in.window = window;
    return in;
}

} // namespace

std::unique_ptr<Backend> make(Options options) { return std::make_unique<HeadlessBackend>(options); }

void advance(int64_t ms) {
    // Moves the clock and delivers nothing: script entries that fall due wait for the next poll()
    // or wait().
    if (active) active->now_ += ms;
}

void key(WindowId window, KeyCode code, uint8_t mods, char text) {
    RawInput in = raw(RawKind::KeyPress, window);
    in.key = code;
    in.mods = mods;
    in.text = text;
    reportInput(in);
    // The release reuses the press, so it carries the same modifiers and text.
    in.kind = RawKind::KeyRelease;
    reportInput(in);
}

void holdKey(WindowId window, KeyCode code, bool down) {
    RawInput in = raw(down ? RawKind::KeyPress : RawKind::KeyRelease, window);
    in.key = code;
    reportInput(in);
}

void mouse(WindowId window, RawKind kind, Point client, MouseButton button) {
    RawInput in = raw(kind, window);
    in.point = client;
    // Client and screen points are the same, as if the window's client area began at the screen's
    // origin.
    in.screen = client;
    in.button = button;
    reportInput(in);
}

void report(const RawInput& input) { reportInput(input); }

void script(std::vector<TimedInput> inputs) {
    if (!active) return;
    // Entries are appended as given, not sorted, so times should rise across calls too. After an
    // entry at 2000, one at 1500 is delivered late, with the clock at 2000.
    for (TimedInput& t : inputs) active->script_.push_back(t);
}

void answerBox(std::function<BoxAnswer(const BoxSpec&)> answer) {
    // The position in the list selects the function: box, dialog, file, then font. It must match
    // `kind`, since the ask calls that function without checking that it is set.
    if (active) active->answers_.push_back({AskKind::Box, 0, std::move(answer), {}, {}, {}});
}
void answerDialog(int32_t templ, std::function<void(WindowId)> answer) {
    if (active) active->answers_.push_back({AskKind::Dialog, templ, {}, std::move(answer), {}, {}});
}
void answerFile(std::function<FileAnswer(const FileAsk&)> answer) {
    if (active) active->answers_.push_back({AskKind::File, 0, {}, {}, std::move(answer), {}});
}
void answerFont(std::function<bool(FontChoice&)> answer) {
    if (active) active->answers_.push_back({AskKind::Font, 0, {}, {}, {}, std::move(answer)});
}
void refuseAddresses(bool refuse) {
    if (active) active->refuseAddresses_ = refuse;
}
void answerPopup(std::function<int32_t(MenuId, Point, bool)> answer) {
    if (!active) return;
    Answer a{AskKind::Popup, 0, {}, {}, {}, {}};
    // Set by name, because `popup` lies beyond the six values of the list.
    a.popup = std::move(answer);
    active->answers_.push_back(std::move(a));
}
void answerCustomize(std::function<void(CustomizeState&)> answer) {
    if (!active) return;
    Answer a{AskKind::Customize, 0, {}, {}, {}, {}};
    a.customize = std::move(answer);
    active->answers_.push_back(std::move(a));
}
void clipboardBusy(bool busy) {
    if (active) active->clipboardBusy_ = busy;
}
void clipboardBytes(const std::string& bytes) {
    // Goes past the busy check, so the content can change while the core is being refused.
    if (active) active->clipboard_ = bytes;
}

namespace inspect {
// Answers left unused count too: one unanswered ask and two leftover answers give 3. Zero means
// that asks and script matched exactly.
int unexpectedAsks() { return active ? active->unexpected_ + static_cast<int>(active->answers_.size()) : 0; }
std::vector<BoxSpec> boxes() { return active ? active->boxes_ : std::vector<BoxSpec>{}; }
std::vector<std::string> openedAddresses() { return active ? active->addresses_ : std::vector<std::string>{}; }
std::vector<std::vector<std::string>> started() {
    return active ? active->started_ : std::vector<std::vector<std::string>>{};
}
bool waitCursor() { return active && active->waitCursor_; }
int starved() { return active ? active->starved_ : 0; }
std::optional<std::string> clipboard() { return active ? active->clipboard_ : std::nullopt; }
std::optional<std::pair<std::string, std::string>> clipboardPicture() {
    return active ? active->clipboardPicture_ : std::nullopt;
}
std::vector<Fill> fills() { return active ? active->fills_ : std::vector<Fill>{}; }
std::vector<Scroll> scrolls() { return active ? active->scrolls_ : std::vector<Scroll>{}; }
std::vector<Point> popups() { return active ? active->popups_ : std::vector<Point>{}; }
int toolbarChanges() { return active ? active->toolbarChanges_ : 0; }
std::vector<DrawOp> drawOps() { return active ? active->drawOps_ : std::vector<DrawOp>{}; }
void clearDrawOps() {
    if (active) active->drawOps_.clear();
}
void clearRecords() {
    if (!active) return;
    // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
    std::vector<DrawOp>().swap(active->drawOps_);
    std::vector<inspect::Fill>().swap(active->fills_);
}
} // namespace inspect

} // namespace platform::headless
