// Mouse editing driven through the scripted headless mouse: each press reaches the net
// window as the program's child procedure delivers it, and drags follow the timed inputs
// on the fake clock. The Go Back ring, node presses and drags, link presses and joint
// drags, the rubber band, the tools and their refusals, belief-bar findings, the node
// finding menu and hover tips.

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/evidence/Findings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "NetWindowFixture.h"
#include "Platform/Menu.h"
#include "Platform/Toolbar.h"
#include "Platform/headless/Headless.h"
#include "App/CommandRunner.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceMenus.h"

namespace {

namespace headless = platform::headless;
using platform::MouseButton;
using platform::RawInput;
using platform::RawKind;

// Gives each test a net window of its own and turns net coordinates into raw mouse input for it.
// Raw builds one event, Drag reports the press and puts the rest on the fake clock's script, drain
// pumps what is queued, and Settle plays what a press left waiting. Tests set fields such as
// editmode straight on the view, make a gesture, then read the net, the selection or the recorded
// drawing.
class MouseTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        InitKeyTable_fc();
        view = NewNetWindow();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->Window, nullptr);
        // With the grid off, things land exactly where a test's coordinates say. The tests of
        // snapping switch it on and choose the spacing themselves.
        view->usegrid = false;
    }

    // A node like the prototype of kind 1, drawn as a 9 x 9 icon centred at (x, y).
    vnode* Node(const char* name, int32_t x, int32_t y) {
        // The node is made in the net, and the view's own record of it is then looked up. The
        // small icon leaves the stretch between nodes 100 apart free, so a press there meets the
        // link or nothing.
        bnode* node = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
        vnode* vnd = VNodeInView_vn(node, view);
        vnd->SetDispForm(ICON_NODEDISP);
        vnd->MoveToPoint(x, y);
        return vnd;
    }
    void Link(vnode* parent, vnode* child) {
        AddParent_bn(parent->RealNode(), child->RealNode());
        // Handles what the new link left in the queue before a test goes on to measure the link or
        // press on it.
        drain();
    }
    // The middle of the first segment of link `index` into the node.
    coord OnLink(const vnode* vnd, int32_t index = 0) const {
        // path[0] is the parent's end, and path[1] is the child's end on a straight link or the
        // first joint on a bent one. Between nodes at (100, 100) and (100, 300) the result is
        // about (100, 200). A point taken before a node or joint moves is stale, so tests ask
        // again afterwards.
        const vnlink* link = vnd->Link(index);
        return coord{(link->path[0].x + link->path[1].x) / 2, (link->path[0].y + link->path[1].y) / 2};
    }

    RawInput Raw(RawKind kind, coord p, MouseButton button = MouseButton::Left) const {
        RawInput in;
        in.kind = kind;
        in.window = view->Window->hwnd;
        // The net point is used as the window point unchanged, which holds while the two units
        // coincide. A zoomed test has to convert its points before it passes them in.
        in.point = platform::Point{p.x, p.y};
        in.screen = in.point;
        in.button = button;
        return in;
    }
    // A press at the first point, moves through the others and a release at the last, each
    // 20 ms after the one before; the press is delivered and follows the script.
    // With `apart` 0 the moves and the release come at once, as a busy program finds a quick
    // drag: in one look at the input.
    void Drag(std::initializer_list<coord> points, MouseButton button = MouseButton::Left, int64_t apart = 20) {
        // The list must hold at least one point, since the first is read for the press and the
        // last for the release.
        headless::advance(1000);  // never a double click of the press before
        const coord* p = points.begin();
        headless::report(Raw(RawKind::ButtonPress, *p, button));
        std::vector<headless::TimedInput> script;
        // Starting at 20 - apart puts the first scripted input 20 ms after the press for either
        // spacing. With 20 the inputs fall at +20, +40, +60; with 0 they all fall at +20, so one
        // look at the input finds them together.
        int64_t t = platform::tickCount() + 20 - apart;
        for (++p; p != points.end(); ++p) script.push_back({t += apart, Raw(RawKind::MouseMove, *p, button)});
        // The release repeats the last point. A list of one point therefore has no moves and is a
        // plain click.
        script.push_back({t += apart, Raw(RawKind::ButtonRelease, *(points.end() - 1), button)});
        headless::script(script);
        drain();
        Settle();
    }
    // A press that did not follow the mouse leaves its script waiting: it is played now.
    void Settle() {
        // Sixteen waits of 100 come to 1600 ms, far beyond the 100 ms of the longest gesture here,
        // which has four moves and a release. The drain afterwards handles whatever the waits
        // brought in.
        for (int k = 0; k < 16; ++k) platform::waitForInput(100);
        drain();
    }
    // Because it goes through Drag, the clock moves on 1000 ms before each click, so two clicks in
    // a row stay two single clicks.
    void Click(coord p, MouseButton button = MouseButton::Left) { Drag({p}, button); }
    // The key stays down until a second call lets it go, so each press needs its release or the
    // next gesture still sees the modifier. Draining here puts the key's message ahead of the
    // gesture that follows.
    void Hold(platform::KeyCode key, bool down) {
        headless::holdKey(view->Window->hwnd, key, down);
        drain();
    }

    std::vector<const vnode*> Selected() const {
        // The copy keeps the view's order, so comparing with a list checks the order of selection
        // as well as its members.
        return std::vector<const vnode*>(view->selectnodes.items, view->selectnodes.items + view->selectnodes.count);
    }
    // Gives 0 when there is no error. An earlier report would still be seen, so a caller that
    // expects a new one flushes the messages first.
    int32_t LastError() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    vnet* view = nullptr;
};

// ---- Go Back ring ----

TEST_F(MouseTest, APressFarFromTheNewestRingPointIsRecorded) {
    struct Case {
        coord first, second;
        MouseButton button;
        bool added;
    };
    // A left press is recorded when its larger axis distance from the newest point exceeds 100.
    // (400, 350) is max(100, 50) = 100 away from (300, 300) and is dropped, while (401, 350) and
    // (300, 199) are each 101 away and are kept. The right press is 300 away and still is not
    // recorded.
    const Case cases[] = {
        {{300, 300}, {400, 350}, MouseButton::Left, false},  // 100 by the larger axis
        {{300, 300}, {401, 350}, MouseButton::Left, true},
        {{300, 300}, {300, 199}, MouseButton::Left, true},
        {{300, 300}, {600, 600}, MouseButton::Right, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.second.x << "," << test.second.y);
        Click(test.first);
        // The index is kept because a recorded press moves it on. Comparing indexes shows whether
        // an entry was added, and the coordinates below show which point it holds.
        const int32_t newest = view->gobacknewest;
        ASSERT_EQ(view->gobackring[newest].x, test.first.x);
        Click(test.second, test.button);
        EXPECT_EQ(view->gobacknewest != newest, test.added);
        const coord& at = view->gobackring[view->gobacknewest];
        EXPECT_EQ(at.x, test.added ? test.second.x : test.first.x);
        // The cursor stands on the newest entry whether or not the second press was recorded.
        EXPECT_EQ(view->gobackcursor, view->gobacknewest);
        Click({800, 800});  // far from both: the next case starts from a fresh point
    }
}

TEST_F(MouseTest, TheSeventhRecordedPressOverwritesTheOldest) {
    const int32_t start = view->gobacknewest;
    // The presses are 200 apart, beyond the limit of 100, so each one takes an entry.
    for (int32_t k = 1; k <= 7; ++k) Click({200 * k, 150});
    EXPECT_EQ(view->gobacknewest, (start + 7) % GOBACK_RING_SIZE);
    // The seventh press can land on the first one's entry because the ring holds six: (start + 7)
    // % 6 equals (start + 1) % 6. The next entry still holds the second press, at x = 400.
    EXPECT_EQ(view->gobackring[(start + 1) % GOBACK_RING_SIZE].x, 1400) << "the first press's entry holds the seventh";
    EXPECT_EQ(view->gobackring[(start + 2) % GOBACK_RING_SIZE].x, 400);
}

// ---- Selection by presses ----

TEST_F(MouseTest, PressesOnNodesSelectAsTheModifiersSay) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 200, 100);
    struct Case {
        const char* name;
        std::vector<vnode*> before;
        platform::KeyCode held;
        vnode* pressed;
        std::vector<const vnode*> after;
    };
    const Case cases[] = {
        {"an unselected node alone", {a}, platform::key::None, b, {b}},
        {"Shift adds it", {a}, platform::key::Shift, b, {a, b}},
        {"Ctrl adds it", {a}, platform::key::Ctrl, b, {a, b}},
        {"a selected node becomes the only one", {a, b}, platform::key::None, b, {b}},
        {"Shift takes a selected node out", {a, b}, platform::key::Shift, a, {b}},
        {"Ctrl takes a selected node out", {a, b}, platform::key::Ctrl, b, {a}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share both nodes, so each starts by setting the selection directly. Only the
        // press under test then goes through the mouse.
        view->ClearSelection();
        for (vnode* vnd : test.before) vnd->Select();
        if (test.held) Hold(test.held, true);
        Click(test.pressed->center);
        if (test.held) Hold(test.held, false);
        EXPECT_EQ(Selected(), test.after);
    }
}

TEST_F(MouseTest, AClickOnEmptySpaceClearsTheSelectionUnlessShiftOrCtrlIsHeld) {
    vnode* a = Node("a", 100, 100);
    a->Select();
    Hold(platform::key::Shift, true);
    // The Shift click comes first and must leave the selection alone, so the plain click after it
    // still has something to clear.
    Click({500, 400});
    Hold(platform::key::Shift, false);
    EXPECT_EQ(Selected(), std::vector<const vnode*>{a});
    Click({500, 400});
    EXPECT_TRUE(view->selectnodes.empty());
}

TEST_F(MouseTest, TheRubberBandTogglesTheNodesItMeets) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 200, 100);
    vnode* c = Node("c", 300, 300);
    Link(a, b);
    // A link is selected beforehand to show that a band without modifiers drops selected links as
    // well as replacing the selected nodes.
    SelectLink_vn(b, 0);
    // The band ends up spanning x 50 to 250 and y 50 to 150, which takes in a and b but not c at
    // (300, 300).
    Drag({{50, 50}, {120, 80}, {250, 150}});
    EXPECT_EQ(Selected(), (std::vector<const vnode*>{a, b}));
    EXPECT_TRUE(view->selectlinks.empty());
    // With Ctrl the band toggles: b leaves, c comes.
    Hold(platform::key::Ctrl, true);
    // This band spans x 180 to 350 and y 80 to 350, so it meets b and c and misses a, which keeps
    // its place in the selection.
    Drag({{180, 80}, {350, 350}});
    Hold(platform::key::Ctrl, false);
    EXPECT_EQ(Selected(), (std::vector<const vnode*>{a, c}));
}

// ---- Node drags ----

TEST_F(MouseTest, DraggingMovesTheSelectionUndoablyAndCtrlCopiesIt) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 200, 100);
    vnode* c = Node("c", 300, 100);
    for (vnode* vnd : {a, b, c}) vnd->Select();
    // The press is on b, yet all three selected nodes move by the same (40, 60): a goes from x 100
    // to 140 and c from y 100 to 160. A single Undo puts them all back.
    Drag({{200, 100}, {220, 130}, {240, 160}});
    EXPECT_EQ(a->center.x, 140);
    EXPECT_EQ(c->center.y, 160);
    EXPECT_EQ(Selected(), (std::vector<const vnode*>{a, b, c}));
    view->Undo();
    EXPECT_EQ(a->center.x, 100);
    EXPECT_EQ(c->center.y, 100);

    Hold(platform::key::Ctrl, true);
    // With Ctrl the originals stay and three copies appear 40 to the right, at x 140, 240 and 340.
    // The copies become the selection, and the offset is kept in dupoffset.
    Drag({{200, 100}, {220, 100}, {240, 100}});
    Hold(platform::key::Ctrl, false);
    EXPECT_EQ(view->nodes.count, 6);
    EXPECT_EQ(a->center.x, 100) << "the dragged nodes stay";
    ASSERT_EQ(view->selectnodes.count, 3);
    for (const vnode* copy : Selected()) {
        EXPECT_TRUE(copy != a && copy != b && copy != c);
        EXPECT_EQ(copy->center.y, 100);
    }
    EXPECT_EQ(view->selectnodes.items[0]->center.x, 140);
    EXPECT_EQ(view->dupoffset.x, 40);

    // A Ctrl-drag that comes back to where it began still copies, onto the originals.
    Hold(platform::key::Ctrl, true);
    // The move out to 180 is what makes this a drag; without it, it would be a Ctrl click, which
    // toggles the selection. The offset at the release is 0, so the copies lie exactly on the
    // nodes they came from.
    Drag({{140, 100}, {180, 100}, {140, 100}});
    Hold(platform::key::Ctrl, false);
    EXPECT_EQ(view->nodes.count, 9);
    EXPECT_EQ(view->selectnodes.items[0]->center.x, 140);
    EXPECT_EQ(view->dupoffset.x, 0);
}

TEST_F(MouseTest, ASmallWobbleIsNoDragAndADragSnapsToTheGrid) {
    vnode* a = Node("a", 100, 100);
    // Moving by (2, 1) is too little to start a drag, but the press still selects the node.
    Drag({{100, 100}, {102, 101}});
    EXPECT_EQ(a->center.x, 100);
    EXPECT_EQ(Selected(), std::vector<const vnode*>{a});
    view->usegrid = true;
    view->gridspace[0] = view->gridspace[1] = 10;
    // The node would come to rest at (117, 123), and with a spacing of 10 the nearest grid point
    // is (120, 120).
    Drag({{100, 100}, {117, 123}});
    EXPECT_EQ(a->center.x, 120);
    EXPECT_EQ(a->center.y, 120);
}

TEST_F(MouseTest, AQuickDragFoundAtOnceIsADragAllTheSame) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    Link(a, b);
    Drag({{100, 100}, {150, 110}, {200, 120}}, MouseButton::Left, 0);
    EXPECT_EQ(a->center.x, 200) << "the node did not move";
    EXPECT_EQ(a->center.y, 120);

    // Measured only now, because moving a to (200, 120) has taken the link along with it.
    const coord mid = OnLink(b);
    Click(mid);
    Drag({mid, {220, 200}}, MouseButton::Left, 0);
    ASSERT_EQ(b->Link(0)->numsegs, 2) << "the link's joint did not move";
    EXPECT_EQ(b->Link(0)->path[1].x, 220);

    // The band spans x 20 to 160 and y 200 to 400, so it holds b at (100, 300) and misses a in its
    // new place.
    Drag({{20, 200}, {90, 300}, {160, 400}}, MouseButton::Left, 0);
    EXPECT_EQ(Selected(), (std::vector<const vnode*>{b})) << "the band selected nothing";
}

// ---- Links ----

TEST_F(MouseTest, HiddenLinksAreNeverPressed) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    Link(a, b);
    const coord mid = OnLink(b);
    view->hidelinks = true;
    // The same point is pressed while links are hidden and again once they are shown, so the flag
    // alone accounts for the difference.
    Click(mid);
    EXPECT_TRUE(view->selectlinks.empty());
    view->hidelinks = false;
    Click(mid);
    ASSERT_EQ(view->selectlinks.count, 1);
    // A selected link is recorded by the node it goes into, so the entry names the child b, not
    // the parent a.
    EXPECT_EQ(view->selectlinks.items[0].vnd, b);
    Hold(platform::key::Shift, true);
    Click(mid);
    Hold(platform::key::Shift, false);
    EXPECT_TRUE(view->selectlinks.empty()) << "Shift takes a selected link out";
}

TEST_F(MouseTest, DraggingAJointReshapesTheLinkAndItsChildEndStaysNearTheChild) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    Link(a, b);
    const coord mid = OnLink(b);
    Click(mid);
    // A press on the segment puts a joint there and drags it.
    Drag({mid, {150, 200}, {160, 200}});
    const vnlink* link = b->Link(0);
    ASSERT_EQ(link->numsegs, 2);
    EXPECT_EQ(link->path[1].x, 160);
    EXPECT_EQ(link->path[1].y, 200);
    // The child end pulled far away stops 10 units outside the child's bounds.
    const coord end = link->path[2];
    Drag({end, {end.x + 100, end.y + 200}});
    // The link is fetched again after the drag, so the checks do not depend on the earlier pointer
    // still being the current record.
    link = b->Link(0);
    EXPECT_EQ(rectdist(link->path[link->numsegs].x, link->path[link->numsegs].y, b->bounds), 10);
    // Both reshapes undo to the straight link.
    view->Undo();
    view->Undo();
    EXPECT_EQ(b->Link(0)->numsegs, 1);
}

TEST_F(MouseTest, DroppingALinksParentEndOnAnotherNodeMakesItTheParent) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    vnode* c = Node("c", 300, 100);
    Link(a, b);
    Click(OnLink(b));
    // path[0] is the parent's end, and it is released inside c. The count of one parent below
    // shows that c took a's place and was not added beside it.
    Drag({b->Link(0)->path[0], {200, 120}, c->center});
    ASSERT_EQ(b->RealNode()->preds.count, 1);
    EXPECT_EQ(b->RealNode()->preds.items[0], c->RealNode());
    EXPECT_TRUE(b->Link(0)->routed());
}

// ---- Drag feedback ----

// The window's dotted XOR drawing since the ops were last cleared: the feedback of drags
// (the selection marks are inverted areas and solid lines, never dotted).
std::vector<platform::DrawOp> FeedbackOps(const vnet* view) {
    // The operations stay in the order they were drawn, which ShownThenTakenAway needs to match
    // each showing with its removal.
    std::vector<platform::DrawOp> ops;
    for (const platform::DrawOp& op : headless::inspect::drawOps())
        if (op.window == view->Window->hwnd && op.op != platform::RasterOp::Copy &&
            op.pen.style == platform::PenStyle::Dotted)
            ops.push_back(op);
    return ops;
}

// An XOR drawing removes itself only when the same pixels are drawn again with the same operation,
// so shape, position, raster operation and pen are compared. Operations that differ in some other
// field still count as the same.
bool SameOp(const platform::DrawOp& a, const platform::DrawOp& b) {
    return a.kind == b.kind && a.box == b.box && a.points == b.points && a.op == b.op && a.pen.style == b.pen.style &&
           a.pen.width == b.pen.width;
}

// The feedback split into what each step showed, when every showing was taken away by the
// same drawing right after it (the whole drawing then leaves no trace); empty otherwise.
std::vector<std::vector<platform::DrawOp>> ShownThenTakenAway(const std::vector<platform::DrawOp>& ops) {
    // At each position the shortest run that is at once repeated counts as one showing. A B A B C
    // C gives {A, B} and then {C}. As the shortest run wins, A A A A counts as two showings of A.
    // No operations at all also give an empty result, so callers check that something was shown.
    std::vector<std::vector<platform::DrawOp>> shown;
    size_t at = 0;
    while (at < ops.size()) {
        size_t length = 1;
        auto repeated = [&](size_t n) {
            // Two runs of n must fit in what is left, or the comparison would read past the end.
            if (at + 2 * n > ops.size()) return false;
            for (size_t k = 0; k < n; ++k)
                if (!SameOp(ops[at + k], ops[at + n + k])) return false;
            return true;
        };
        while (at + 2 * length <= ops.size() && !repeated(length)) ++length;
        // No repeat was found before the operations ran out, so something was drawn and not taken
        // away. Even the showings already matched are thrown away, which makes the callers' checks
        // fail.
        if (at + 2 * length > ops.size()) return {};
        shown.emplace_back(ops.begin() + static_cast<ptrdiff_t>(at), ops.begin() + static_cast<ptrdiff_t>(at + length));
        // Steps over both the showing and the drawing that removed it.
        at += 2 * length;
    }
    return shown;
}

TEST_F(MouseTest, EachDragsFeedbackIsTakenAwayByTheSameDrawing) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    vnode* c = Node("c", 300, 300);
    Link(a, b);
    Link(b, c);
    struct Case {
        const char* what;
        std::function<void()> drag;
    };
    const Case cases[] = {
        {"a node with a link in and a link out",
         [&] { Drag({b->center, {120, 280}, {150, 250}, {150, 250}, {170, 240}}); }},
        {"a joint of the selected link",
         [&] {
             // The points are worked out when the case runs, so they follow the link after the
             // first case has moved b. The click selects the link, which the drag then reshapes.
             Click(OnLink(c));
             Drag({OnLink(c), {250, 200}, {260, 180}, {280, 150}});
         }},
        {"the rubber band", [&] { Drag({{400, 50}, {420, 60}, {450, 120}, {500, 200}}); }},
    };
    for (const Case& k : cases) {
        // Drawing from the case before would otherwise be counted, or paired with this one's.
        headless::inspect::clearDrawOps();
        k.drag();
        const std::vector<platform::DrawOp> ops = FeedbackOps(view);
        const auto shown = ShownThenTakenAway(ops);
        // Each drag visits at least three different places after its press. The node drag has four
        // moves, but (150, 250) comes twice and calls for no new showing, so three is the least to
        // expect.
        EXPECT_GE(shown.size(), 3u) << k.what << ": one showing per new place, " << ops.size() << " operations";
    }
    // Zoomed in, the node's last outline was where the node went, in the window's pixels.
    view->SetMagnification(2, nullptr, a->center.x, a->center.y);
    drain();
    const platform::ContextId window = view->Window->grc->hdc;
    // Turns an offset from a's centre into window pixels, as Raw passes points on unchanged. The
    // three points are converted before the drag begins, while a is still in its old place.
    auto client = [&](int32_t dx, int32_t dy) {
        const platform::Point p = platform::toDevice(window, {a->center.x + dx, a->center.y + dy});
        return coord{p.x, p.y};
    };
    // Copied before the drag, since the bounds move with the node and the expected outline is
    // built from the old ones.
    const rect was = a->bounds;
    headless::inspect::clearDrawOps();
    Drag({client(0, 0), client(30, 5), client(41, -17)});
    const auto shown = ShownThenTakenAway(FeedbackOps(view));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(a->center.x, 141);
    const platform::Rect moved = platform::deviceRect(window, {was.left + 41, was.top - 17, was.right + 41, was.bottom - 17});
    // A showing begins with the node's own outline. The last one must be the old bounds shifted by
    // (41, -17) and converted to pixels, matching where the node was dropped.
    EXPECT_EQ(shown.back().front().kind, platform::DrawKind::Rectangle);
    EXPECT_EQ(shown.back().front().box, moved);
}

// ---- Tools ----

TEST_F(MouseTest, ANodeToolAddsASelectedNodeOnTheGridAndEndsUnlessItRepeats) {
    view->usegrid = true;
    view->gridspace[0] = view->gridspace[1] = 10;
    vnode* a = Node("a", 100, 100);
    a->Select();
    view->editmode = 1;
    // With a spacing of 10, (203, 318) goes to the nearest grid point, (200, 320).
    Click({203, 318});
    ASSERT_EQ(view->nodes.count, 2);
    // Stays null unless exactly one node is selected, so the assertion below also catches a tool
    // that leaves a selected beside the new node.
    vnode* made = view->selectnodes.count == 1 ? view->selectnodes.items[0] : nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, a);
    EXPECT_EQ(made->center.x, 200);
    EXPECT_EQ(made->center.y, 320);
    EXPECT_EQ(view->editmode, 0);
    view->editmode = 1;
    // With repeat on, the tool outlives both clicks, each adds a node, and the count goes from 2
    // to 4.
    view->editrepeat = true;
    Click({400, 400});
    Click({500, 400});
    EXPECT_EQ(view->nodes.count, 4);
    EXPECT_EQ(view->editmode, 1);
}

TEST_F(MouseTest, TheLinkToolDrawsFromTheParentToTheNodeClickedNext) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    vnode* c = Node("c", 300, 300);
    view->editmode = 5;
    // Keeps the tool on after the first link, for the drag that draws the second one below.
    view->editrepeat = true;
    // Press and release on the parent, then a click on the child.
    headless::advance(1000);
    headless::inspect::clearDrawOps();
    headless::report(Raw(RawKind::ButtonPress, a->center));
    // The script is written by hand because the gesture has two presses, while Drag makes one. The
    // move at +40 falls between the first release and the second press, so the arrow has to follow
    // the mouse with no button down.
    const int64_t t = platform::tickCount();
    headless::script({{t + 20, Raw(RawKind::ButtonRelease, a->center)},
                      {t + 40, Raw(RawKind::MouseMove, {100, 200})},
                      {t + 60, Raw(RawKind::ButtonPress, b->center)},
                      {t + 80, Raw(RawKind::ButtonRelease, b->center)}});
    drain();
    Settle();
    ASSERT_EQ(b->RealNode()->preds.count, 1);
    EXPECT_EQ(b->RealNode()->preds.items[0], a->RealNode());
    // The arrow that followed the mouse was taken away by the same drawing each time.
    std::vector<platform::DrawOp> arrows;
    // Takes all drawing in the window other than plain copies, without the dotted pen test of
    // FeedbackOps. One operation left unpaired would empty the result.
    for (const platform::DrawOp& op : headless::inspect::drawOps())
        if (op.window == view->Window->hwnd && op.op != platform::RasterOp::Copy) arrows.push_back(op);
    EXPECT_FALSE(ShownThenTakenAway(arrows).empty()) << arrows.size() << " operations";
    // A drag from a node's link picks that link's parent; a release on the child ends it.
    Drag({OnLink(b), {200, 250}, c->center});
    ASSERT_EQ(c->RealNode()->preds.count, 1);
    EXPECT_EQ(c->RealNode()->preds.items[0], a->RealNode());
}

TEST_F(MouseTest, ToolsRefuseWithTheirReports) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    Link(a, b);
    const coord mid = OnLink(b);
    vnode* d = Node("d", 400, 100);
    vnode* e = Node("e", 400, 300);
    Link(d, e);
    // Cutting e off from its parent leaves a disconnected link that is still drawn and can be
    // pressed. The tools answer such a stub with reports of their own.
    DisconnectAllParents_bn(e->RealNode());
    drain();
    ASSERT_TRUE(e->IsDisconn(0));
    const coord stub = OnLink(e);
    struct Case {
        int32_t mode;
        std::initializer_list<coord> points;
        int32_t error;
    };
    // Mode 5 draws links, 6 disconnects, 7 reverses and 8 absorbs. The point (600, 600) is empty
    // space. Where a tool is tried on both, a stub and an empty spot give different errors, so the
    // number tells which refusal was reached.
    const Case cases[] = {
        {8, {{600, 600}}, -2148},
        {6, {stub}, -2149},
        {6, {{600, 600}}, -2219},
        {7, {stub}, -2270},
        {7, {{600, 600}}, -2271},
        {5, {{600, 600}}, -2216},
        {5, {stub}, -2217},
        {5, {a->center, {600, 600}}, -2218},  // released on nothing
        {5, {a->center, mid}, -2218},           // released on a connected link not from a
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error);
        // Clears the report of the case before, so LastError can only give what this gesture
        // raised.
        flushmessages_sy(env);
        view->editmode = test.mode;
        Drag(test.points);
        EXPECT_EQ(LastError(), test.error);
        EXPECT_EQ(view->editmode, 0) << "a one-time tool ends even when refused";
    }
    // The refusals left the net as it was: b still has a for its parent, and no node was added or
    // absorbed.
    EXPECT_EQ(b->RealNode()->preds.items[0], a->RealNode());
    EXPECT_EQ(view->nodes.count, 4);
}

TEST_F(MouseTest, DisconnectReverseAndAbsorbToolsActOnTheLinkOrNodePressed) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    vnode* c = Node("c", 300, 300);
    Link(a, b);
    Link(a, c);
    view->editmode = 7;
    // Each step starts from the net the last one left. Reversing a -> b makes b the parent of a,
    // which is why absorbing b at the end leaves a with no parents.
    Click(OnLink(b));
    EXPECT_EQ(a->RealNode()->preds.count, 1) << "b -> a";
    EXPECT_EQ(b->RealNode()->preds.count, 0);
    view->editmode = 6;
    // The press is on the node, not on a link, and it disconnects the link coming into it.
    Click(c->center);
    EXPECT_TRUE(c->IsDisconn(0));
    view->editmode = 8;
    Click(b->center);
    EXPECT_EQ(view->nodes.count, 2);
    EXPECT_EQ(a->RealNode()->preds.count, 0) << "b absorbed";
}

// ---- Findings by presses ----

class FindingPressTest : public MouseTest {
  protected:
    // The base class opens an empty net window first. The view is then pointed at the window of
    // the net read here, so the inherited Click, Drag and Hold act on that one.
    void SetUp() override {
        MouseTest::SetUp();
        // The nodes are drawn as belief bars so that their states can be pressed. Two has two
        // states and Three has three, because ruling one out leaves a single state in the first
        // and a choice in the second.
        const std::string text = R"(// ~->[DNET-1]->~

bnet presses {
visual V1 {defdispform = BELIEFBARS; drawingbounds = (1080, 720);};
node Two {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); probs = (0.3, 0.7);
	visual V1 {center = (200, 200);};};
node Three {kind = NATURE; discrete = TRUE; states = (lo, mid, hi); parents = (Two);
	probs = ((0.2, 0.3, 0.5), (0.6, 0.3, 0.1)); visual V1 {center = (500, 200);};};
};
)";
        net = ReadWithWindows(text, "presses.dne");
        ASSERT_NE(net, nullptr);
        view = net->visnet->items[0];
        drain();
        two = V("Two");
        three = V("Three");
    }
    vnode* V(const char* name) const { return VNodeInView_vn(FindNodeNamed_bn(name, net), view); }
    // A point of the node's drawers that answers the state.
    coord OnState(vnode* vnd, int32_t state) const {
        // Searches the bounds row by row and takes the first point that StateAt gives to the
        // state, so the tests hold no measurements of the bars. If none is found, the failure is
        // recorded and the centre returned, and the test goes on.
        for (int32_t y = vnd->bounds.top; y < vnd->bounds.bottom; ++y)
            for (int32_t x = vnd->bounds.left; x < vnd->bounds.right; ++x)
                if (vnd->StateAt(x, y, nullptr) == state) return coord{x, y};
        ADD_FAILURE() << "no point of state " << state;
        return vnd->center;
    }
    void Compile() {
        CompileNetView_vn(view, false);
        drain();
        // A failure here leaves this helper but not the test that called it, whose later checks
        // still run.
        ASSERT_GE(net->JuncStep, 1);
    }
    bnet* net = nullptr;
    vnode* two = nullptr;
    vnode* three = nullptr;
};

TEST_F(FindingPressTest, PressingABarStateEntersRetractsOrRulesItOut) {
    const coord yes = OnState(two, 0);
    // The same kind of press is tried before compiling, when it selects the node and enters no
    // finding.
    Click(yes);
    EXPECT_EQ(two->RealNode()->finding.state, UNDEF_STATE) << "not compiled: a plain press";
    EXPECT_EQ(Selected(), std::vector<const vnode*>{two});
    Compile();
    struct Case {
        const char* name;
        intstate before;
        bool shift;
        intstate pressed, after;
    };
    // Shift rules out the pressed state, which on a node of two states is the same as choosing the
    // other. With state 1 as the finding, Shift on state 0 leaves 1, the finding already there, so
    // it is retracted. With no finding, Shift on state 1 leaves 0, which is entered.
    const Case cases[] = {
        {"a state", UNDEF_STATE, false, 0, 0},
        {"the finding's own state retracts", 0, false, 0, UNDEF_STATE},
        {"Shift on the first of two, finding the second: retracts", 1, true, 0, UNDEF_STATE},
        {"Shift on the second of two enters the first", UNDEF_STATE, true, 1, 0},
        {"another state replaces the finding", 1, false, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The starting finding is entered directly, and UNDEF_STATE clears the one left by the
        // case before.
        EnterStateFinding_bn(two->RealNode(), test.before, false);
        drain();
        if (test.shift) Hold(platform::key::Shift, true);
        Click(OnState(two, test.pressed));
        if (test.shift) Hold(platform::key::Shift, false);
        EXPECT_EQ(two->RealNode()->finding.state, test.after);
    }
    // Shift on a node of three states rules the state out.
    EnterStateFinding_bn(two->RealNode(), UNDEF_STATE, false);
    Hold(platform::key::Shift, true);
    Click(OnState(three, 1));
    Hold(platform::key::Shift, false);
    const bnode* node = three->RealNode();
    EXPECT_EQ(node->finding.state, UNDEF_STATE);
    // With two states still possible there is no single finding. The node holds a likelihood
    // instead, with 0 for the state ruled out and 1 for the others.
    ASSERT_NE(node->finding.likelihood, nullptr);
    EXPECT_EQ(std::vector<float>(node->finding.likelihood, node->finding.likelihood + 3),
              (std::vector<float>{1, 0, 1}));
    // A second Shift press on a bar is combined with the first, not put in its place: with
    // both states ruled out, only the first is left, and it becomes the finding.
    Hold(platform::key::Shift, true);
    Click(OnState(three, 2));
    Hold(platform::key::Shift, false);
    // The likelihood 1, 0, 1 combined with 1, 1, 0 leaves 1, 0, 0, so only state 0 remains
    // possible.
    EXPECT_EQ(node->finding.state, 0);
}

// The entry of the popup whose text is `text`, after noting which entry is checked.
int32_t Choose(platform::MenuId menu, const std::string& text, std::string* checked) {
    // Gives 0 when no entry has the text, the same answer the test below uses for a dismissed
    // menu. The name in checked is written only if some entry is checked; otherwise the caller's
    // old value stays.
    int32_t command = 0;
    for (int32_t i = 0; i < platform::itemCount(menu); ++i) {
        if (platform::itemAt(menu, i)->checked) *checked = platform::itemText(menu, i);
        if (platform::itemText(menu, i) == text) command = platform::itemCommand(menu, i);
    }
    return command;
}

TEST_F(FindingPressTest, ARightPressPopsTheNodeMenuUpAndEntersTheChoice) {
    Compile();
    std::string checked;
    // The answer is set before the press that opens the menu. "no" is the second state of Two, so
    // choosing it enters state 1, and the next menu must show it checked in place of "Unknown".
    headless::answerPopup([&](platform::MenuId menu, platform::Point, bool) { return Choose(menu, "no", &checked); });
    Click(two->center, MouseButton::Right);
    EXPECT_EQ(checked, "Unknown");
    EXPECT_EQ(two->RealNode()->finding.state, 1);
    headless::answerPopup([&](platform::MenuId menu, platform::Point, bool) { return Choose(menu, "Unknown", &checked); });
    Click(two->center, MouseButton::Right);
    EXPECT_EQ(checked, "no");
    EXPECT_EQ(two->RealNode()->finding.state, UNDEF_STATE);
    // Dismissed: nothing changes, the view-refresh flag included.
    EnterStateFinding_bn(three->RealNode(), 2, false);
    const bool refresh = net->autoupdatemode;
    // Choosing command 0 stands for closing the menu without a choice.
    headless::answerPopup([](platform::MenuId, platform::Point, bool) { return 0; });
    Click(three->center, MouseButton::Right);
    EXPECT_EQ(three->RealNode()->finding.state, 2);
    EXPECT_EQ(net->autoupdatemode, refresh);
    // The count shows that each of the three right presses opened its menu, the dismissed one
    // included.
    EXPECT_EQ(headless::inspect::popups().size(), 3u);
}

// ---- Hover tips ----

TEST_F(MouseTest, HoverTipsShowTheLabelOfASmallNodeAndTheParentOfALink) {
    vnode* a = Node("a", 100, 100);
    vnode* b = Node("b", 100, 300);
    Link(a, b);
    // Looks the tip up anew on each call, so it sees a tip that was made or changed since the last
    // one.
    auto tip = [&]() -> std::string {
        const platform::TipId id = view->Window->tooltip;
        return platform::isTip(id) ? platform::tipOf(id)->text : std::string("(none)");
    };
    view->ShowHoverTip(a->center.x, a->center.y);
    EXPECT_EQ(tip(), "(none)") << "an icon at full size has no hint";
    // At half size the same icon at the same point does get a tip, so the difference comes from
    // the magnification alone.
    view->magnification = 0.5;
    view->ShowHoverTip(a->center.x, a->center.y);
    EXPECT_EQ(tip(), "a");
    const coord mid = OnLink(b);
    view->ShowHoverTip(mid.x, mid.y);
    EXPECT_EQ(tip(), "From a");
    view->hidelinks = true;
    view->ShowHoverTip(600, 600);
    EXPECT_EQ(tip(), "From a") << "nothing there: the tip stays";
}

}  // namespace
