// Node moves and drag feedback in the program on the Qt backend: what a move leaves on the
// window's surface is what a full repaint draws, and a drag's XOR feedback, once erased,
// leaves the surface as it was before the drag.
#include "Bn/edit/NodeGroupOps.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Net_Edit/XorFeedback.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtSurface.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"
#include "support/qt/MousePlayer.h"
#include "support/qt/SurfacePixels.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>
#include <string>

using namespace platform;

namespace {

// What the window shows now against what a full repaint draws.
std::string leftoverAfterFullRepaint(vnet* view) {
    Settle();
    const QImage shown = SurfaceOf(view);
    view->InvalidateAll();
    Settle();
    return PixelDifferences(shown, SurfaceOf(view));
}

void closeUnasked(vnet* view) {
    view->rlnet->savedstamp = view->rlnet->curstamp;
    view->savedstamp = view->curstamp;
}

// Gamma -> Beta -> Alpha, off the grid.
struct Chain {
    vnode *alpha, *beta, *gamma;
};
Chain PlaceChain(vnet* view) {
    view->usegrid = false;
    Chain chain{PlaceNode(view, "Alpha", 100, 80), PlaceNode(view, "Beta", 260, 200), PlaceNode(view, "Gamma", 120, 300)};
    AddParent_bn(chain.alpha->RealNode(), chain.beta->RealNode());
    AddParent_bn(chain.beta->RealNode(), chain.gamma->RealNode());
    return chain;
}

// Moves made by the program, not by a drag, each as its command runs it (the selection
// marks down first, back at the next paint): each leaves no trace of the node's old frame,
// of its mark or of its links. A node alone shows a leftover best: no link's repaint
// covers its old place, and its mark reaches a pixel past its bounds.
void movesLeaveWhatARepaintDraws() {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    const Chain chain = PlaceChain(view);
    vnode *a = chain.alpha, *b = chain.beta;
    vnode* alone = PlaceNode(view, "Delta", 400, 100);
    Settle();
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
        {"the move undone", [&] { RunCommand(300); }},
        {"the move redone", [&] { RunCommand(302); }},
        {"two linked nodes aligned", [&] {
             select({a, b});
             Settle();
             RunCommand(420);
         }},
        {"the alignment undone", [&] { RunCommand(300); }},
        {"a selected node nudged right", [&] {
             select({alone});
             Settle();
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

namespace {

// Each time feedback is taken down, the surface is compared with the one grabbed before the
// drag began.
struct FeedbackWatch {
    static inline QImage before;
    static inline int hidden = 0;
    static inline std::vector<std::string> leftovers;
    static void taken(vnet* view) {
        ++hidden;
        const std::string d = PixelDifferences(before, SurfaceOf(view));
        if (d != "0 pixels") leftovers.push_back(d);
    }
};

// Drags of a node, of a selected link's joint and of the rubber band, each with its XOR
// feedback taken down at every new place and at the release: every time, mid-drag
// included, the surface is as it was before the press.
void dragFeedbackLeavesNoTrace() {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    const Chain chain = PlaceChain(view);
    vnode *a = chain.alpha, *c = chain.gamma;
    Settle();
    QWidget* canvas = qt::surfaceOf(view->Window->hwnd)->widget();
    ASSERT_NE(canvas, nullptr);
    SetXorFeedbackHiddenHook_vn(FeedbackWatch::taken);
    const vnlink* link = c->Link(0);
    const coord onlink{(link->path[0].x + link->path[1].x) / 2, (link->path[0].y + link->path[1].y) / 2};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<coord> path;
    };
    const Case cases[] = {
        {"a node with its links", [] {}, {{100, 80}, {110, 90}, {125, 100}, {140, 104}, {160, 120}}},
        {"a joint of the selected link", [&] { SelectLink_vn(c, 0); },
         {onlink, {onlink.x + 10, onlink.y}, {onlink.x + 30, onlink.y - 10}, {onlink.x + 50, onlink.y - 30}}},
        // Well inside the window: a band held past its edge scrolls the window, which a
        // loaded machine gives the time to do.
        {"the rubber band", [] {}, {{300, 40}, {310, 50}, {340, 70}, {380, 90}, {350, 100}}},
    };
    for (const Case& k : cases) {
        // The marks stay down, so that only the feedback draws while the drag lasts.
        view->HideMarks();
        k.arrange();
        Settle();
        FeedbackWatch::before = SurfaceOf(view);
        FeedbackWatch::hidden = 0;
        FeedbackWatch::leftovers.clear();
        MousePlayer player(canvas);
        player.press(k.path.front());
        for (const coord& at : k.path) player.move(at, true);
        // While the button is still down, the feedback shows.
        bool showing = false;
        player.then([&] { showing = SurfaceOf(view) != FeedbackWatch::before; });
        player.release(k.path.back());
        player.play();
        EXPECT_TRUE(SettleUntil([&] { return player.done(); })) << k.what << ": the drag was not played";
        Settle();
        EXPECT_TRUE(showing) << k.what;
        EXPECT_GE(FeedbackWatch::hidden, 3) << k.what << ": taken down at each new place";
        EXPECT_TRUE(FeedbackWatch::leftovers.empty())
            << k.what << ": " << (FeedbackWatch::leftovers.empty() ? "" : FeedbackWatch::leftovers.front());
    }
    EXPECT_EQ(a->center.x, 160) << "the node went where it was dropped";
    EXPECT_EQ(c->Link(0)->numsegs, 2) << "the joint was put where it was dropped";
    SetXorFeedbackHiddenHook_vn(nullptr);
    closeUnasked(view);
}

TEST(NodeDragsGuiTest, DragFeedbackLeavesNoTrace) { EXPECT_EQ(RunTarvekWith(dragFeedbackLeavesNoTrace), 0); }

}  // namespace
