// One editing run written once as a table of steps (menu commands, keys, mouse gestures at
// drawing points, the answers to the dialogs a step opens) with the checks that follow each
// step, and the snapshot of a view that a saved and reopened net must equal. Two players
// deliver the same steps: the headless backend's scripted input on its fake clock, and raw
// toolkit events posted to the program on the Qt backend.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Bn/api/Getters.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Net_Edit/ViewMenuStates.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Basics.h"
#include "Platform/Draw.h"
#include "Platform/Message.h"
#include "App/Documents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

namespace editingscript {

// A point of the drawing: the centre of node `node` (1 for the first one added, as the
// net lists them) moved by (dx, dy), or the point (dx, dy) itself when `node` is 0.
struct At {
    int32_t node = 0;
    int32_t dx = 0, dy = 0;
};

enum class MouseKind { Press, Move, Release };
struct MouseInput {
    MouseKind kind;
    At at;
    bool right = false;
};

// The dialog a step opens and how it is answered: the popup entry of that text, or the
// file of that name in the run's folder.
enum class AnswerKind { None, Popup, SaveFile, OpenFile };
struct Answer {
    AnswerKind kind = AnswerKind::None;
    std::string text;
};

enum class Input { Menu, Key, Mouse };

struct RunState;
struct Step {
    std::string name;
    Input input = Input::Menu;
    int32_t command = 0;         // Menu: chosen from the menu bar
    platform::KeyCode key = 0;   // Key: pressed with `mods` held
    uint8_t mods = platform::NoMods;
    std::vector<MouseInput> mouse;  // Mouse: delivered in order, a little time apart
    Answer answer;
    std::function<void(RunState&)> check;
};

// ---- What a view shows, for the comparison after reopening ----

// Points as pairs, which compare.
using Spot = std::pair<int32_t, int32_t>;

struct NodeShot {
    std::string name;
    int32_t kind = 0;
    Spot center{};
    int32_t dispform = 0;
    std::vector<std::string> parents;
    std::vector<std::vector<Spot>> paths;  // the joints of each link, parent end first
    std::vector<float> table;               // every row, parent configurations in order

    bool operator==(const NodeShot&) const = default;
};

struct ViewShot {
    int32_t defdispform = 0, nodelabeling = 0, NodeMaxNumEntries = 0, linkjoin = 0;
    bool usegrid = false, hidelinks = false, showpagebreaks = false;
    double gridx = 0, gridy = 0, magnification = 0;
    Spot drawingsize{};  // the drawing bounds' right and bottom
    std::vector<NodeShot> nodes;

    bool operator==(const ViewShot&) const = default;
};

inline void PrintTo(const NodeShot& n, std::ostream* out) {
    *out << n.name << " kind " << n.kind << " at (" << n.center.first << "," << n.center.second << ") form " << n.dispform
         << " parents";
    for (const std::string& p : n.parents) *out << " " << p;
    for (const auto& path : n.paths) {
        *out << " path";
        for (const Spot& c : path) *out << " " << c.first << "," << c.second;
    }
    *out << " table";
    for (float v : n.table) *out << " " << v;
}
inline void PrintTo(const ViewShot& v, std::ostream* out) {
    *out << "form " << v.defdispform << " labels " << v.nodelabeling << " max " << v.NodeMaxNumEntries << " join "
         << v.linkjoin << " grid " << v.usegrid << " " << v.gridx << "x" << v.gridy << " hide " << v.hidelinks
         << " breaks " << v.showpagebreaks << " magnify " << v.magnification << " bounds " << v.drawingsize.first
         << "x" << v.drawingsize.second;
    for (const NodeShot& n : v.nodes) {
        *out << "\n  ";
        PrintTo(n, out);
    }
}

// The node's table, parent configurations with the last parent varying fastest.
inline std::vector<float> TableOf(bnode* node) {
    const int32_t numstates = GetNodeNumberStates_bn(node);
    const int32_t numparents = node->preds.count;
    std::vector<intstate> states(static_cast<size_t>(numparents), 0);
    std::vector<float> table;
    for (;;) {
        const float* row = GetNodeProbs_bn(node, numparents ? states.data() : nullptr);
        if (!row) return table;
        table.insert(table.end(), row, row + numstates);
        int32_t p = numparents - 1;
        for (; p >= 0; --p) {
            if (++states[p] < GetNodeNumberStates_bn(node->preds.items[p])) break;
            states[p] = 0;
        }
        if (p < 0) return table;
    }
}

inline ViewShot ShotOf(const vnet* view) {
    ViewShot shot{view->defdispform, view->nodelabeling, view->NodeMaxNumEntries, view->linkjoin,
                  view->usegrid, view->hidelinks, view->showpagebreaks, view->gridspace[0],
                  view->gridspace[1], view->magnification, {view->drawingbnds.right, view->drawingbnds.bottom}, {}};
    const bndlist& nodes = view->rlnet->nodes;
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        const vnode* vnd = VNodeInView_vn(node, const_cast<vnet*>(view));
        NodeShot n{GetNodeName_bn(node), GetNodeKind_bn(node), {vnd->center.x, vnd->center.y}, vnd->dispform, {}, {},
                   TableOf(node)};
        for (int32_t p = 0; p < node->preds.count; ++p) n.parents.push_back(GetNodeName_bn(node->preds.items[p]));
        for (int32_t l = 0; l < vnd->numlinks; ++l) {
            const vnlink* link = vnd->Link(l);
            std::vector<Spot> path;
            for (int32_t j = 0; j <= link->numsegs; ++j) path.emplace_back(link->path[j].x, link->path[j].y);
            n.paths.push_back(std::move(path));
        }
        shot.nodes.push_back(std::move(n));
    }
    return shot;
}

// ---- What the checks see ----

struct RunState {
    std::filesystem::path folder;  // where the net is saved
    ViewShot saved;                // the view as it was saved
};

// The net view of the active window, or none.
inline vnet* ActiveView() {
    auto* view = static_cast<vnet*>(CurrentDocument_fc);
    return view && view->type == VNET_TYPE ? view : nullptr;
}

// Node k (1-based) of the view, in the order the net lists its nodes.
inline vnode* NodeNo(vnet* view, int32_t k) {
    if (!view || !view->rlnet || k < 1 || k > view->rlnet->nodes.count) return nullptr;
    return VNodeInView_vn(view->rlnet->nodes.items[k - 1], view);
}

inline coord PointOf(vnet* view, const At& at) {
    if (at.node == 0) return coord{at.dx, at.dy};
    const vnode* vnd = NodeNo(view, at.node);
    EXPECT_NE(vnd, nullptr) << "no node " << at.node;
    return vnd ? coord{vnd->center.x + at.dx, vnd->center.y + at.dy} : coord{at.dx, at.dy};
}

// The point's place in the view window's client, through the window's mapping.
inline platform::Point ClientPointOf(vnet* view, const At& at) {
    const coord p = PointOf(view, at);
    platform::Point client{p.x, p.y};
    if (view->Window && view->Window->grc) client = platform::toDevice(view->Window->grc->hdc, client);
    return client;
}

inline std::string UndoText(vnet* view, bool redo) {
    char buffer[MENU_STATE_TEXT_LEN_vn];
    return UndoItemText_vn(view, redo, buffer);
}

// The Undo and Redo items as the dispatcher gives them; "" names nothing to undo.
inline void ExpectUndoTexts(vnet* view, const std::string& undo, const std::string& redo) {
    EXPECT_EQ(UndoText(view, false), "&Undo " + undo + "\tCtrl+Z");
    EXPECT_EQ(UndoText(view, true), "&Redo " + redo + "\tCtrl+Shift+Z");
}

inline std::vector<bnode*> ParentsOf(vnet* view, int32_t k) {
    const bnode* node = NodeNo(view, k) ? NodeNo(view, k)->RealNode() : nullptr;
    return node ? std::vector<bnode*>(node->preds.items, node->preds.items + node->preds.count) : std::vector<bnode*>{};
}

inline std::vector<const vnode*> Selected(vnet* view) {
    return std::vector<const vnode*>(view->selectnodes.items, view->selectnodes.items + view->selectnodes.count);
}

// The belief the node's bars show for the state, or -1 when they show none.
inline double BarValue(const vnode* vnd, int32_t state) {
    for (int32_t i = 0; i < vnd->parts.count; ++i) {
        if (vnd->parts.items[i]->Kind() != BELIEFBARS_PART) continue;
        auto* bars = static_cast<const BeliefBarsPart*>(vnd->parts.items[i]);
        if (!bars->ValuesCurrent()) return -1;
        for (int32_t row = 0; row < bars->rows; ++row)
            if (bars->RowState(row) == state) return bars->RowValue(row);
    }
    return -1;
}

// ---- Building steps ----

inline Step Menu(std::string name, int32_t command, std::function<void(RunState&)> check = {}, Answer answer = {}) {
    Step s;
    s.name = std::move(name);
    s.input = Input::Menu;
    s.command = command;
    s.answer = std::move(answer);
    s.check = std::move(check);
    return s;
}

inline Step Key(std::string name, platform::KeyCode key, uint8_t mods, std::function<void(RunState&)> check = {}) {
    Step s;
    s.name = std::move(name);
    s.input = Input::Key;
    s.key = key;
    s.mods = mods;
    s.check = std::move(check);
    return s;
}

inline Step Mouse(std::string name, std::vector<MouseInput> inputs, std::function<void(RunState&)> check = {},
                  Answer answer = {}) {
    Step s;
    s.name = std::move(name);
    s.input = Input::Mouse;
    s.mouse = std::move(inputs);
    s.answer = std::move(answer);
    s.check = std::move(check);
    return s;
}

inline std::vector<MouseInput> Click(At at, bool right = false) {
    return {{MouseKind::Press, at, right}, {MouseKind::Release, at, right}};
}

// The link tool: a press and release on the parent, the mouse on its way, a click on the child.
inline std::vector<MouseInput> LinkClicks(int32_t parent, int32_t child) {
    std::vector<MouseInput> inputs = Click({parent, 0, 0});
    inputs.push_back({MouseKind::Move, {parent, 30, 20}});
    inputs.push_back({MouseKind::Move, {child, -30, -20}});
    for (const MouseInput& in : Click({child, 0, 0})) inputs.push_back(in);
    return inputs;
}

// A press on the node and a drag by (dx, 0) in steps of 10, released there.
inline std::vector<MouseInput> DragNode(int32_t node, int32_t dx) {
    std::vector<MouseInput> inputs{{MouseKind::Press, {node, 0, 0}}};
    for (int32_t x = 10; x <= dx; x += 10) inputs.push_back({MouseKind::Move, {node, x, 0}});
    inputs.push_back({MouseKind::Release, {node, dx, 0}});
    return inputs;
}

// ---- The run ----

// The names the command-name table gives the steps of the run.
inline const std::string ADD_NODE = "add node(s)";
inline const std::string CHANGE_LINKS = "change link(s)";
inline const std::string MOVE_NODES = "move node(s)";
inline const std::string ALIGN_ROW = "align row";
// A link drawn into a selected node links every selected node (here the one node 3).
inline const std::string LINK_GROUPS = "link groups";

// Where the nature tool puts the three nodes.
constexpr coord NODE_POINTS[3] = {{120, 110}, {300, 210}, {480, 140}};

inline void ExpectNodesAt(vnet* view, int32_t count) {
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->rlnet->nodes.count, count);
    for (int32_t k = 1; k <= count; ++k) {
        SCOPED_TRACE(k);
        const vnode* vnd = NodeNo(view, k);
        EXPECT_EQ(GetNodeKind_bn(vnd->RealNode()), NATURE_NODE);
        EXPECT_EQ(vnd->center.x, NODE_POINTS[k - 1].x);
        EXPECT_EQ(vnd->center.y, NODE_POINTS[k - 1].y);
    }
    EXPECT_EQ(Selected(view), std::vector<const vnode*>{NodeNo(view, count)}) << "the new node is the selection";
}

inline std::vector<Step> EditingRunScript() {
    using platform::CtrlMod;
    using platform::NoMods;
    using platform::ShiftMod;
    namespace key = platform::key;
    using platform::KeyCode;
    constexpr KeyCode F9_KEY = key::F1 + 8;
    std::vector<Step> steps;
    steps.push_back(Menu("New Network", 201, [](RunState&) {
        vnet* view = ActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->rlnet->nodes.count, 0);
        ExpectUndoTexts(view, "", "");
    }));
    steps.push_back(Menu("AutoGrid off", 400, [](RunState&) { EXPECT_FALSE(ActiveView()->usegrid); }));
    steps.push_back(Key("Shift+F9", F9_KEY, ShiftMod, [](RunState&) {
        EXPECT_EQ(ActiveView()->editmode, 1);
        EXPECT_TRUE(ActiveView()->editrepeat);
    }));
    for (int32_t k = 1; k <= 3; ++k) {
        const coord p = NODE_POINTS[k - 1];
        steps.push_back(Mouse("nature node " + std::to_string(k), Click({0, p.x, p.y}), [k](RunState&) {
            ExpectNodesAt(ActiveView(), k);
            EXPECT_EQ(ActiveView()->editmode, 1) << "the tool repeats";
        }));
    }
    steps.back().check = [check = steps.back().check](RunState& run) {
        check(run);
        ExpectUndoTexts(ActiveView(), ADD_NODE, "");
    };
    for (int32_t parent = 1; parent <= 2; ++parent) {
        steps.push_back(Key("F12", key::F12, NoMods, [](RunState&) {
            EXPECT_EQ(ActiveView()->editmode, 5);
            EXPECT_FALSE(ActiveView()->editrepeat);
        }));
        const int32_t child = parent + 1;
        steps.push_back(Mouse("link " + std::to_string(parent) + " -> " + std::to_string(child),
                              LinkClicks(parent, child), [parent, child](RunState&) {
                                  vnet* view = ActiveView();
                                  EXPECT_EQ(ParentsOf(view, child), std::vector<bnode*>{NodeNo(view, parent)->real});
                                  EXPECT_EQ(NodeNo(view, child)->numlinks, 1);
                                  EXPECT_EQ(view->editmode, 0) << "the link tool was for one use";
                                  ExpectUndoTexts(view, child == 3 ? LINK_GROUPS : CHANGE_LINKS, "");
                              }));
    }
    steps.push_back(Mouse(
        "drag node 2 by (40, 0)", DragNode(2, 40),
        [](RunState&) {
            vnet* view = ActiveView();
            EXPECT_EQ(NodeNo(view, 2)->center.x, NODE_POINTS[1].x + 40);
            EXPECT_EQ(NodeNo(view, 2)->center.y, NODE_POINTS[1].y);
            EXPECT_EQ(NodeNo(view, 1)->center.x, NODE_POINTS[0].x) << "only the pressed node moved";
            // The links stay attached: node 2's link ends at its new outline.
            const vnlink* in = NodeNo(view, 2)->Link(0);
            EXPECT_GT(in->path[in->numsegs].x, NODE_POINTS[0].x);
            ExpectUndoTexts(view, MOVE_NODES, "");
        }));
    steps.push_back(Key("Ctrl+A", KeyCode('A'), CtrlMod, [](RunState&) { EXPECT_EQ(ActiveView()->selectnodes.count, 3); }));
    steps.push_back(Menu("By Centers", 424));
    steps.push_back(Menu("Row", 420, [](RunState&) {
        vnet* view = ActiveView();
        for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(NodeNo(view, k)->center.y, NODE_POINTS[0].y) << k;
        EXPECT_EQ(NodeNo(view, 2)->center.x, NODE_POINTS[1].x + 40);
        ExpectUndoTexts(view, ALIGN_ROW, "");
    }));
    // Undo takes the newest of the view's and the net's records: the row, the move, then
    // the links.
    steps.push_back(Key("Ctrl+Z: the row", KeyCode('Z'), CtrlMod, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_EQ(NodeNo(view, 2)->center.x, NODE_POINTS[1].x + 40);
        EXPECT_EQ(NodeNo(view, 2)->center.y, NODE_POINTS[1].y) << "the row was not undone";
        ExpectUndoTexts(view, MOVE_NODES, ALIGN_ROW);
    }));
    steps.push_back(Key("Ctrl+Z: the move", KeyCode('Z'), CtrlMod, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_EQ(NodeNo(view, 2)->center.x, NODE_POINTS[1].x);
        EXPECT_EQ(NodeNo(view, 2)->center.y, NODE_POINTS[1].y);
        EXPECT_EQ(ParentsOf(view, 3).size(), 1u);
        ExpectUndoTexts(view, LINK_GROUPS, MOVE_NODES);
    }));
    steps.push_back(Menu("Undo: link 2 -> 3", 300, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_TRUE(ParentsOf(view, 3).empty());
        EXPECT_EQ(ParentsOf(view, 2).size(), 1u);
        EXPECT_EQ(NodeNo(view, 3)->numlinks, 0);
        ExpectUndoTexts(view, CHANGE_LINKS, LINK_GROUPS);
    }));
    steps.push_back(Menu("Undo: link 1 -> 2", 300, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_TRUE(ParentsOf(view, 2).empty());
        EXPECT_EQ(view->rlnet->nodes.count, 3);
        ExpectUndoTexts(view, ADD_NODE, CHANGE_LINKS);
    }));
    steps.push_back(Key("Ctrl+Shift+Z: link 1 -> 2", KeyCode('Z'), CtrlMod | ShiftMod, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_EQ(ParentsOf(view, 2), std::vector<bnode*>{NodeNo(view, 1)->real});
        EXPECT_TRUE(ParentsOf(view, 3).empty());
        ExpectUndoTexts(view, CHANGE_LINKS, LINK_GROUPS);
    }));
    steps.push_back(Menu("Redo: link 2 -> 3", 302, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_EQ(ParentsOf(view, 3), std::vector<bnode*>{NodeNo(view, 2)->real});
        EXPECT_EQ(NodeNo(view, 2)->center.x, NODE_POINTS[1].x) << "the move stays undone";
        ExpectUndoTexts(view, LINK_GROUPS, MOVE_NODES);
    }));
    steps.push_back(Key("Ctrl+A again", KeyCode('A'), CtrlMod, [](RunState&) { EXPECT_EQ(ActiveView()->selectnodes.count, 3); }));
    steps.push_back(Menu("Uniform Probabilities", 3140, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_EQ(TableOf(NodeNo(view, 2)->real), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    }));
    steps.push_back(Menu("Compile", 650, [](RunState&) {
        vnet* view = ActiveView();
        EXPECT_GE(view->rlnet->JuncStep, 1);
        EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
        EXPECT_DOUBLE_EQ(BarValue(NodeNo(view, 1), 0), 0.5);
    }));
    steps.push_back(Mouse("right press on node 1: true", Click({1, 0, 0}, true),
                          [](RunState&) {
                              vnet* view = ActiveView();
                              EXPECT_EQ(NodeNo(view, 1)->RealNode()->finding.state, 0);
                              EXPECT_DOUBLE_EQ(BarValue(NodeNo(view, 1), 0), 1.0) << "its bars show the finding";
                              EXPECT_DOUBLE_EQ(BarValue(NodeNo(view, 1), 1), 0.0);
                          },
                          Answer{AnswerKind::Popup, "true"}));
    steps.push_back(Menu("Save As", 250,
                         [](RunState& run) {
                             vnet* view = ActiveView();
                             EXPECT_TRUE(std::filesystem::exists(run.folder / "run.dne"));
                             EXPECT_FALSE(view->NetModified());
                             run.saved = ShotOf(view);
                         },
                         Answer{AnswerKind::SaveFile, "run.dne"}));
    steps.push_back(Key("Ctrl+W", KeyCode('W'), CtrlMod, [](RunState&) { EXPECT_EQ(ActiveView(), nullptr); }));
    steps.push_back(Menu("Open", 210,
                         [](RunState& run) {
                             vnet* view = ActiveView();
                             ASSERT_NE(view, nullptr);
                             EXPECT_EQ(run.saved.nodes.size(), 3u);
                             EXPECT_EQ(ShotOf(view), run.saved);
                         },
                         Answer{AnswerKind::OpenFile, "run.dne"}));
    return steps;
}

}  // namespace editingscript
