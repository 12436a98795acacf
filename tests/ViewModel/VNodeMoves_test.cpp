// The view's undoable moves and spreading (records 6000 and 440) in one history with the
// net's records, snapping to the grid, the grid-spacing question, alignment and spacing,
// and the changed mark that moves without a record leave.

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Basic/Strings.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Undo.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewUndo.h"
#include "ViewFixture.h"

namespace {

using Centres = std::vector<std::pair<int32_t, int32_t>>;

class VNodeMovesTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        view = NewView();
        view->SetDrawingSize(1000, 800);
        a = Node(view, "a", 100, 100);
        b = Node(view, "b", 300, 100);
        c = Node(view, "c", 200, 300);
        AddParent_bn(a, c);
        ClearUndoHistory_bn(0, view->rlnet);
        va = VNodeInView_vn(a, view);
        vb = VNodeInView_vn(b, view);
        vc = VNodeInView_vn(c, view);
        AlignSettings_vn = alignsettings_vn();
    }
    Centres Where() const {
        Centres out;
        for (const vnode* vnd : {va, vb, vc})
            out.emplace_back(vnd->center.x, vnd->center.y);
        return out;
    }
    // Gives the node a size and a centre of its own, off the grid's influence.
    static void Place(vnode* vnd, int32_t cx, int32_t cy, int32_t w, int32_t h) {
        vnd->size = coord{w, h};
        vnd->center = coord{cx, cy};
        vnd->ComputeBounds();
    }
    void Select(std::initializer_list<vnode*> list) {
        view->ClearSelection();
        for (vnode* vnd : list)
            vnd->Select();
    }
    std::string Console() const { return display.messages; }
    // Spreading rounds each displacement down, so an undone spread lands within a unit.
    static bool Near(const Centres& got, const Centres& want) {
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i].first - want[i].first) > 1 || std::abs(got[i].second - want[i].second) > 1)
                return false;
        return got.size() == want.size();
    }

    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
    vnode *va = nullptr, *vb = nullptr, *vc = nullptr;
};

TEST_F(VNodeMovesTest, MoveAndSpreadRecordsUndoAndRedoInStampOrderWithTheNetsRecords) {
    ShowMessages(true);
    view->usegrid = false;
    const Centres start = Where();
    vnodelist group;
    group.add(va);
    group.add(vc);
    MoveVNodesUndoable_vn(&group, 40, 0);
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, MOVE_VNUNDO);
    EXPECT_EQ(view->undolist->weight, VNUNDO_NODE_STEP_WEIGHT + 4 * view->undolist->list.capacity);
    const Centres moved = Where();
    EXPECT_EQ(moved, (Centres{{140, 100}, {300, 100}, {240, 300}}));
    // The moved nodes are lifted above the others.
    EXPECT_EQ(view->nodes.last(), vc);

    ChangeNodeName_bn(b, newstr_ut("bee"));  // a net record between the two view records
    SpreadVNodesUndoable_vn(&group, 1.5, 1.0, false);
    const Centres spread = Where();
    // Middle of the centres 190: a 50 left of it goes to 75 left, c 50 right to 75 right.
    EXPECT_EQ(spread, (Centres{{115, 100}, {300, 100}, {265, 300}}));
    group.freearray();

    view->Undo();  // the spread
    EXPECT_TRUE(Near(Where(), moved));
    EXPECT_STREQ(b->var.name, "bee");
    view->Undo();  // the rename
    EXPECT_STREQ(b->var.name, "b");
    view->Undo();  // the move
    EXPECT_TRUE(Near(Where(), start));
    view->Redo();
    EXPECT_TRUE(Near(Where(), moved));
    view->Redo();
    EXPECT_STREQ(b->var.name, "bee");
    view->Redo();
    EXPECT_TRUE(Near(Where(), spread));
    EXPECT_NE(Console().find("Undoing"), std::string::npos);
}

TEST_F(VNodeMovesTest, AGroupMovePastTheDrawingIsCutShortToWholeGridSteps) {
    view->usegrid = true;
    view->gridspace[0] = view->gridspace[1] = 10;
    Place(va, 100, 100, 20, 20);
    Place(vb, 300, 100, 20, 20);
    vnodelist group;
    group.add(va);
    group.add(vb);
    MoveVNodesUndoable_vn(&group, 2000, 0);
    group.freearray();
    // Cut at the drawing's edge, then rounded to a whole number of steps.
    EXPECT_LE(vb->bounds.right, 1000);
    EXPECT_GT(vb->bounds.right, 1000 - 10);
    EXPECT_EQ((va->center.x - 100) % 10, 0);
    EXPECT_EQ(vb->center.x - va->center.x, 200);
    view->Undo();
    EXPECT_EQ(va->center.x, 100);
    EXPECT_EQ(vb->center.x, 300);
}

TEST_F(VNodeMovesTest, SpreadingByOneChangesNothingAndAStoredZeroFactorUndoesAsOne) {
    view->usegrid = false;
    const Centres start = Where();
    vnodelist all;
    all.copy(view->nodes);
    SpreadVNodes_vn(&all, 1.0, 1.0, false);
    EXPECT_EQ(Where(), start);

    vnundorec* record = NewVNUndoRecord_vn(SPREAD_VNUNDO, view, true);
    record->list.copy(all);
    record->xfactor = 0;
    record->yfactor = 2;
    view->Undo();
    EXPECT_EQ(record->xfactor, 1);
    EXPECT_EQ(record->yfactor, 0.5);
    EXPECT_EQ(Where()[0].first, start[0].first);  // x unchanged
    EXPECT_NE(Where()[2].second, start[2].second);
    all.freearray();
}

TEST_F(VNodeMovesTest, SpreadingByZeroStacksTheNodesAndItsUndoLeavesThemStacked) {
    view->usegrid = false;
    vnodelist all;
    all.copy(view->nodes);
    SpreadVNodesUndoable_vn(&all, 0, 1, false);
    // About the middle of the centres, (200, 200): every x goes there, y stays.
    EXPECT_EQ(Where(), (Centres{{200, 100}, {200, 100}, {200, 300}}));
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, SPREAD_VNUNDO);
    view->Undo();  // a factor of 0 undoes as 1
    EXPECT_EQ(Where(), (Centres{{200, 100}, {200, 100}, {200, 300}}));
    all.freearray();
}

TEST_F(VNodeMovesTest, SnapToGridMovesOnlyNodesOffTheGridAndCountsBoth) {
    ShowMessages(true);
    view->usegrid = false;
    view->gridspace[0] = view->gridspace[1] = 10;
    const Centres start = Where();  // all on multiples of 10
    view->SnapNodesToGrid();
    EXPECT_NE(Console().find("0 nodes moved to grid (3 already in place).\n"), std::string::npos);
    EXPECT_EQ(Where(), start);
    EXPECT_FALSE(view->usegrid);
    EXPECT_EQ(view->undolist, nullptr) << "a snap that moved nothing is no step";

    Place(vb, 303, 96, 20, 20);
    Select({vb, vc});
    view->SnapNodesToGrid();
    EXPECT_NE(Console().find("1 nodes moved to grid (1 already in place).\n"), std::string::npos);
    EXPECT_EQ(vb->center.x, 300);
    EXPECT_EQ(vb->center.y, 100);
    EXPECT_EQ(vb->mark, 1);
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, 402);
    EXPECT_EQ(view->undolist->list.count, 1) << "only the node that moved is in the step";
}

TEST_F(VNodeMovesTest, GridSpacingAsksAcrossThenDownWithinHalfTheDrawing) {
    ShowMessages(true);
    display.ScriptTexts({"0", "600", "12", "8"});  // 0 and 600 are refused and asked again
    view->AskGridSpacing();
    EXPECT_EQ(view->gridspace[0], 12);
    EXPECT_EQ(view->gridspace[1], 8);
    display.ScriptTexts({"20", nullptr});
    view->AskGridSpacing();
    EXPECT_EQ(view->gridspace[0], 20);
    EXPECT_EQ(view->gridspace[1], 8);
    display.ScriptTexts({nullptr});
    view->AskGridSpacing();
    EXPECT_NE(CallsOf(DisplayKind_fc::Text).back().text.find("Enter horizontal grid spacing"), std::string::npos);
    EXPECT_EQ(view->gridspace[0], 20);
}

struct AlignCase {
    const char* name;
    bool horizontal;
    int32_t alignkind, spacekind;
    int32_t selected;        // the first n of a, b, c
    Centres expected;        // centres after
};

TEST_F(VNodeMovesTest, AlignmentAndSpacingFollowTheirReferences) {
    // Left edges 0, 10 and 100, widths 20; tops 10, 30 and 50 with heights 20, 20 and 40.
    const AlignCase cases[] = {
        {"row by centres", true, 1, 0, 3, {{10, 20}, {20, 20}, {110, 20}}},
        {"row by bottom edges", true, 3, 0, 3, {{10, 80}, {20, 80}, {110, 70}}},
        {"column by left edges", false, 2, 0, 3, {{10, 20}, {10, 40}, {10, 70}}},
        {"spaced by left edges", true, 0, 2, 3, {{10, 20}, {60, 40}, {110, 70}}},
        {"spaced by gaps", true, 0, 4, 3, {{10, 20}, {60, 40}, {110, 70}}},
        {"spaced down by centres", false, 0, 1, 3, {{10, 20}, {20, 45}, {110, 70}}},
        {"two are not spaced", true, 0, 2, 2, {{10, 20}, {20, 40}, {110, 70}}},
        {"one is not aligned", true, 1, 0, 1, {{10, 20}, {20, 40}, {110, 70}}},
    };
    view->usegrid = false;
    for (const AlignCase& test : cases) {
        SCOPED_TRACE(test.name);
        Place(va, 10, 20, 20, 20);
        Place(vb, 20, 40, 20, 20);
        Place(vc, 110, 70, 20, 40);
        const Centres start = Where();
        view->ClearSelection();
        vnode* order[] = {va, vb, vc};
        for (int32_t i = 0; i < test.selected; ++i)
            order[i]->Select();
        const vnundorec* newest = view->undolist;
        view->AlignAndSpace(test.horizontal, test.alignkind, test.spacekind, false);
        EXPECT_EQ(Where(), test.expected);
        // One step of the history when nodes moved, none when none did.
        const bool moved = test.expected != start;
        EXPECT_EQ(view->undolist != newest, moved);
        if (!moved) continue;
        view->Undo();
        EXPECT_EQ(Where(), start) << "Undo did not put the nodes back";
        ASSERT_NE(view->redolist, nullptr);
        EXPECT_EQ(view->redolist->kind, test.alignkind ? (test.horizontal ? 420 : 422) : (test.horizontal ? 430 : 432));
        view->Redo();
        EXPECT_EQ(Where(), test.expected) << "Redo did not move them again";
    }
}

// A row aligned, or nodes snapped to the grid, right after a save: Undo gives back the
// places and the saved mark, Redo the new places and the changed mark.
TEST_F(VNodeMovesTest, AlignedOrSnappedNodesGoBackOnUndoWithTheSavedMark) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a row", [&] { Select({va, vb}); view->AlignAndSpace(true, 1, 0, false); }},
        {"snapped", [&] { view->ClearSelection(); view->SnapNodesToGrid(); }},
    };
    view->usegrid = false;
    view->gridspace[0] = view->gridspace[1] = 10;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Place(va, 13, 20, 20, 20);
        Place(vb, 303, 96, 20, 20);
        const Centres before = Where();
        view->savedstamp = view->curstamp;
        change();
        const Centres after = Where();
        ASSERT_NE(after, before) << "nothing moved";
        EXPECT_NE(view->curstamp, view->savedstamp);
        view->Undo();
        EXPECT_EQ(Where(), before);
        EXPECT_EQ(view->curstamp, view->savedstamp) << "the undone step left the view changed";
        view->Redo();
        EXPECT_EQ(Where(), after);
        EXPECT_NE(view->curstamp, view->savedstamp);
    }
}

// Laying out keeps no undo record, so undoing an earlier move after it must not bring back
// the stamp the view was saved with: the net stays changed.
TEST_F(VNodeMovesTest, MovesWithoutUndoKeepTheViewChangedWhateverIsUndoneAfterThem) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"laid out", [&] {
             display.ScriptAnswers({DisplayAnswer_fc::Yes, DisplayAnswer_fc::No});
             display.ScriptHalt(20);
             RelayoutCommand_vn(view);
         }},
    };
    ShowMessages(true);  // the layout's questions are asked
    view->usegrid = false;
    view->gridspace[0] = view->gridspace[1] = 10;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        view->ClearSelection();
        view->savedstamp = view->curstamp;
        view->rlnet->savedstamp = view->rlnet->curstamp;
        vnodelist moved;
        moved.add(vc);
        MoveVNodesUndoable_vn(&moved, 20, 0);
        moved.freearray();
        change();
        EXPECT_NE(view->curstamp, view->savedstamp);
        view->Undo();
        EXPECT_NE(view->curstamp, view->savedstamp) << "the undone move brought back the saved stamp";
        view->Redo();
        EXPECT_NE(view->curstamp, view->savedstamp);
    }
}

TEST_F(VNodeMovesTest, LayoutSettingsStartAtCentresGapsAndGridAndFollowTheirCommands) {
    EXPECT_TRUE(LayoutSettingChecked_vn(424));
    EXPECT_TRUE(LayoutSettingChecked_vn(434));
    EXPECT_TRUE(LayoutSettingChecked_vn(437));
    const std::pair<int32_t, int32_t> cases[] = {{425, 2}, {426, 3}, {424, 1}};
    for (auto [command, kind] : cases) {
        EXPECT_TRUE(LayoutSettingCommand_vn(command));
        EXPECT_EQ(AlignSettings_vn.alignkind, kind);
        EXPECT_TRUE(LayoutSettingChecked_vn(command));
    }
    EXPECT_TRUE(LayoutSettingCommand_vn(435));
    EXPECT_EQ(AlignSettings_vn.spacekind, 1);
    EXPECT_FALSE(LayoutSettingChecked_vn(434));
    EXPECT_TRUE(LayoutSettingCommand_vn(437));
    EXPECT_FALSE(AlignSettings_vn.spaceusinggrid);
    EXPECT_FALSE(LayoutSettingCommand_vn(430));
}

}  // namespace
