// The headless backend: a fake clock, input fed by the test at once or as a timed script,
// and the state a test inspects. An idle wait with nothing scripted counts as starved and
// ends the loop with a Quit of -1, so no test hangs.
#pragma once

#include "Platform/backend/Backend.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::headless {

struct Options {
    int64_t startTime = 1000;
};

struct TimedInput {
    int64_t at; // on the fake clock
    RawInput input;
};

std::unique_ptr<Backend> make(Options options = {});

// These act on the headless backend in use.
void advance(int64_t ms);
// A press and a release of the key on `window`.
void key(WindowId window, KeyCode code, uint8_t mods = NoMods, char text = 0);
void holdKey(WindowId window, KeyCode code, bool down);
void mouse(WindowId window, RawKind kind, Point client, MouseButton button = MouseButton::Left);
void report(const RawInput& input);
void script(std::vector<TimedInput> inputs);

// Scripted answers to the modal asks, taken in order. A template dialog's answer runs
// when the dialog has opened and acts on it (`setItemText`, `clickItem`, `key`); an ask
// with no answer of its kind next is unexpected: it is counted and cancelled.
void answerBox(std::function<BoxAnswer(const BoxSpec&)> answer);
void answerDialog(int32_t templ, std::function<void(WindowId dialog)> answer);
void answerFile(std::function<FileAnswer(const FileAsk&)> answer);
void answerFont(std::function<bool(FontChoice&)> answer);
// The desktop takes no address while `refuse` is set.
void refuseAddresses(bool refuse);
// A popup menu's choice: the command, or 0 for none.
void answerPopup(std::function<int32_t(MenuId menu, Point screen, bool rightButtonToo)> answer);
// The customisation dialog acts on its state (customizeInsert …) and closes.
void answerCustomize(std::function<void(CustomizeState&)> answer);
// Another program holds the clipboard open while `busy` is set.
void clipboardBusy(bool busy);
// Another program put these bytes on the clipboard as text.
void clipboardBytes(const std::string& bytes);

namespace inspect {
int unexpectedAsks();
std::vector<BoxSpec> boxes();
std::vector<std::string> openedAddresses();
std::vector<std::vector<std::string>> started(); // the path, then the arguments
bool waitCursor();
int starved();
std::optional<std::string> clipboard();
// The picture on the clipboard: its SVG and its PNG (the headless backend writes neither,
// so both are empty).
std::optional<std::pair<std::string, std::string>> clipboardPicture();
struct Fill {
    WindowId window;
    Rect device;
    Color color;
};
std::vector<Fill> fills();
struct Scroll {
    WindowId window;
    int32_t dx, dy;
};
std::vector<Scroll> scrolls();
std::vector<Point> popups(); // where each popup menu was shown
int toolbarChanges();
// Every drawing operation so far (fills are also in fills()), in device pixels.
std::vector<DrawOp> drawOps();
void clearDrawOps();
// Forgets every drawing operation and fill recorded so far, with their storage: a long run
// that inspects none of them keeps no record of its drawing.
void clearRecords();
} // namespace inspect

} // namespace platform::headless
