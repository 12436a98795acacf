// Toolbars and tips in slot tables; the customisation's steps and the arrangement's text.
#include "Platform/Toolbar.h"

#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Keeps toolbars and tips as records in two slot tables and tells the backend of their changes
// once the platform has started. An id names a slot and its generation, and find turns it into a
// record or null. Questions to the owner go through ask, which sends a Notice to the toolbar's
// frame and returns its answer; the owner's code may add or destroy toolbars meanwhile, so a
// pointer into the table must be looked up again afterwards. Customisation is built on these
// questions, and an arrangement is the buttons' data written as text and parsed back.
struct ToolbarRec {
    uint32_t generation = 0;
    bool alive = false;
    WindowId frame;
    int32_t id = 0;
    bool wrap = false, adjustable = false, tips = false;
    std::vector<ToolImage> images;
    std::vector<ToolButton> buttons;
};

struct TipRec {
    uint32_t generation = 0;
    bool alive = false;
    TipState state;
};

std::vector<ToolbarRec> toolbars(1);
std::vector<TipRec> tips(1);

// Gives the live record, or null for slot 0, a slot past the table, a destroyed record or an id
// from an earlier use of the slot. The pointer lasts only until the table grows or is reset.
template <class Rec, class Id>
Rec* find(std::vector<Rec>& table, Id id) {
    if (id.slot == 0 || id.slot >= table.size()) return nullptr;
    Rec& r = table[id.slot];
    return r.alive && r.generation == id.generation ? &r : nullptr;
}

// Takes the first dead slot from 1 up, or adds one. The raised generation keeps old ids stale:
// when {1, 1} is destroyed, the next made there is {1, 2}. Adding a slot can move the table and
// end pointers into it.
template <class Rec, class Id>
Id newSlot(std::vector<Rec>& table) {
    uint32_t i = 1;
    while (i < table.size() && table[i].alive) ++i;
    if (i == table.size()) table.emplace_back();
    // Read before the record is wiped, or the count would start again at 1.
    uint32_t generation = table[i].generation + 1;
    table[i] = Rec{};
    table[i].generation = generation;
    table[i].alive = true;
    return Id{i, generation};
}

void changed(ToolbarId toolbar) {
    if (platformStarted()) backend().toolbarChanged(toolbar);
}

ToolbarP noticeOf(ToolbarNotice notice) {
    ToolbarP p;
    p.notice = notice;
    return p;
}

// Sends the question to the toolbar's frame. A toolbar that is gone gives 0, the same as a
// refusal.
intptr_t ask(ToolbarId toolbar, ToolbarP p) {
    ToolbarRec* t = find(toolbars, toolbar);
    if (!t) return 0;
    p.toolbar = toolbar;
    return sendTo(t->frame, Message{t->frame, Msg::Notice, p, 0, {}});
}

// The owner writes through p.text into a local string, so its answer must be written by the time
// ask returns. An answer of 0 gives an empty tip.
std::string tipOfCommand(ToolbarId toolbar, int32_t command) {
    std::string text;
    ToolbarP p;
    p.notice = ToolbarNotice::TipText;
    p.command = command;
    p.text = &text;
    p.textRoom = 80;
    return ask(toolbar, p) ? text : std::string();
}

constexpr const char* ARRANGEMENT_HEADER = "toolbar 1";
constexpr size_t MAX_ARRANGED = 1000;

} // namespace

ToolbarId makeToolbar(WindowId frame, int32_t id, bool wrap, bool adjustable, bool withTips) {
    if (!isWindow(frame)) return {};
    ToolbarId toolbar = newSlot<ToolbarRec, ToolbarId>(toolbars);
    ToolbarRec& t = toolbars[toolbar.slot];
    t.frame = frame;
    t.id = id;
    t.wrap = wrap;
    t.adjustable = adjustable;
    t.tips = withTips;
    changed(toolbar);
    return toolbar;
}

void destroyToolbar(ToolbarId toolbar) {
    ToolbarRec* t = find(toolbars, toolbar);
    if (!t) return;
    t->alive = false;
    changed(toolbar);
}

bool isToolbar(ToolbarId toolbar) { return find(toolbars, toolbar) != nullptr; }

WindowId frameOfToolbar(ToolbarId toolbar) {
    ToolbarRec* t = find(toolbars, toolbar);
    return t ? t->frame : WindowId{};
}

ToolbarId toolbarOfFrame(WindowId frame) {
    for (uint32_t i = 1; i < toolbars.size(); ++i)
        if (toolbars[i].alive && toolbars[i].frame == frame) return {i, toolbars[i].generation};
    return {};
}

// The index returned is the base for ToolButton::image: with 15 images present, adding 3 returns
// 15 and the new ones are 15 to 17.
int32_t addImages(ToolbarId toolbar, int32_t bitmap, int32_t count) {
    ToolbarRec* t = find(toolbars, toolbar);
    int32_t number = bitmap == 0 ? STANDARD_TOOL_IMAGES : bitmap;
    if (!t || count <= 0 || !currentResources().image(number)) return -1;
    auto first = static_cast<int32_t>(t->images.size());
    for (int32_t cell = 0; cell < count; ++cell) t->images.push_back({number, cell});
    changed(toolbar);
    return first;
}

std::vector<ToolImage> imagesOf(ToolbarId toolbar) {
    ToolbarRec* t = find(toolbars, toolbar);
    return t ? t->images : std::vector<ToolImage>{};
}

void addButtons(ToolbarId toolbar, const std::vector<ToolButton>& buttons) {
    if (!find(toolbars, toolbar)) return;
    // Tips are gathered in a copy first, so the bar does not yet hold the new buttons while the
    // owner is asked.
    std::vector<ToolButton> added = buttons;
    for (ToolButton& b : added)
        if (b.style != ToolStyle::Separator && b.command != 0) b.tip = tipOfCommand(toolbar, b.command);
    ToolbarRec* t = find(toolbars, toolbar); // the owner may have changed the table meanwhile
    if (!t) return;
    t->buttons.insert(t->buttons.end(), added.begin(), added.end());
    changed(toolbar);
}

void deleteButtons(ToolbarId toolbar) {
    if (ToolbarRec* t = find(toolbars, toolbar)) {
        t->buttons.clear();
        changed(toolbar);
    }
}

void refreshTips(ToolbarId toolbar) {
    ToolbarRec* t = find(toolbars, toolbar);
    if (!t) return;
    std::vector<std::string> tips;
    for (const ToolButton& b : t->buttons)
        tips.push_back(b.style != ToolStyle::Separator && b.command != 0 ? tipOfCommand(toolbar, b.command) : b.tip);
    t = find(toolbars, toolbar); // the owner may have changed the table meanwhile
    // Tips are matched to buttons by position, so when the number of buttons has changed none of
    // the answers is used.
    if (!t || t->buttons.size() != tips.size()) return;
    bool differs = false;
    for (size_t i = 0; i < tips.size(); ++i)
        if (t->buttons[i].tip != tips[i]) t->buttons[i].tip = std::move(tips[i]), differs = true;
    if (differs) changed(toolbar);
}

std::vector<ToolButton> buttonsOf(ToolbarId toolbar) {
    ToolbarRec* t = find(toolbars, toolbar);
    return t ? t->buttons : std::vector<ToolButton>{};
}

bool setButtonState(ToolbarId toolbar, size_t index, bool enabled, bool checked) {
    ToolbarRec* t = find(toolbars, toolbar);
    if (!t || index >= t->buttons.size()) return false;
    ToolButton& b = t->buttons[index];
    if (b.enabled == enabled && b.checked == checked) return true;
    b.enabled = enabled;
    b.checked = checked;
    changed(toolbar);
    return true;
}

int32_t toolbarHeight(ToolbarId toolbar) { return isToolbar(toolbar) ? TOOL_IMAGE_SIZE + 12 : 0; }

// Asks for the offered buttons by index from 0 until the owner answers 0, so the owner must answer
// 0 past its last button for the dialog to open.
void customize(ToolbarId toolbar) {
    if (!isToolbar(toolbar) || !platformStarted()) return;
    CustomizeState state;
    state.toolbar = toolbar;
    ask(toolbar, noticeOf(ToolbarNotice::BeginAdjust));
    for (int32_t index = 0;; ++index) {
        ToolButton button;
        std::string text;
        ToolbarP p = noticeOf(ToolbarNotice::ButtonInfo);
        p.index = index;
        p.button = &button;
        p.text = &text;
        p.textRoom = 128;
        if (!ask(toolbar, p) || !isToolbar(toolbar)) break;
        state.available.push_back(button);
        state.texts.push_back(text);
    }
    // The questions may have destroyed the toolbar; then no dialog opens, and ask sends no
    // EndAdjust either.
    if (isToolbar(toolbar)) {
        ModalScope scope{frameOfToolbar(toolbar)};
        backend().openCustomize(state, scope);
        runModal(scope);
    }
    ask(toolbar, noticeOf(ToolbarNotice::EndAdjust));
}

bool customizeInsert(CustomizeState& state, size_t available, size_t at) {
    ToolbarRec* t = find(toolbars, state.toolbar);
    if (!t || available >= state.available.size()) return false;
    at = std::min(at, t->buttons.size());
    ToolbarP p = noticeOf(ToolbarNotice::MayInsert);
    p.index = static_cast<int32_t>(at);
    if (!ask(state.toolbar, p) || !(t = find(toolbars, state.toolbar))) return false;
    ToolButton b = state.available[available];
    if (b.style != ToolStyle::Separator && b.command != 0) b.tip = tipOfCommand(state.toolbar, b.command);
    if (!(t = find(toolbars, state.toolbar))) return false;
    t->buttons.insert(t->buttons.begin() + static_cast<std::ptrdiff_t>(at), b);
    changed(state.toolbar);
    ask(state.toolbar, noticeOf(ToolbarNotice::Changed));
    return true;
}

bool customizeRemove(CustomizeState& state, size_t at) {
    ToolbarRec* t = find(toolbars, state.toolbar);
    if (!t || at >= t->buttons.size()) return false;
    ToolbarP p = noticeOf(ToolbarNotice::MayDelete);
    p.index = static_cast<int32_t>(at);
    // The owner may have removed buttons while it was asked, so the index is checked once more
    // before the erase.
    if (!ask(state.toolbar, p) || !(t = find(toolbars, state.toolbar)) || at >= t->buttons.size()) return false;
    t->buttons.erase(t->buttons.begin() + static_cast<std::ptrdiff_t>(at));
    changed(state.toolbar);
    ask(state.toolbar, noticeOf(ToolbarNotice::Changed));
    return true;
}

bool customizeMove(CustomizeState& state, size_t at, int32_t by) {
    ToolbarRec* t = find(toolbars, state.toolbar);
    if (!t || at >= t->buttons.size()) return false;
    // Signed and 64 bits wide, so a move before the first button shows as negative: from 1 by -2
    // gives -1 and is refused.
    auto to = static_cast<int64_t>(at) + by;
    if (to < 0 || to >= static_cast<int64_t>(t->buttons.size()) || by == 0) return false;
    ToolButton b = t->buttons[at];
    // After the erase, inserting at `to` leaves the button at that index in both directions: in A
    // B C D, moving A by 2 gives B C D, then B C A D.
    t->buttons.erase(t->buttons.begin() + static_cast<std::ptrdiff_t>(at));
    t->buttons.insert(t->buttons.begin() + to, b);
    changed(state.toolbar);
    ask(state.toolbar, noticeOf(ToolbarNotice::Changed));
    return true;
}

void customizeReset(CustomizeState& state) { ask(state.toolbar, noticeOf(ToolbarNotice::Reset)); }
void customizeHelp(CustomizeState& state) { ask(state.toolbar, noticeOf(ToolbarNotice::Help)); }

// Data 5 and -7 give "toolbar 1 2: 5 -7", and no buttons give "toolbar 1 0:". The count lets
// parseArrangement notice a text cut off between two values.
std::string arrangementText(const std::vector<intptr_t>& data) {
    std::string text = std::string(ARRANGEMENT_HEADER) + " " + std::to_string(data.size()) + ":";
    for (intptr_t d : data) text += " " + std::to_string(d);
    return text;
}

std::optional<std::vector<intptr_t>> parseArrangement(const std::string& text) {
    std::string header = std::string(ARRANGEMENT_HEADER) + " ";
    // The header's closing space is compared too, so a text starting "toolbar 10" is refused.
    if (text.compare(0, header.size(), header) != 0) return std::nullopt;
    const char* p = text.data() + header.size();
    const char* end = text.data() + text.size();
    size_t count = 0;
    auto [afterCount, ec] = std::from_chars(p, end, count);
    if (ec != std::errc() || afterCount == end || *afterCount != ':' || count > MAX_ARRANGED) return std::nullopt;
    p = afterCount + 1;
    std::vector<intptr_t> data;
    while (p != end) {
        // A value must follow exactly one space, as from_chars skips none, and must not exceed the
        // count. Stray characters after a number, as in "5x", fail here on the next round.
        if (*p != ' ' || data.size() == count) return std::nullopt;
        ++p;
        int64_t value = 0;
        auto [next, err] = std::from_chars(p, end, value);
        if (err != std::errc()) return std::nullopt;
        data.push_back(static_cast<intptr_t>(value));
        p = next;
    }
    // A count of 0 with nothing after the colon passes and returns an empty list, which callers
    // can tell from nothing.
    if (data.size() != count) return std::nullopt;
    return data;
}

// Only the data of each button is kept, not its image or command, so the owner must be able to
// rebuild the button from it.
bool saveArrangement(ToolbarId toolbar, KeyRoot root, const std::string& keyPath, const std::string& value) {
    ToolbarRec* t = find(toolbars, toolbar);
    if (!t) return false;
    std::vector<intptr_t> data;
    for (const ToolButton& b : t->buttons) data.push_back(b.data);
    Key key;
    if (openKey(root, keyPath, true, true, key) != KeyStatus::Ok) return false;
    return setText(key, value, arrangementText(data)) == KeyStatus::Ok;
}

std::optional<std::vector<intptr_t>> restoreArrangement(KeyRoot root, const std::string& keyPath,
                                                        const std::string& value) {
    Key key;
    std::string text;
    if (openKey(root, keyPath, false, false, key) != KeyStatus::Ok) return std::nullopt;
    if (getText(key, value, text, 64 * 1024) != KeyStatus::Ok) return std::nullopt;
    return parseArrangement(text);
}

TipId makeTip(WindowId owner, int32_t delayMs, int32_t showMs) {
    if (!isWindow(owner)) return {};
    TipId tip = newSlot<TipRec, TipId>(tips);
    tips[tip.slot].state = TipState{owner, delayMs, showMs, {}, {}, std::nullopt};
    return tip;
}

void destroyTip(TipId tip) {
    if (TipRec* t = find(tips, tip)) {
        t->alive = false;
        if (platformStarted()) backend().tipChanged(tip);
    }
}

bool isTip(TipId tip) { return find(tips, tip) != nullptr; }

// Replaces the tip's one tool. Clearing shownAt ends the old showing until a mouse move falls in
// the new rectangle.
void setTip(TipId tip, Rect device, const std::string& text) {
    if (TipRec* t = find(tips, tip)) {
        t->state.rect = device;
        t->state.text = text;
        t->state.shownAt.reset();
        if (platformStarted()) backend().tipChanged(tip);
    }
}

void removeTipTool(TipId tip) { setTip(tip, {}, ""); }

// A move outside the rectangle leaves shownAt as it was; setTip is what clears it.
void relayToTip(TipId tip, Point device) {
    TipRec* t = find(tips, tip);
    if (!t || t->state.text.empty() || !t->state.rect.contains(device)) return;
    t->state.shownAt = device;
    if (platformStarted()) backend().tipChanged(tip);
}

// Points into the table, so it must not be kept across makeTip or resetToolbars.
const TipState* tipOf(TipId tip) {
    TipRec* t = find(tips, tip);
    return t ? &t->state : nullptr;
}

// Generations start over with the new tables, so ids from before must not be used afterwards.
void resetToolbars() {
    toolbars.assign(1, ToolbarRec{});
    tips.assign(1, TipRec{});
}

} // namespace platform
