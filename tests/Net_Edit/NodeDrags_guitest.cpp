// Node moves and drag feedback in the program on the Qt backend: what a move leaves on the
// window's surface is what a full repaint draws, and a drag's XOR feedback, once erased,
// leaves the surface as it was before the drag.
#include "Bn/api/NodeApi.h"
#include "Bn/model/Net.h"
#include "Bn/model/Node.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/VNSelect.h"
#include "Net_Edit/model/VNodeMoves.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtSurface.h"
#include "Tarvek/app/CommandRunner.h"
#include "Tarvek/app/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "support/ProgramRun.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

using namespace platform;

namespace {

void settle(int64_t ms = 300) {
    const int64_t until = tickCount() + ms;
    while (tickCount() < until) pumpOne(until);
}

QImage pixelsOf(const vnet* view) {
    qt::Surface* s = qt::surfaceOf(view->Window->hwnd);
    return s ? s->image().copy() : QImage();
}

// How many pixels differ, and where.
std::string differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0, left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            ++count;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (count == 0) return "0 pixels";
    return std::to_string(count) + " pixels in " + std::to_string(left) + "," + std::to_string(top) + " - " +
           std::to_string(right) + "," + std::to_string(bottom);
}

// What the window shows now against what a full repaint draws.
std::string leftoverAfterFullRepaint(vnet* view) {
    settle();
    const QImage shown = pixelsOf(view);
    view->InvalidateAll();
    settle();
    return differences(shown, pixelsOf(view));
}

vnet* newNetWindow() {
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = 201;
    DoUserCommand_fc(&ev);
    settle();
    return static_cast<vnet*>(CurrentDocument_fc);
}

void command(vnet*, int32_t kind) {
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = kind;
    DoUserCommand_fc(&ev);
}

vnode* node(vnet* view, const char* name, int32_t x, int32_t y) {
    bnode* made = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
    return VNodeInView_vn(made, view);
}

void closeUnasked(vnet* view) {
    view->rlnet->savedstamp = view->rlnet->curstamp;
    view->savedstamp = view->curstamp;
}

// Moves made by the program, not by a drag, each as its command runs it (the selection
// marks down first, back at the next paint): each leaves no trace of the node's old frame,
// of its mark or of its links. A node alone shows a leftover best: no link's repaint
// covers its old place, and its mark reaches a pixel past its bounds.
void movesLeaveWhatARepaintDraws() {
    vnet* view = newNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    view->usegrid = false;
    vnode* a = node(view, "Alpha", 100, 80);
    vnode* b = node(view, "Beta", 260, 200);
    vnode* c = node(view, "Gamma", 120, 300);
    vnode* alone = node(view, "Delta", 400, 100);
    AddParent_bn(a->RealNode(), b->RealNode());
    AddParent_bn(b->RealNode(), c->RealNode());
    settle();
    // Selected while the marks show: each change draws or removes its marks at once.
    auto select = [view](std::initializer_list<vnode*> nodes) {
        view->ClearSelection();
        for (vnode* vnd : nodes) vnd->Select();
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a node alone moved", [&] {
             MarksDown_vn marks(view, true);
             vnodelist one;
             one.add(alone);
             MoveVNodesUndoable_vn(&one, 37, 61);
             one.freearray();
         }},
        {"the move undone", [&] { command(view, 300); }},
        {"the move redone", [&] { command(view, 302); }},
        {"two linked nodes aligned", [&] {
             select({a, b});
             settle();
             command(view, 420);
         }},
        {"the alignment undone", [&] { command(view, 300); }},
        {"a selected node nudged right", [&] {
             select({alone});
             settle();
             view->NudgeSelection(1, 0);
         }},
        {"a selected node nudged down", [&] { view->NudgeSelection(0, 1); }},
        {"a selected node nudged up and left", [&] {
             view->NudgeSelection(-1, 0);
             view->NudgeSelection(0, -1);
         }},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(leftoverAfterFullRepaint(view), "0 pixels") << step.what;
    }
    closeUnasked(view);
}

TEST(NodeDragsGuiTest, MovesLeaveWhatAFullRepaintDraws) { EXPECT_EQ(RunTarvekWith(movesLeaveWhatARepaintDraws), 0); }

}  // namespace
