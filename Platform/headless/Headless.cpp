// The headless backend's clock, script and records.
#include "Platform/headless/Headless.h"

#include "Platform/Platform.h"
#include "Platform/Window.h"

#include <deque>

namespace platform::headless {

namespace {

class HeadlessBackend;
HeadlessBackend* active = nullptr;

class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(Options options) : now_(options.startTime) { active = this; }
    ~HeadlessBackend() override {
        if (active == this) active = nullptr;
    }

    int64_t now() override { return now_; }

    bool wait(int64_t timeout) override {
        if (script_.empty()) {
            if (timeout < 0) return ++starved_, false;
            now_ += timeout;
            return true;
        }
        TimedInput next = script_.front();
        if (timeout >= 0 && now_ + timeout < next.at) {
            now_ += timeout;
            return true;
        }
        script_.pop_front();
        if (next.at > now_) now_ = next.at;
        reportInput(next.input);
        return true;
    }

    void poll() override {
        while (!script_.empty() && script_.front().at <= now_) {
            reportInput(script_.front().input);
            script_.pop_front();
        }
    }

    void wake() override {}
    void beep(bool) override { ++beeps_; }
    void showWindow(WindowId window, ShowState) override { shown_.push_back(window); }

    int64_t now_;
    std::deque<TimedInput> script_;
    int starved_ = 0;
    int beeps_ = 0;
    std::vector<WindowId> shown_;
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
    if (active) active->now_ += ms;
}

void key(WindowId window, KeyCode code, uint8_t mods, char text) {
    RawInput in = raw(RawKind::KeyPress, window);
    in.key = code;
    in.mods = mods;
    in.text = text;
    reportInput(in);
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
    in.screen = client;
    in.button = button;
    reportInput(in);
}

void report(const RawInput& input) { reportInput(input); }

void script(std::vector<TimedInput> inputs) {
    if (!active) return;
    for (TimedInput& t : inputs) active->script_.push_back(t);
}

namespace inspect {
int starved() { return active ? active->starved_ : 0; }
int beeps() { return active ? active->beeps_ : 0; }
std::vector<WindowId> shown() { return active ? active->shown_ : std::vector<WindowId>{}; }
} // namespace inspect

} // namespace platform::headless
