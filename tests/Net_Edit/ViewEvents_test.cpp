// The net window's dispatcher without a display: the tool-mode decision and the tool mode
// shared by every net window with its cursors and pressed button, the tools applied at
// once, the selection marks around commands (a throwing command included), the graph view
// turning back into the net view, the keys, the menu states over small views, and the
// Undo and Redo texts taken in stamp order.

#include <string>

#include "Basic/Error.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "Face/Display.h"
#include "Net_Edit/EditModes.h"
#include "Net_Edit/ViewCommandTable.h"
#include "Net_Edit/ViewEvents.h"
#include "Net_Edit/ViewMenuStates.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewFind.h"
#include "ViewModel/ViewReports.h"
#include "ViewModel/ViewUndo.h"
#include "NetWindowFixture.h"
#include "App/CommandRunner.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Toolbar.h"
#include "support/DynamicNets.h"

namespace {

enum Sel { NONE, NODES, LINKS };

class ViewEventsTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        ResetEditModes_vn();
        SelectOptions_vn = selectoptions_vn{};
        SetFindString_vn(nullptr);
    }
    void TearDown() override {
        SetFindString_vn(nullptr);
        ResetEditModes_vn();
        NetWindowFixture::TearDown();
    }
    // A view with nodes a, b, c and the link a -> b.
    vnet* SmallView() {
        vnet* view = NewNetWindow();
        a = node(view, "a", 60, 60);
        b = node(view, "b", 200, 60);
        c = node(view, "c", 340, 60);
        AddLink_bn(a->real, b->real);
        return view;
    }
    // The shared asia in its window.
    vnet* Asia() {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        EXPECT_NE(net, nullptr);
        drain();
        return net && net->visnet ? net->visnet->items[0] : nullptr;
    }
    vnode* node(vnet* view, const char* name, int32_t x, int32_t y) {
        bnode* n = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
        return VNodeInView_vn(n, view);
    }
    void Select(vnet* view, Sel sel) {
        view->ClearSelection();
        if (sel == NODES) a->Select(), b->Select();
        if (sel == LINKS) b->net->selectlinks.add(b, 0);
    }
    event_fc Event(vnet* view, int32_t kind) {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = kind;
        ev.window = view->Window;
        ev.dbl = ev.shift = ev.ctrl = ev.alt = false;
        ev.key = 0;
        ev.ch = 0;
        ev.toolbutton = ToolButtonOfCommand_fc(kind);  // as the face sets it for any command with a button
        ev.msg = platform::Message{view->Window->hwnd, platform::Msg::Command,
                                   platform::CommandP{kind, 0, {}, platform::Source::Menu}, 0, {}};
        return ev;
    }
    event_fc ToolbarEvent(vnet* view, int32_t kind) {
        event_fc ev = Event(view, kind);
        ev.msg = platform::Message{view->Window->hwnd, platform::Msg::Command,
                                   platform::CommandP{kind, 0, {}, platform::Source::Toolbar}, 0, {}};
        return ev;
    }
    int32_t Send(vnet* view, event_fc ev) {
        const int32_t result = HandleViewEvent_vn(view, &ev);
        drain();
        return result;
    }
    int32_t Send(vnet* view, int32_t kind) { return Send(view, Event(view, kind)); }
    // (enabled, checked) of a command; checked -1 when left alone, enabled -1 when unknown.
    std::pair<int32_t, int32_t> State(vnet* view, int32_t command) {
        int32_t enabled = 0, checked = -1;
        const char* text = nullptr;
        char buffer[MENU_STATE_TEXT_LEN_vn];
        if (!ViewMenuState_vn(view, command, &enabled, &checked, &text, buffer)) return {-1, checked};
        return {enabled, checked};
    }
    std::string ItemText(vnet* view, int32_t command) {
        int32_t enabled = 0, checked = -1;
        const char* text = nullptr;
        char buffer[MENU_STATE_TEXT_LEN_vn] = "";
        ViewMenuState_vn(view, command, &enabled, &checked, &text, buffer);
        return text ? text : "";
    }
    vnode *a = nullptr, *b = nullptr, *c = nullptr;
};

// ---- The tool-mode decision ----

TEST_F(ViewEventsTest, ToolModeDecisionByWhereTheCommandCameFromAndTheKeysHeld) {
    vnet* view = SmallView();
    struct Row {
        Sel sel;
        int32_t command;
        bool toolbar, dbl, shift, ctrl;
        int32_t decision;
    };
    const Row rows[] = {
        // Nothing selected: a tool becomes the mode, repeating with Shift (menu, keys) or as
        // a double (tool button); 1300 never repeats, absorb from the menu never waits.
        {NONE, 1310, false, false, false, false, 1},
        {NONE, 1310, false, false, true, false, 2},
        {NONE, 1310, false, true, false, false, 1},
        {NONE, 1310, true, false, false, false, 1},
        {NONE, 1310, true, true, false, false, 2},
        {NONE, 1310, true, false, true, false, 1},
        {NONE, 1300, true, true, false, false, 1},
        {NONE, 1300, false, false, true, false, 2},
        {NONE, 1600, false, false, true, false, 0},
        {NONE, 1600, true, false, false, false, 1},
        {NONE, 1430, false, false, false, false, 1},
        {NONE, 1460, false, false, true, false, 2},
        {NONE, 1310, false, false, false, true, 1},
        {NONE, 950, false, false, true, false, 0},
        {NONE, 1299, false, false, true, false, 0},
        {NONE, 1701, true, true, false, false, 0},
        // Nodes selected: Ctrl makes the node and link tools act at once; disconnect,
        // reverse, get info, the group tools and absorb always do; delay does not.
        {NODES, 1320, false, false, false, true, 0},
        {NODES, 1320, true, false, false, true, 0},
        {NODES, 1320, false, false, false, false, 1},
        {NODES, 1400, false, false, false, true, 0},
        {NODES, 1420, false, false, true, true, 0},
        {NODES, 1420, false, false, true, false, 2},
        {NODES, 1430, true, true, false, false, 0},
        {NODES, 1450, false, false, false, false, 0},
        {NODES, 1460, false, false, false, false, 1},
        {NODES, 1480, false, false, false, false, 0},
        {NODES, 1500, false, false, false, false, 0},
        {NODES, 1510, false, false, false, false, 0},
        {NODES, 1470, false, false, false, true, 1},
        // Only links selected: disconnect, reverse and delay act on them at once.
        {LINKS, 1430, false, false, false, false, 0},
        {LINKS, 1450, true, false, false, false, 0},
        {LINKS, 1460, false, false, true, false, 0},
        {LINKS, 1310, false, false, false, true, 1},
        {LINKS, 1480, false, false, false, false, 1},
        {LINKS, 1600, false, false, false, false, 0},
    };
    for (const Row& r : rows) {
        Select(view, r.sel);
        EXPECT_EQ(ToolDecision_vn(view, r.command, r.toolbar, r.dbl, r.shift, r.ctrl), r.decision)
            << "command " << r.command << " selection " << r.sel << " toolbar " << r.toolbar << " dbl " << r.dbl
            << " shift " << r.shift << " ctrl " << r.ctrl;
    }
}

// F9 twice switches the nature tool on and off in every net window, each with the tool's
// cursor; Shift+F9 switches it on repeating; a double keeps the active tool on.
TEST_F(ViewEventsTest, ChoosingTheActiveToolAgainSwitchesItOffInEveryWindow) {
    vnet* first = SmallView();
    vnet* second = NewNetWindow();
    ASSERT_NE(first, second);
    EXPECT_EQ(Send(first, 1310), 0);
    for (vnet* view : {first, second}) {
        EXPECT_EQ(view->editmode, 1);
        EXPECT_FALSE(view->editrepeat);
        EXPECT_EQ(view->Window->cursor, 20);
    }
    EXPECT_EQ(Send(second, 1310), 0);
    for (vnet* view : {first, second}) {
        EXPECT_EQ(view->editmode, 0);
        EXPECT_EQ(view->Window->cursor, 36);
    }
    event_fc shifted = Event(first, 1310);
    shifted.shift = true;
    Send(first, shifted);
    EXPECT_EQ(second->editmode, 1);
    EXPECT_TRUE(second->editrepeat);
    EXPECT_EQ(second->Window->cursor, 21);
    event_fc twice = Event(first, 1310);
    twice.dbl = true;
    Send(first, twice);
    EXPECT_EQ(first->editmode, 1) << "a double keeps the tool";
    // Every mode's cursor, once and repeating.
    const int32_t cursors[][3] = {{1320, 18, 19}, {1330, 22, 23}, {1340, 20, 21}, {1420, 24, 24}, {1430, 13, 13},
                                  {1450, 30, 30}, {1600, 28, 28}, {1460, 32, 32}, {1470, 1, 1},   {1480, 27, 27}};
    for (const auto& row : cursors) {
        const int32_t mode = ToolModeOfCommand_vn(row[0]);
        EXPECT_EQ(ToolCursor_vn(mode, false), row[1]) << row[0];
        EXPECT_EQ(ToolCursor_vn(mode, true), row[2]) << row[0];
    }
}

// A tool chosen from its button shows the button pressed and, for a node tool, waits for
// the button's release over a window; the stop button and a press end both.
TEST_F(ViewEventsTest, ToolButtonsShowTheModePressedAndNodeToolsWaitForTheRelease) {
    vnet* view = SmallView();
    Send(view, ToolbarEvent(view, 1320));
    EXPECT_EQ(view->editmode, 2);
    EXPECT_EQ(PressedToolButton_vn(), ToolButtonOfCommand_fc(1320));
    EXPECT_TRUE(NodeToolPending_vn());
    Send(view, ToolbarEvent(view, 1420));
    EXPECT_EQ(view->editmode, 5);
    EXPECT_EQ(PressedToolButton_vn(), ToolButtonOfCommand_fc(1420));
    EXPECT_FALSE(NodeToolPending_vn()) << "the link tool places nothing";
    Send(view, ToolbarEvent(view, 320));
    EXPECT_EQ(PressedToolButton_vn(), ToolButtonOfCommand_fc(1420)) << "Copy's button leaves the tool on";
    Send(view, ToolbarEvent(view, 1300));
    EXPECT_EQ(view->editmode, 0);
    EXPECT_EQ(PressedToolButton_vn(), nullptr);
    Send(view, ToolbarEvent(view, 1310));
    ASSERT_TRUE(NodeToolPending_vn());
    event_fc release = Event(view, MOUSE_UP_fc);
    release.local = {50, 50};
    Send(view, release);
    EXPECT_FALSE(NodeToolPending_vn());
    // A tool applied at once through its button leaves no button pressed.
    Select(view, NODES);
    event_fc atonce = ToolbarEvent(view, 1320);
    atonce.ctrl = true;
    Send(view, atonce);
    EXPECT_EQ(PressedToolButton_vn(), nullptr);
    SetEditMode_vn(view, 0, false, 0);
    EXPECT_EQ(view->Window->cursor, 36);
}

// With nodes selected, Ctrl with a node tool changes their kind and sets no mode; with only
// links selected, Disconnect Links disconnects them at once; with nothing, it is a mode.
TEST_F(ViewEventsTest, ToolsAppliedAtOnceActOnTheSelection) {
    vnet* view = SmallView();
    Select(view, NODES);
    event_fc decision = Event(view, 1320);
    decision.ctrl = true;
    EXPECT_EQ(Send(view, decision), 0);
    EXPECT_EQ(a->real->kind, DECISION_NODE);
    EXPECT_EQ(b->real->kind, DECISION_NODE);
    EXPECT_EQ(c->real->kind, NATURE_NODE);
    EXPECT_EQ(view->editmode, 0);
    Send(view, 1320);
    EXPECT_EQ(view->editmode, 2) << "F10 alone is the tool";
    SetEditMode_vn(view, 0, false, 0);

    Select(view, LINKS);
    ASSERT_FALSE(b->IsDisconn(0));
    Send(view, 1430);
    EXPECT_TRUE(b->IsDisconn(0));
    EXPECT_EQ(view->editmode, 0);
    view->ClearSelection();
    Send(view, 1430);
    EXPECT_EQ(view->editmode, 6);
}

// ---- Marks, unknown commands, throwing commands ----

TEST_F(ViewEventsTest, CommandsThatKeepTheSelectionMarks) {
    struct Row {
        int32_t kind;
        bool keeps;
    };
    const Row rows[] = {{10, true},  {100, true},  {130, true},  {240, true},  {270, false}, {271, false},
                        {272, true}, {285, true},  {299, true},  {300, false}, {320, true},  {340, false},
                        {400, true}, {402, false}, {404, true},  {460, true},  {465, true},  {600, true},
                        {610, false}, {615, true}, {1200, false}, {2100, false}};
    for (const Row& r : rows)
        EXPECT_EQ(KeepsSelectionMarks_vn(r.kind), r.keeps) << r.kind;
}

// Find asks through a display that throws a report: the command ends, counts as handled,
// and the marks come back at the next paint. An unknown command and no view answer 1.
class ThrowingDisplay : public NoDisplay_fc {
  public:
    bool AskText(const char*, const char*, std::string*) override {
        ++asked;
        throwrept_sy(aborted_sy);
    }
    int asked = 0;
};

TEST_F(ViewEventsTest, AThrowingCommandStillPutsTheMarksBack) {
    vnet* view = SmallView();
    Select(view, NODES);
    view->ShowMarks();
    ASSERT_EQ(view->hilited, HILITED);
    ASSERT_TRUE(view->Window->active);
    ShowMessages(true);
    ThrowingDisplay throwing;
    SetDisplay_fc(&throwing);
    const int32_t result = Send(view, 380);
    SetDisplay_fc(&display);
    EXPECT_EQ(throwing.asked, 1);
    EXPECT_EQ(result, 0);
    EXPECT_NE(view->hilited, NOT_HILITED);
    EXPECT_EQ(Send(view, 9999), 1);
    event_fc ev = Event(view, 340);
    EXPECT_EQ(HandleViewEvent_vn(nullptr, &ev), 1);
}

// ---- Graph views ----

TEST_F(ViewEventsTest, AGraphViewTurnsBackForEditingButNotForPrintingCopyingOrResting) {
    vnet* view = Asia();
    Send(view, 650);
    ASSERT_GE(view->rlnet->JuncStep, 1);
    struct Row {
        int32_t kind;
        int32_t graphafter;
    };
    const Row rows[] = {{320, MARKOV_GRAPH}, {cmd::ZoomOut, NET_GRAPH}, {MOUSE_PAUSED_fc, MARKOV_GRAPH},
                        {KEY_UP_fc, MARKOV_GRAPH}, {NULL_EVENT_fc, MARKOV_GRAPH}, {850, MARKOV_GRAPH},
                        {cmd::ZoomIn, NET_GRAPH}, {340, NET_GRAPH}, {MOUSE_DOWN_fc, NET_GRAPH},
                        {1200, NET_GRAPH}, {KEY_DOWN_fc, NET_GRAPH}};
    for (const Row& r : rows) {
        ScriptAnswers({DisplayAnswer_fc::Yes, DisplayAnswer_fc::Yes});
        Send(view, 810);
        ASSERT_EQ(view->graphkind, MARKOV_GRAPH);
        Send(view, r.kind);
        EXPECT_EQ(view->graphkind, r.graphafter) << r.kind;
    }
    for (int32_t kind : {9, 14, 30, 41, 50, 52, 54, 280, 285, 743, 800, 815, 830, 880})
        EXPECT_TRUE(GraphViewServes_vn(kind)) << kind;
    for (int32_t kind : {100, 110, 130, 240, 300, 340, 650, 829, 881, 952, 1310})
        EXPECT_FALSE(GraphViewServes_vn(kind)) << kind;
}

// ---- Expand Time ----

// The expanded net opens in its own window and the program keeps it among its open nets,
// which free it at the end.
TEST_F(ViewEventsTest, ExpandTimeOpensTheNewNetWhichTheProgramKeeps) {
    vnet* view = NewNetWindow();
    SetNetNumDimns_bn(view->rlnet, 1);
    bnode* a = NewNodeInNet_bn("A", 2, view->rlnet);
    DynamicNet::Link(a, a);
    DynamicNet::Delays(a, {1});
    DynamicNet::Persistence(a, 1);
    ShowMessages(true);
    display.ScriptTexts({"2"});
    const size_t before = ProgramNets_fc().size();
    EXPECT_EQ(Send(view, 660), 0);
    ASSERT_EQ(ProgramNets_fc().size(), before + 1);
    const bnet* expanded = ProgramNets_fc().back();
    ASSERT_NE(expanded->visnet, nullptr);
    ASSERT_EQ(expanded->visnet->count, 1);
    EXPECT_NE(expanded->visnet->items[0]->Window, nullptr);
    EXPECT_GT(expanded->nodes.count, 1);
}

// ---- Keys ----

TEST_F(ViewEventsTest, KeysNudgeAndDeleteTheSelection) {
    vnet* view = SmallView();
    view->usegrid = false;
    view->ClearSelection();
    c->Select();
    const coord before = c->center;
    event_fc right = Event(view, KEY_DOWN_fc);
    right.key = 9;
    Send(view, right);
    EXPECT_EQ(c->center.x, before.x + 1);
    event_fc down = Event(view, 140);
    down.key = 11;
    Send(view, down);
    EXPECT_EQ(c->center.y, before.y + 1);
    event_fc backspace = Event(view, KEY_DOWN_fc);
    backspace.ch = 8;
    Send(view, backspace);
    EXPECT_EQ(view->nodes.count, 2);
    EXPECT_EQ(FindNodeNamed_vn("c", view->rlnet), nullptr);
}

// ---- Menu states ----

TEST_F(ViewEventsTest, EnabledRulesOverSmallViews) {
    vnet* view = SmallView();
    vnet* empty = NewNetWindow();
    // enabled with nothing selected, nodes selected, a link selected; and in an empty view.
    struct Row {
        int32_t command;
        int32_t none, nodes, links, emptyview;
    };
    const Row rows[] = {
        {230, 1, 1, 1, 1},   {280, 1, 1, 1, 1},   {285, 1, 1, 1, 1},   {310, 0, 1, 0, 0},   {320, 1, 1, 1, 1},
        {340, 0, 1, 1, 0},   {350, 0, 1, 0, 0},   {1200, 1, 1, 1, 0},  {1205, 1, 1, 1, 0},  {1208, 1, 1, 1, 1},
        {1218, 1, 1, 1, 0},  {1235, 0, 1, 1, 0},  {1237, 0, 1, 0, 0},  {1240, 0, 1, 1, 0},  {1272, 0, 0, 1, 0},
        {1250, 1, 1, 1, 0},  {402, 1, 1, 1, 0},   {404, 1, 1, 1, 1},   {420, 0, 1, 0, 0},   {432, 0, 1, 0, 0},
        {440, 1, 1, 1, 0},   {1310, 1, 1, 1, 1},  {1300, 0, 0, 0, 0},  {1500, 0, 1, 0, 0},  {1430, 0, 1, 1, 0},
        {1600, 0, 1, 0, 0},  {640, 1, 1, 1, 0},   {3100, 0, 0, 0, 0},  {3110, 0, 1, 0, 0},  {3200, 0, 0, 0, 0},
        {3300, 0, 0, 0, 0},  {610, 0, 0, 0, 0},   {620, 0, 0, 0, 0},   {650, 1, 1, 1, 0},   {652, 1, 1, 1, 0},
        {2120, 0, 0, 0, 0},  {2150, 0, 1, 0, 0},  {2160, 0, 1, 1, 0},  {2170, 0, 0, 0, 0},  {2200, 1, 1, 1, 1},
        {680, 0, 0, 0, 0},   {1140, 0, 0, 0, 0},  {1275, 0, 1, 0, 0},  {1470, 0, 0, 0, 0},  {410, 1, 1, 1, 0},
        {3230, 1, 1, 1, 0},  {670, 0, 1, 0, 0},   {382, 0, 0, 0, 0},   {330, 0, 0, 0, 0},   {9999, -1, -1, -1, -1},
    };
    for (const Row& r : rows) {
        const int32_t expected[] = {r.none, r.nodes, r.links};
        for (Sel sel : {NONE, NODES, LINKS}) {
            Select(view, sel);
            EXPECT_EQ(State(view, r.command).first, expected[sel]) << "command " << r.command << " selection " << sel;
        }
        EXPECT_EQ(State(empty, r.command).first, r.emptyview) << "command " << r.command << " in an empty view";
    }
}

TEST_F(ViewEventsTest, EnabledAndCheckedAfterTheStateChanges) {
    vnet* view = SmallView();
    EXPECT_EQ(State(view, 400), std::make_pair(1, 1));
    EXPECT_EQ(State(view, 800), std::make_pair(1, 0));
    Send(view, 800);
    Send(view, 400);
    EXPECT_EQ(State(view, 800), std::make_pair(1, 1));
    EXPECT_EQ(State(view, 400), std::make_pair(1, 0));
    EXPECT_EQ(State(view, 1310).second, -1) << "a tool's check mark is left alone";
    Send(view, 1310);
    EXPECT_EQ(State(view, 1300).first, 1);
    // Find Next and Find All wait for a search string; Paste for the clipboard net.
    SetFindString_vn("a");
    EXPECT_EQ(State(view, 382).first, 1);
    EXPECT_EQ(State(view, 384).first, 1);
    Send(view, 320);
    EXPECT_EQ(State(view, 330).first, 1);
    // Options and their checks.
    EXPECT_EQ(State(view, 1245), std::make_pair(1, 0));
    Send(view, 1245);
    EXPECT_EQ(State(view, 1245), std::make_pair(1, 1));
    const bool tomessages = ReportOptionChecked_vn(2200);
    EXPECT_EQ(State(view, 2200).second, tomessages ? 1 : 0);
    Send(view, 2200);
    EXPECT_EQ(State(view, 2200).second, tomessages ? 0 : 1);
    Send(view, 2200);
    Send(view, 425);
    EXPECT_EQ(State(view, 425).second, 1);
    EXPECT_EQ(State(view, 424).second, 0);
    Send(view, 424);
    // Compiling turns Compile off and Update on; Automatic Updating shows the net's flag.
    view = Asia();
    EXPECT_EQ(State(view, 650).first, 1);
    EXPECT_EQ(State(view, 2170).first, 0);
    Send(view, 650);
    EXPECT_EQ(State(view, 650).first, 0);
    EXPECT_EQ(State(view, 2170).first, 1);
    EXPECT_EQ(State(view, 600).second, view->rlnet->autoupdate ? 1 : 0);
    view->rlnet->JuncStep = 3;
    EXPECT_EQ(State(view, 610).first, 1);
}

// ---- Command groups ----

// Every command of every group of the command table goes through the net window's dispatch
// and does what its group promises, so a command added to a group either works or fails
// here by name; a new group fails the build until its promise is written here.
TEST_F(ViewEventsTest, EveryCommandOfEveryGroupWorksThroughTheDispatch) {
    vnet* view = Asia();
    ASSERT_NE(view, nullptr);
    const auto run = [&](int32_t c) { return Send(view, c) != 1; };
    const auto enabled = [&](int32_t c) { return State(view, c).first == 1; };
    // A radio item is checked once chosen; a check item flips (and is flipped back).
    const auto checkedonce = [&](int32_t c) {
        const int32_t before = State(view, c).second;
        if (!run(c)) return false;
        const int32_t after = State(view, c).second;
        if (after != 1 && after != before) run(c);
        return after == 1 || (after == 0 && before == 1);
    };
    const auto servesgraph = [](int32_t c) { return GraphViewServes_vn(c); };
    // The promise broken, or none when it holds.
    const auto broken = [&](const cmd::Entry& e) -> const char* {
        const int32_t c = e.number;
        switch (e.group) {
            case cmd::Group::None:
            case cmd::Group::Test: return nullptr;  // the runner's (App)
            case cmd::Group::File:
                return KeepsSelectionMarks_vn(c) == (c != cmd::GetCase && c != cmd::GetNextCase)
                           ? nullptr : "keeps the selection marks unless it reads a case";
            case cmd::Group::Font:
                return KeepsSelectionMarks_vn(c) && servesgraph(c) ? nullptr : "keeps the marks and serves a graph view";
            case cmd::Group::SelectCriterion:
                return State(view, c).first >= 0 && run(c) ? nullptr : "has a menu state and is run";
            case cmd::Group::AlignSetting:
            case cmd::Group::SpaceSetting:
            case cmd::Group::NodeLabel: return checkedonce(c) ? nullptr : "shows its check mark once chosen";
            case cmd::Group::NodeTool: {
                const bool ok = IsEditTool_vn(c) && run(c);
                ResetEditModes_vn();
                return ok ? nullptr : "is a tool the dispatch takes";
            }
            // The table editor runs them on its table; those of the menus have a state in the
            // net window's menu too.
            case cmd::Group::TableCommand:
                return e.from == cmd::From::Code || State(view, c).first >= 0 ? nullptr : "has a menu state";
            case cmd::Group::Report:
                return ReportRunnerHas_vn(c) ? run(c) ? nullptr : "is run" : "has a row in the report runner";
            case cmd::Group::ReportOption: {
                if (!enabled(c)) return "is enabled";
                if (c == cmd::ReportToFile) return nullptr;  // it asks for the file
                const bool before = ReportOptionChecked_vn(c);
                const bool flips = run(c) && ReportOptionChecked_vn(c) != before;
                run(c);
                return flips ? nullptr : "flips its check mark";
            }
            case cmd::Group::GraphKind:
            case cmd::Group::DisplayForm:
                return enabled(c) && run(c) && servesgraph(c) ? nullptr : "is enabled, run, and serves a graph view";
        }
        return "is of no group";
    };
    for (const cmd::Entry& e : cmd::All)
        if (const char* what = broken(e)) ADD_FAILURE() << e.name << " (" << e.number << ") of its group: " << what;
}

// ---- Undo and Redo ----

TEST_F(ViewEventsTest, UndoAndRedoTextsNameTheStepsInStampOrder) {
    vnet* view = NewNetWindow();
    EXPECT_EQ(ItemText(view, 300), "&Undo \tCtrl+Z");
    EXPECT_EQ(State(view, 300).first, 0);
    EXPECT_EQ(State(view, 302).first, 0);
    a = node(view, "a", 60, 60);
    ASSERT_NE(view->rlnet->undos, nullptr);
    char buf[COMMAND_NAME_BUF_LEN_fc];
    const std::string netname = CommandName_fc(view->rlnet->undos->code, buf);
    const std::string movename = CommandName_fc(MOVE_VNUNDO, buf);
    EXPECT_EQ(ItemText(view, 300), "&Undo " + netname + "\tCtrl+Z");
    vnodelist moved;
    moved.add(a);
    MoveVNodesUndoable_vn(&moved, 40, 0);
    moved.freearray();
    EXPECT_EQ(State(view, 300).first, 1);
    EXPECT_EQ(ItemText(view, 300), "&Undo " + movename + "\tCtrl+Z") << "the move is newer";
    Send(view, 300);
    EXPECT_EQ(ItemText(view, 300), "&Undo " + netname + "\tCtrl+Z");
    EXPECT_EQ(ItemText(view, 302), "&Redo " + movename + "\tCtrl+Shift+Z");
    Send(view, 300);
    EXPECT_EQ(State(view, 300).first, 0);
    ASSERT_NE(view->rlnet->redos, nullptr);
    EXPECT_EQ(netname, "add node(s)");
    EXPECT_EQ(ItemText(view, 302), "&Redo " + netname + "\tCtrl+Shift+Z")
        << "the net's step is the older one, named for the node added though it now holds it out";
    Send(view, 302);
    EXPECT_EQ(ItemText(view, 302), "&Redo " + movename + "\tCtrl+Shift+Z");
    EXPECT_EQ(ItemText(view, 300), "&Undo " + netname + "\tCtrl+Z");
}

}  // namespace
