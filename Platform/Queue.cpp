// The queue, its timers and the raw-input translator. Translation happens when a backend
// reports input, so the held-key state is current even while nobody pumps.
#include "Platform/Queue.h"

#include "Platform/Controls.h"
#include "Platform/Platform.h"
#include "Platform/Window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A long operation's checks of the queue poll the backend at most once in this many
// milliseconds.
constexpr int64_t PollGapMs = 10;

struct Timer {
    WindowId window;
    int32_t id;
    int64_t period;
    int64_t due;
};

struct LastPress {
    WindowId window;
    MouseButton button = MouseButton::Left;
    int64_t time = 0;
    Point point;
    bool valid = false;
};

struct QueueState {
    std::deque<Message> posted;
    bool quitPending = false;
    int32_t quitCode = 0;
    std::vector<Timer> timers;
    std::array<bool, 256> held{};
    std::array<bool, 3> buttons{};
    // Presses since the last ask or the last message taken: a press and its release may
    // both come between two polls of a long operation. For a button, the modifiers held at
    // its presses, with PressedMark set.
    std::array<bool, 256> keyPressed{};
    std::array<uint8_t, 3> buttonPressed{};
    Point cursor;
    WindowId mouseWindow;
    WindowId capture;
    LastPress lastPress;
    int64_t lastPoll = -PollGapMs;  // the first check polls
    std::vector<Message>* heldSizes = nullptr;  // while a call's size changes are sent
    int32_t modalLoops = 0;                     // runModal loops under way, nested
    std::vector<Message> afterCommands;         // posted once no command runs
};

QueueState state;
std::atomic<bool> quitFromThread{false};
std::atomic<int32_t> quitFromThreadCode{0};

int64_t now() { return platformStarted() ? backend().now() : 0; }

Message made(WindowId window, Msg kind, Params params, const RawInput& input) {
    Message m;
    m.window = window;
    m.kind = kind;
    m.params = params;
    m.time = now();
    m.screen = input.screen;
    return m;
}

void postInput(Message m) {
    if (m.kind == Msg::MouseMove && !state.posted.empty()) {
        Message& last = state.posted.back();
        if (last.kind == Msg::MouseMove && last.window == m.window) {
            last = m;
            return;
        }
    }
    state.posted.push_back(m);
}

bool isDouble(const RawInput& in, int64_t time) {
    const LastPress& last = state.lastPress;
    return last.valid && last.window == in.window && last.button == in.button &&
           time - last.time <= doubleClickTime() && std::abs(in.point.x - last.point.x) <= 4 &&
           std::abs(in.point.y - last.point.y) <= 4 && doubleClicksOf(in.window);
}

constexpr uint8_t PressedMark = 0x80;

uint8_t modsHeld() {
    return (state.held[key::Shift] ? ShiftMod : 0) | (state.held[key::Ctrl] ? CtrlMod : 0) |
           (state.held[key::Alt] ? AltMod : 0);
}

void noteHeld(const RawInput& in) {
    const bool press = in.kind == RawKind::KeyPress || in.kind == RawKind::ButtonPress;
    if (in.kind == RawKind::KeyPress || in.kind == RawKind::KeyRelease) {
        state.held[in.key] = press;
        if (press) state.keyPressed[in.key] = true;
        return;
    }
    const auto b = static_cast<size_t>(in.button);
    state.buttons[b] = press;
    if (press) state.buttonPressed[b] |= static_cast<uint8_t>(PressedMark | in.mods | modsHeld());
}

// What the keyboard holds once the program may have missed input: a key let go where it
// could not see it (in another program, or a window a modal dialog blocked, whose input the
// toolkit drops) is up again. The modifiers are asked of the window system; any other key
// cannot be asked, so none counts as held until it is pressed again. A halt key (Pause)
// pressed to raise a halt's question and let go while the question blocked the frame
// would otherwise raise the question again and again.
void relearnKeysHeld() {
    for (size_t k = 0; k < state.held.size(); ++k)
        if (const auto code = static_cast<KeyCode>(k); code != key::Shift && code != key::Ctrl && code != key::Alt)
            state.held[k] = false;
    if (!platformStarted()) return;
    const std::optional<uint8_t> mods = backend().modifiersHeld();
    if (!mods) return;
    state.held[key::Shift] = (*mods & ShiftMod) != 0;
    state.held[key::Ctrl] = (*mods & CtrlMod) != 0;
    state.held[key::Alt] = (*mods & AltMod) != 0;
}

void forgetPresses() {
    state.keyPressed.fill(false);
    state.buttonPressed.fill(0);
}

void translateButton(const RawInput& in) {
    WindowId target = state.capture ? state.capture : in.window;
    MouseP p{in.button, in.point, in.mods};
    noteHeld(in);
    if (in.kind == RawKind::ButtonRelease) {
        postInput(made(target, Msg::ButtonUp, p, in));
        return;
    }
    int64_t time = now();
    bool twice = isDouble(in, time);
    state.lastPress = twice ? LastPress{} : LastPress{in.window, in.button, time, in.point, true};
    postInput(made(target, twice ? Msg::ButtonDouble : Msg::ButtonDown, p, in));
}

void translateKey(const RawInput& in) {
    bool press = in.kind == RawKind::KeyPress;
    noteHeld(in);
    bool sys = (in.mods & AltMod) != 0 || in.key == key::Alt;
    Msg kind = press ? (sys ? Msg::SysKeyDown : Msg::KeyDown) : (sys ? Msg::SysKeyUp : Msg::KeyUp);
    postInput(made(in.window, kind, KeyP{in.key, in.mods, 1, press ? in.text : char(0)}, in));
}

Timer* nextTimer() {
    Timer* next = nullptr;
    for (Timer& t : state.timers)
        if (isWindow(t.window) && (!next || t.due < next->due)) next = &t;
    return next;
}

bool takeThreadQuit() {
    if (!quitFromThread.exchange(false)) return false;
    requestQuit(quitFromThreadCode.load());
    return true;
}

void pollBackend() {
    if (!platformStarted()) return;
    int64_t t = now();
    if (t - state.lastPoll < PollGapMs) return;
    state.lastPoll = t;
    backend().poll();
}

} // namespace

void reportInput(const RawInput& in) {
    state.cursor = in.screen;
    switch (in.kind) {
    case RawKind::KeyPress:
    case RawKind::KeyRelease: translateKey(in); break;
    case RawKind::ButtonPress:
    case RawKind::ButtonRelease: translateButton(in); break;
    case RawKind::MouseMove:
        state.mouseWindow = in.window;
        postInput(made(state.capture ? state.capture : in.window, Msg::MouseMove, MouseP{in.button, in.point, in.mods}, in));
        break;
    case RawKind::Resize:
        // A window that changes size is drawn again as a whole at its new size: what the
        // change uncovered, and whatever its owner places anew to fit.
        if (clientSize(in.window) != in.size) {
            setClientSize(in.window, in.size);
            markForRepaint(in.window, std::nullopt, true);
        }
        if (state.heldSizes)
            state.heldSizes->push_back(made(in.window, Msg::Resized, SizeP{in.size}, in));
        else
            postInput(made(in.window, Msg::Resized, SizeP{in.size}, in));
        break;
    case RawKind::CloseBox: postInput(made(in.window, Msg::CloseAsked, {}, in)); break;
    case RawKind::EndSession: postInput(made(in.window, Msg::EndSessionAsked, {}, in)); break;
    case RawKind::MenuChoice:
        postInput(made(in.window, Msg::Command, CommandP{in.command, 0, {}, Source::Menu}, in));
        break;
    // The program tells a tool button's command from the menu's: a double click on a
    // tool's button makes the tool repeat.
    case RawKind::ToolChoice:
        postInput(made(in.window, Msg::Command, CommandP{in.command, 0, {}, Source::Toolbar}, in));
        break;
    case RawKind::Scroll: postInput(made(in.window, Msg::Scrolled, in.scroll, in)); break;
    case RawKind::Placed: notePlaced(in.window, in.frame); break;
    case RawKind::ChildActivated: noteChildActivated(in.window); break;
    case RawKind::Edited: noteEdited(in); break;
    case RawKind::Activated:
        relearnKeysHeld();
        noteActivated(in.window);
        break;
    case RawKind::FocusChanged: noteFocused(in.window); break;
    case RawKind::Clicked: // to the dialog holding the control, as a button's click
        postInput(made(parentOf(in.window), Msg::Command, CommandP{in.command, 0, in.window, Source::Control}, in));
        break;
    }
}

void sendSizesChangedBy(const std::function<void()>& call) {
    std::vector<Message> changed;
    std::vector<Message>* outer = std::exchange(state.heldSizes, &changed);
    call();
    state.heldSizes = outer;
    for (Message& m : changed) deliver(m);
}

namespace {

enum class Taken { Message, Quit, TimedOut };

// A document told late that it became active, after another took its place (a new window
// opened while the frame's own activation was still queued): telling it now would take the
// activation from the window the user is looking at.
bool staleChildActivation(const Message& m) {
    return m.kind == Msg::ChildActivated && m.as<ActivateP>().active && !isActiveChild(m.window);
}

// The next message, waiting until `deadline` (none when negative).
Taken takeBefore(Message& message, int64_t deadline) {
    forgetPresses(); // the program pumps again: what was pressed reaches it as messages
    for (;;) {
        takeThreadQuit();
        if (!state.posted.empty()) {
            message = state.posted.front();
            state.posted.pop_front();
            if (staleChildActivation(message)) continue;
            return Taken::Message;
        }
        if (state.quitPending) {
            state.quitPending = false;
            message = Message{};
            message.kind = Msg::Quit;
            message.params = QuitP{state.quitCode};
            message.time = now();
            return Taken::Quit;
        }
        if (WindowId dirty = firstDirtyWindow()) {
            takeRepaintMarks(dirty);
            message = Message{dirty, Msg::Repaint, {}, now(), state.cursor};
            return Taken::Message;
        }
        Timer* timer = nextTimer();
        int64_t t = now();
        if (timer && timer->due <= t) {
            message = Message{timer->window, Msg::TimerFired, TimerP{timer->id}, t, state.cursor};
            timer->due = t + timer->period;
            return Taken::Message;
        }
        if (deadline >= 0 && t >= deadline) return Taken::TimedOut;
        if (!platformStarted()) {
            requestQuit(-1);
            continue;
        }
        backend().idle();
        if (!state.posted.empty() || state.quitPending) continue;
        int64_t until = timer ? timer->due : -1;
        if (deadline >= 0 && (until < 0 || deadline < until)) until = deadline;
        if (!backend().wait(until < 0 ? -1 : until - t)) requestQuit(-1); // nothing can ever come
    }
}

} // namespace

bool takeMessage(Message& message) { return takeBefore(message, -1) == Taken::Message; }

bool pumpOne(int64_t deadline) {
    Message m;
    switch (takeBefore(m, std::max<int64_t>(deadline, 0))) {
    case Taken::Message: deliver(m); return true;
    case Taken::Quit: requestQuit(m.as<QuitP>().code); return false;
    case Taken::TimedOut: return false;
    }
    return false;
}

bool peekQueue(Message& message, WindowId window, Msg first, Msg last, bool remove) {
    takeThreadQuit();
    pollBackend();
    for (auto it = state.posted.begin(); it != state.posted.end(); ++it) {
        if ((window && it->window != window) || it->kind < first || it->kind > last) continue;
        message = *it;
        if (remove) state.posted.erase(it);
        return true;
    }
    return false;
}

void addCharMessages(const Message& keyDown) {
    const KeyP& k = keyDown.as<KeyP>();
    if ((keyDown.kind != Msg::KeyDown && keyDown.kind != Msg::SysKeyDown) || k.text == 0) return;
    Message c = keyDown;
    c.kind = keyDown.kind == Msg::KeyDown ? Msg::Character : Msg::SysCharacter;
    state.posted.push_front(c);
}

namespace {
std::array<void (*)(uint64_t), 2> callRunners{};
}

void setCallRunner(void (*runner)(uint64_t ticket)) { setCallRunner(CallChannel::Automation, runner); }
void setCallRunner(CallChannel channel, void (*runner)(uint64_t ticket)) {
    callRunners[static_cast<size_t>(channel)] = runner;
}

namespace {
int32_t delivering = 0;

// The messages held for the end of the commands, posted to the windows that still exist.
void postHeldOnceNoCommandRuns() {
    if (delivering > 0 || state.modalLoops > 0 || state.afterCommands.empty()) return;
    std::vector<Message> held;
    held.swap(state.afterCommands);
    for (Message& m : held) postTo(m.window, m);
}

struct Delivering {
    Delivering() { ++delivering; }
    ~Delivering() {
        --delivering;
        postHeldOnceNoCommandRuns();
    }
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;
};
} // namespace

intptr_t deliver(Message& message) {
    Delivering scope;
    if (!message.window && message.kind == Msg::Call) {
        const CallP& call = message.as<CallP>();
        if (auto runner = callRunners[static_cast<size_t>(call.channel)]) runner(call.ticket);
        return 0;
    }
    Procedure procedure = procedureOf(message.window);
    return procedure ? procedure(message.window, message) : 0;
}

int32_t deliveryDepth() { return delivering; }

void deliverPostedCalls() {
    auto isCall = [](const Message& m) { return !m.window && m.kind == Msg::Call; };
    for (auto it = std::find_if(state.posted.begin(), state.posted.end(), isCall); it != state.posted.end();
         it = std::find_if(state.posted.begin(), state.posted.end(), isCall)) {
        Message call = *it;
        state.posted.erase(it);
        deliver(call);
    }
}

intptr_t sendTo(WindowId window, Message message) {
    message.window = window;
    if (message.time == 0) message.time = now();
    return deliver(message);
}

bool postTo(WindowId window, Message message) {
    if (window && !isWindow(window)) return false;
    message.window = window;
    if (message.time == 0) message.time = now();
    state.posted.push_back(message);
    if (platformStarted()) backend().wake();
    return true;
}

void requestQuit(int32_t code) {
    state.quitPending = true;
    state.quitCode = code;
}

void requestQuitFromAnyThread(int32_t code) {
    quitFromThreadCode = code;
    quitFromThread = true;
    if (platformStarted()) backend().wake();
}

bool quitRequested() { return state.quitPending || quitFromThread.load(); }

void startTimer(WindowId window, int32_t id, int64_t ms) {
    stopTimer(window, id);
    ms = std::max<int64_t>(ms, 1);
    state.timers.push_back({window, id, ms, now() + ms});
}

void stopTimer(WindowId window, int32_t id) {
    std::erase_if(state.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
}

void forgetWindowTimers(WindowId window) {
    std::erase_if(state.timers, [&](const Timer& t) { return t.window == window; });
}

int64_t tickCount() { return now(); }

bool sessionMayEnd() {
    for (WindowId window : allWindows())
        if (isWindow(window) && kindOf(window) == WindowKind::TopLevel && !parentOf(window) &&
            sendTo(window, Message{window, Msg::EndSessionAsked, {}, tickCount(), {}}) == 0)
            return false;
    return true;
}

int64_t doubleClickTime() { return platformStarted() ? backend().doubleClickInterval() : 500; }

bool keyDownNow(KeyCode key) {
    pollBackend();
    return state.held[key];
}

void reportHeldOnly(const RawInput& in) {
    switch (in.kind) {
    case RawKind::KeyPress:
    case RawKind::KeyRelease:
    case RawKind::ButtonPress:
    case RawKind::ButtonRelease: noteHeld(in); break;
    default: break;
    }
}

void forgetHeldInput() {
    state.held.fill(false);
    state.buttons.fill(false);
}

bool keyPressedSinceAsked(KeyCode key) {
    pollBackend();
    return std::exchange(state.keyPressed[key], false);
}

std::optional<uint8_t> buttonPressedSinceAsked(MouseButton button) {
    pollBackend();
    const uint8_t pressed = std::exchange(state.buttonPressed[static_cast<size_t>(button)], uint8_t{0});
    if (!(pressed & PressedMark)) return std::nullopt;
    return static_cast<uint8_t>(pressed & ~PressedMark);
}

void discardPendingInput(const std::function<bool(const Message&)>& which) {
    std::erase_if(state.posted, which);
}

bool buttonDownNow(MouseButton button) {
    pollBackend();
    return state.buttons[static_cast<size_t>(button)];
}

Point cursorNow() {
    pollBackend();
    return state.cursor;
}

void waitForInput(int64_t ms) {
    if (!platformStarted()) return;
    backend().wait(std::max<int64_t>(ms, 0));
    state.lastPoll = now();
    backend().poll();
}

WindowId windowUnderMouse() { return state.mouseWindow; }

void releaseCapture() { state.capture = {}; }
WindowId capture() { return state.capture; }

ModalScope::ModalScope(WindowId disableOwner) : owner_(disableOwner) {
    if (!isWindow(owner_)) return;
    ownerWasEnabled_ = isEnabled(owner_);
    enableWindow(owner_, false);
}

ModalScope::~ModalScope() {
    if (isWindow(owner_) && ownerWasEnabled_) enableWindow(owner_, true);
}

void ModalScope::end(int32_t result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
    // A message to no window wakes the loop waiting for input, which then sees the end.
    if (running_) postTo({}, Message{{}, Msg::Notice, {}, 0, {}});
}

bool insideModalLoop() { return state.modalLoops > 0; }

bool insideCommand() { return delivering > 0 || state.modalLoops > 0; }

bool postAfterCommands(WindowId window, Message message) {
    if (!insideCommand()) return postTo(window, message);
    if (window && !isWindow(window)) return false;
    message.window = window;
    state.afterCommands.push_back(message);
    return true;
}

void dropAfterCommands() { state.afterCommands.clear(); }

ModalLoopSpan::ModalLoopSpan() { ++state.modalLoops; }

ModalLoopSpan::~ModalLoopSpan() {
    --state.modalLoops;
    postHeldOnceNoCommandRuns();
}

int32_t runModal(ModalScope& scope, bool (*preview)(Message&), const std::function<void()>& afterEach) {
    ModalLoopSpan counted;
    scope.running_ = true;
    while (!scope.ended()) {
        Message m;
        if (!takeMessage(m)) {
            requestQuit(m.as<QuitP>().code);
            scope.end(-1);
            break;
        }
        if (preview && preview(m)) continue;
        deliver(m);
        if (afterEach) afterEach();
    }
    scope.running_ = false;
    // The keys of the dialog or box were its own; some never reached the program.
    relearnKeysHeld();
    return scope.result();
}

void resetQueue() {
    state = QueueState{};
    quitFromThread = false;
}

} // namespace platform
