// The one message queue: sent messages run at once; posted messages and translated input
// are taken in arrival order (consecutive moves of a window merged), then Quit, then the
// first window marked for repaint, then the timers that are due. The asynchronous key and
// button state follows the raw input as it is translated, whether or not it was delivered.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Message.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Waits for and removes the next message; false when it is Quit (`message` holds it).
bool takeMessage(Message& message);
// Removes (or only looks at) the next posted message of `window` (any when none) whose kind
// lies in [first, last]; translates waiting input first but never waits.
bool peekQueue(Message& message, WindowId window, Msg first, Msg last, bool remove);
// For a key press that types a character, queues its Character message next.
void addCharMessages(const Message& keyDown);

// Calls the window's procedure; 0 for a window that no longer exists.
intptr_t deliver(Message& message);
intptr_t sendTo(WindowId window, Message message);
// How many deliveries are under way: 0 at the top of a loop, between messages.
int32_t deliveryDepth();
// False when the window does not exist (a message to no window goes to the thread).
bool postTo(WindowId window, Message message);
void requestQuit(int32_t code);
// The desktop session is ending: each window that owns the program's work (an unowned
// top-level window) is asked at once with EndSessionAsked, since the desktop wants its
// answer before going on. False when one refused (its 0); one that agreed has closed.
bool sessionMayEnd();
// Runs a bus call posted to the thread (a Call with no window) when the pump delivers it,
// so calls run only while the program pumps, nested loops included.
void setCallRunner(void (*runner)(uint64_t ticket));
void setCallRunner(CallChannel channel, void (*runner)(uint64_t ticket));
// Delivers the bus calls waiting in the queue, in order, and leaves every other message: for
// a backend whose toolkit runs a loop of its own that our pump is not in (a toolkit dialog's
// own question), so that no call waits there for the person, unanswered.
void deliverPostedCalls();
// Takes and delivers one message, waiting no later than `deadline` (on tickCount's clock):
// false when none came by then, or when a Quit came (kept for the loop outside).
bool pumpOne(int64_t deadline);
void requestQuitFromAnyThread(int32_t code);
bool quitRequested();

void startTimer(WindowId window, int32_t id, int64_t ms);
void stopTimer(WindowId window, int32_t id);
int64_t tickCount();
int64_t doubleClickTime();

// Asynchronous state: translates the input waiting (polling the backend at most every
// 10 ms) and answers from the keys and buttons held.
bool keyDownNow(KeyCode key);
bool buttonDownNow(MouseButton button);
Point cursorNow();
// Whether the key, or the button, went down since the last ask; for a button, the
// modifiers held at its presses. A quick press and its release may both come between two
// polls of a long operation, which then still sees them; taking a message forgets them.
bool keyPressedSinceAsked(KeyCode key);
std::optional<uint8_t> buttonPressedSinceAsked(MouseButton button);
// Drops the queued messages `which` picks (input a long operation already acted on).
void discardPendingInput(const std::function<bool(const Message&)>& which);
// Waits up to `ms` for input and translates what came, delivering nothing: the step of a
// loop that follows the mouse inside one call (on the fake clock when headless).
void waitForInput(int64_t ms);
// The window the mouse last moved over.
WindowId windowUnderMouse();
void releaseCapture();
WindowId capture();

// A modal scope disables its owner and ends with a result.
class ModalScope {
  public:
    explicit ModalScope(WindowId disableOwner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    void end(int32_t result);
    bool ended() const { return ended_; }
    int32_t result() const { return result_; }

  private:
    friend int32_t runModal(ModalScope&, bool (*)(Message&), const std::function<void()>&);
    bool running_ = false; // its loop is pumping: an end from a native handler must wake it
    WindowId owner_;
    bool ownerWasEnabled_ = false;
    bool ended_ = false;
    int32_t result_ = 0;
};

// Pumps until the scope ends, offering each message to `preview` first and calling
// `afterEach` once each has been delivered, so that what the modal shows can follow what the
// message changed. A Quit inside ends the scope with -1 and is posted again for the loop
// outside.
int32_t runModal(ModalScope& scope, bool (*preview)(Message&) = nullptr, const std::function<void()>& afterEach = {});

// Whether a runModal loop (a box, a dialog, a menu) is under way.
bool insideModalLoop();
// Whether a command runs: a message is being delivered (a command of a window, a bus call),
// or a modal loop is under way. A message posted with postAfterCommands waits until the
// outermost has returned (it is posted at once when none runs): what must never run inside
// a command or a question, such as a quit a client asked. A command that shows a second
// question after its first, or pumps while it works (a print job), stays one command.
bool insideCommand();
bool postAfterCommands(WindowId window, Message message);
// Forgets the messages held for the end of the commands: the person cancelled what they
// were waiting for.
void dropAfterCommands();

// Counts as a modal loop while it lives; the messages held for the end of the commands wait
// for it too. runModal makes one, and so does a question whose answer decides whether they
// are still wanted.
class ModalLoopSpan {
  public:
    ModalLoopSpan();
    ~ModalLoopSpan();
    ModalLoopSpan(const ModalLoopSpan&) = delete;
    ModalLoopSpan& operator=(const ModalLoopSpan&) = delete;
};

// Forgets every message, timer and held key (the platform's stop).
void resetQueue();

} // namespace platform

namespace platform {
// Stops the timers of a window being destroyed.
void forgetWindowTimers(WindowId window);
} // namespace platform
