// The node properties dialog without a window: the store rule of each item over the
// private copy (item, field, text -> the copy's value, the message, the text put back),
// state editing whose composed map carries findings on Apply (the tables go), equation
// completion, and Apply's steps (a second Apply finds nothing; a refused step leaves the
// others applied; a real-value finding survives).

#include "ViewModel/NodeDialogEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "NetModel/NodeQueries.h"
#include "Basic/File.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/StateEdits.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/ViewDialogs.h"
#include "support/GraphNets.h"
#include "support/TempDir.h"
#include "support/StartedEnvFixture.h"
#include "support/StateSnapshot.h"

namespace {

// Lets a unique_ptr own a dialog record, so it is freed through FreeNodeDialogRecord_vn even when
// a failed ASSERT leaves the test early.
struct DialogDeleter {
    void operator()(bnddialog* dlg) const { FreeNodeDialogRecord_vn(dlg); }
};
using Dialog = std::unique_ptr<bnddialog, DialogDeleter>;

// Reads the state names by value. A missing name block or a null entry gives "", so the result has
// numstates entries whether or not the states are named.
std::vector<std::string> namesof(const bnode* node) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->var.numstates; ++i)
        names.push_back(realblock_ut(node->var.states) && node->var.states[i] ? node->var.states[i] : "");
    return names;
}

// Copies the levels, or gives an empty vector when the node has none that can be read. The count
// comes from NumLevels and not from numstates, as the two can differ: a continuous node of 3
// states has 4 levels.
std::vector<double> levelsof(const bnode* node) {
    if (!node->var.HasReadableLevels()) return {};
    return {node->var.levels, node->var.levels + node->var.NumLevels()};
}

// Gives each test a net in which A (2 states) is the parent of X (states lo, mid, hi), with a full
// probability table on X. The tests open dialogs on these nodes and compare the dialog's private
// copy with the real node.
class NodeDialogEditsTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        graph = std::make_unique<GraphNet>(env, "Home");
        a = NewNode_bn("A", 2, graph->net);
        x = NewNode_bn("X", 3, graph->net);
        AddLink_bn(a, x);
        ChangeStateNames_bn(x, statesnapshot::NamesOf({"lo", "mid", "hi"}));
        // One row for each state of A and one entry for each state of X. Both rows sum to 1.
        const float rows[2][3] = {{0.1f, 0.2f, 0.7f}, {0.5f, 0.3f, 0.2f}};
        // A is the only parent of X, so the address of s serves as the whole list of parent
        // states.
        for (intstate s = 0; s < 2; ++s)
            SetNodeProbs_bn(x, &s, rows[s]);
    }
    void TearDown() override {
        // The net goes before the base fixture is torn down, as it was built on the env of that
        // fixture.
        graph.reset();
        StartedEnvFixture::TearDown();
    }
    // The number of the last error on record, or 0 if there is none.
    int32_t lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }
    Dialog Open(bnode* node) { return Dialog(NewNodeDialogRecord_vn(node)); }
    // Types text into an item and stores it.
    bool Store(bnddialog* dlg, int32_t item, const std::string& text) {
        dlg->items[item] = text;
        return StoreNodeDialogItem_vn(dlg, item);
    }

    std::unique_ptr<GraphNet> graph;
    // Plain pointers to nodes made in graph's net. They are not freed by the tests.
    bnode* a = nullptr;
    bnode* x = nullptr;
};

// Each row opens a fresh dialog on X, stores one text and reads the result from the copy, so no
// row builds on the edits of another. That holds only while nothing here is applied, which the
// checks on x at the end of the loop confirm.
TEST_F(NodeDialogEditsTest, EveryItemStoresItsTextIntoTheCopyOnly) {
    using Getter = std::function<std::string(const bnode*)>;
    const Getter name = [](const bnode* n) { return std::string(n->var.name); };
    const Getter title = [](const bnode* n) { return std::string(n->title ? n->title : "<none>"); };
    const Getter comment = [](const bnode* n) { return std::string(n->comment ? n->comment : "<none>"); };
    const Getter states = [](const bnode* n) {
        std::string text;
        for (const std::string& s : namesof(n))
            text += s + ";";
        return text;
    };
    // An undefined level prints as "?". Others are cut to four characters, so 1 becomes "1.000000"
    // and then "1.00"; values of 10 or more would keep fewer decimals.
    const Getter levels = [](const bnode* n) {
        std::string text;
        for (double v : levelsof(n))
            text += (v == UNDEF_DBL ? std::string("?") : std::to_string(v).substr(0, 4)) + ";";
        return text;
    };
    const Getter input = [](const bnode* n) {
        return std::string(realblock_ut(n->rel.inputs) && n->rel.inputs[0] ? n->rel.inputs[0] : "<none>");
    };
    struct Case {
        int32_t item;
        // 0 means that no field is chosen before the text is stored.
        int32_t field;
        const char* text;
        Getter value;
        const char* expected;
        // 0 if the text is accepted, a number below -1 if exactly that error is expected, and -1
        // if some error is expected without fixing its number.
        int32_t error;
        const char* putback;  // the item's text after a refusal
    };
    // Some results are less obvious. An empty states text keeps three states and blanks their
    // names, while a text of separators alone is refused. "p, q" takes the copy from three states
    // to two. The level and state name items act on the selected state, which is the first one in
    // a newly opened dialog, so "2.5" leaves the other two levels undefined. A name that another
    // state already has is refused in the states field and in the state name item alike.
    const Case cases[] = {
        {NAME_ITEM_vn, 0, "Renamed", name, "Renamed", 0, nullptr},
        {NAME_ITEM_vn, 0, "bad name!", name, "X", -3063, "X"},
        {TITLE_ITEM_vn, 0, "A title", title, "A title", 0, nullptr},
        {FIELD_ITEM_vn, DESCRIPTION_FIELD_vn, "about X", comment, "about X", 0, nullptr},
        {FIELD_ITEM_vn, USER_FIELD_vn, "value", comment, "<none>", -2499, nullptr},
        {FIELD_ITEM_vn, INPUT_NAME_FIELD_vn, "cause", input, "cause", 0, nullptr},
        {FIELD_ITEM_vn, INPUT_NAME_FIELD_vn, "2bad", input, "<none>", -3070, ""},
        {FIELD_ITEM_vn, STATES_FIELD_vn, "low\nmiddle\nhigh", states, "low;middle;high;", 0, nullptr},
        {FIELD_ITEM_vn, STATES_FIELD_vn, "p, q", states, "p;q;", 0, nullptr},
        {FIELD_ITEM_vn, STATES_FIELD_vn, "", states, ";;;", 0, nullptr},
        {FIELD_ITEM_vn, STATES_FIELD_vn, ",\n", states, "lo;mid;hi;", -2184, nullptr},
        {FIELD_ITEM_vn, STATES_FIELD_vn, "a\na", states, "lo;mid;hi;", -2004, nullptr},
        {FIELD_ITEM_vn, RANGES_FIELD_vn, "1 2 4", levels, "1.00;2.00;4.00;", 0, nullptr},
        {FIELD_ITEM_vn, RANGES_FIELD_vn, "7", levels, "7.00;", 0, nullptr},
        {FIELD_ITEM_vn, RANGES_FIELD_vn, " , ", levels, "", -2005, nullptr},
        {FIELD_ITEM_vn, RANGES_FIELD_vn, "1 x2", levels, "", -4001, nullptr},
        {LEVEL_ITEM_vn, 0, "2.5", levels, "2.50;?;?;", 0, nullptr},
        {STATE_NAME_ITEM_vn, 0, "bottom", states, "bottom;mid;hi;", 0, nullptr},
        {STATE_NAME_ITEM_vn, 0, "mid", states, "lo;mid;hi;", -1, "lo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        Dialog dlg = Open(x);
        if (c.field) ChooseDialogField_vn(dlg.get(), c.field);
        const int32_t before = lasterror();
        const bool stored = Store(dlg.get(), c.item, c.text);
        EXPECT_EQ(stored, c.error == 0);
        EXPECT_EQ(c.value(dlg->privbnd), c.expected);
        if (c.error < -1) {
            EXPECT_EQ(lasterror(), c.error);
        } else if (c.error == -1) {
            // Only the numbers are compared, so a -1 row that raises the same number as the last
            // error before it would fail here.
            EXPECT_NE(lasterror(), before);
        }
        if (c.putback) {
            EXPECT_EQ(dlg->items[c.item], c.putback);
        }
        // The real node is untouched until Apply.
        EXPECT_STREQ(x->var.name, "X");
        EXPECT_EQ(namesof(x), (std::vector<std::string>{"lo", "mid", "hi"}));
        EXPECT_EQ(x->comment, nullptr);
    }
}

TEST_F(NodeDialogEditsTest, ItemsOfNodesWithoutParentsOrStates) {
    // A has no parents, so there is no input to name: blank text is accepted as no change, while a
    // real name is refused and the item is emptied again. A delay is refused too.
    Dialog dlg = Open(a);
    ChooseDialogField_vn(dlg.get(), INPUT_NAME_FIELD_vn);
    EXPECT_TRUE(Store(dlg.get(), FIELD_ITEM_vn, "  "));
    EXPECT_FALSE(Store(dlg.get(), FIELD_ITEM_vn, "in"));
    EXPECT_EQ(lasterror(), -2151);
    EXPECT_EQ(dlg->items[FIELD_ITEM_vn], "");
    ChooseDialogField_vn(dlg.get(), DELAY_FIELD_vn);
    EXPECT_FALSE(Store(dlg.get(), FIELD_ITEM_vn, "1"));
    EXPECT_EQ(lasterror(), -2564);

    // Continuous without states: "1 2" makes one state; one number is too few.
    bnode* c = NewNode_bn("C", 0, graph->net);
    Dialog cont = Open(c);
    // With no states there is nothing to select, and -1 stands for that.
    EXPECT_EQ(cont->selstate, -1);
    ChooseDialogField_vn(cont.get(), RANGES_FIELD_vn);
    EXPECT_FALSE(Store(cont.get(), FIELD_ITEM_vn, "5"));
    EXPECT_EQ(lasterror(), -2006);
    // Two entries get past the check for too few numbers, so this refusal is a different one,
    // recognised by part of its message.
    EXPECT_FALSE(Store(cont.get(), FIELD_ITEM_vn, "1 ?"));
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("these are not legal ranges, because they"), std::string::npos);
    EXPECT_FALSE(DeleteDialogState_vn(cont.get()));
    EXPECT_EQ(lasterror(), -2233);
}

TEST_F(NodeDialogEditsTest, ViewOnlyFieldsRefuseKeys) {
    Dialog dlg = Open(x);
    ChooseDialogField_vn(dlg.get(), WHEN_CHANGED_FIELD_vn);
    EXPECT_EQ(NodeDialogItemClass_vn(dlg.get(), FIELD_ITEM_vn), VIEW_ONLY_CLASS_vn);
    const std::string shown = dlg->items[FIELD_ITEM_vn];
    // Stands for a key that has already altered the item. The refusal must put the earlier text
    // back as well as report the error.
    dlg->items[FIELD_ITEM_vn] = "typed";
    EXPECT_FALSE(RefuseViewOnlyKey_vn(dlg.get(), FIELD_ITEM_vn));
    EXPECT_EQ(lasterror(), -2208);
    EXPECT_EQ(dlg->items[FIELD_ITEM_vn], shown);
    ChooseDialogField_vn(dlg.get(), AUTHOR_FIELD_vn);
    EXPECT_EQ(NodeDialogItemClass_vn(dlg.get(), FIELD_ITEM_vn), TEXT_CLASS_vn);
    // The item's class is worked out from the private copy at each call, so locking the copy turns
    // the same author field from text to view-only.
    dlg->privbnd->locked = 1;
    EXPECT_EQ(NodeDialogItemClass_vn(dlg.get(), FIELD_ITEM_vn), VIEW_ONLY_CLASS_vn);
    // Even on the locked copy this item is classed as no input at all and not as view-only.
    EXPECT_EQ(NodeDialogItemClass_vn(dlg.get(), UPPER_LEVEL_ITEM_vn), NOT_INPUT_CLASS_vn);
}

TEST_F(NodeDialogEditsTest, NewAndDeleteDropTheTablesAndCarryFindingsThroughApply) {
    // A child with a table of its own, since a change to X's states also alters the rows that Y's
    // table needs.
    bnode* y = NewNode_bn("Y", 2, graph->net);
    AddLink_bn(x, y);
    const float rows[3][2] = {{0.9f, 0.1f}, {0.5f, 0.5f}, {0.2f, 0.8f}};
    for (intstate s = 0; s < 3; ++s)
        SetNodeProbs_bn(y, &s, rows[s]);
    EnterFinding_bn(x, 2);  // "hi"
    Dialog dlg = Open(x);
    // New after "lo", named "new"; then "mid" deleted: lo, new, hi.
    EXPECT_TRUE(InsertDialogState_vn(dlg.get(), true));
    EXPECT_EQ(dlg->privbnd->rel.probs.table, nullptr) << "the copy's table goes with its old states";
    EXPECT_NE(x->rel.probs.table, nullptr) << "the node's stays until Apply";
    EXPECT_EQ(dlg->selstate, 1);
    // Focus goes to the name item, ready for the new state to be named.
    EXPECT_EQ(dlg->focusitem, STATE_NAME_ITEM_vn);
    EXPECT_TRUE(Store(dlg.get(), STATE_NAME_ITEM_vn, "new"));
    // The 1 is a step and not an index: the selection moves from state 1, "new", to state 2,
    // "mid".
    MoveDialogState_vn(dlg.get(), 1);
    EXPECT_EQ(dlg->items[STATE_NAME_ITEM_vn], "mid");
    EXPECT_TRUE(DeleteDialogState_vn(dlg.get()));
    EXPECT_EQ(namesof(dlg->privbnd), (std::vector<std::string>{"lo", "new", "hi"}));
    ASSERT_NE(dlg->statemap, nullptr);
    // Each entry gives the old index of the state now in that place, or -1 for a new one. The
    // insertion makes {0, -1, 1, 2}, and deleting "mid" takes out the 1, leaving {0, -1, 2}.
    EXPECT_EQ(std::vector<int32_t>(dlg->statemap, dlg->statemap + 3), (std::vector<int32_t>{0, -1, 2}));
    EXPECT_TRUE(NodeDialogChanged_vn(dlg.get()));

    // The message after << is evaluated only if the check fails, so the last error is not touched
    // when Apply succeeds.
    EXPECT_TRUE(ApplyNodeDialog_vn(dlg.get(), x)) << lasterror_sy(env)->text;
    EXPECT_EQ(namesof(x), (std::vector<std::string>{"lo", "new", "hi"}));
    // The finding was on old state 2, "hi". The map has that 2 in place 2, so the finding is still
    // on "hi" and its number happens to be unchanged.
    EXPECT_EQ(GetNodeFinding_bn(x), 2);
    // Tables written for the old states go, X's and its child's: none is made up for "new".
    EXPECT_EQ(x->rel.probs.table, nullptr);
    EXPECT_EQ(y->rel.probs.table, nullptr);
    // The map is used up by Apply: the copy and the node have the same states again, and later
    // edits start from there.
    EXPECT_EQ(dlg->statemap, nullptr);
    EXPECT_FALSE(NodeDialogChanged_vn(dlg.get()));
}

TEST_F(NodeDialogEditsTest, TheLastDiscreteStateCannotBeDeleted) {
    bnode* one = NewNode_bn("One", 1, graph->net);
    Dialog dlg = Open(one);
    // A discrete node must keep one state, so the deletion is refused and the copy still has its
    // state. The error differs from the one for a continuous node with no states to delete.
    EXPECT_FALSE(DeleteDialogState_vn(dlg.get()));
    EXPECT_EQ(lasterror(), -2234);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("'DISCRETE'"), std::string::npos);
    EXPECT_EQ(dlg->privbnd->var.numstates, 1);
}

TEST_F(NodeDialogEditsTest, EquationTextCompletesHeadsAndNoisyMax) {
    bnode* b = NewNode_bn("B", 2, graph->net);
    AddLink_bn(b, x);
    Dialog dlg = Open(x);
    struct Case {
        const char* typed;
        const char* completed;  // NULL: left as typed
    };
    // The head is built from the node and its parents in link order. A typed p or P keeps its case
    // and gives the probability form, while the node's name in either case gives the form without
    // P, spelt as the node spells it. Two words, or a right-hand side that is only partly typed,
    // are left alone.
    const Case cases[] = {
        {" p ", "p (X | A, B) = "},
        {"P", "P (X | A, B) = "},
        {"x", "X (A, B) = "},
        {"x y", nullptr},
        {"NoisyMax", "X (A, B) = "},  // a lone word is a head, never the template
        {"P (X | A) = Noisy", nullptr},
    };
    for (const Case& c : cases) {
        std::string text = c.typed;
        int32_t caret = -1;
        EXPECT_EQ(CompleteEquationText_vn(dlg.get(), &text, &caret), c.completed != nullptr) << c.typed;
        if (c.completed) {
            EXPECT_EQ(text, c.completed);
            // The caret ends up after the completed head, where the right-hand side is to be
            // typed.
            EXPECT_EQ(caret, static_cast<int32_t>(text.size()));
        }
    }
    std::string noisy = "P (X | A, B) =  NoisyMax";
    int32_t caret = -1;
    ASSERT_TRUE(CompleteEquationText_vn(dlg.get(), &noisy, &caret));
    // A starts-with check: the typed text, double space included, must stay as it was, with the
    // template added after it. The template's own wording is left open.
    EXPECT_EQ(noisy.rfind("P (X | A, B) =  NoisyMax", 0), 0u);
    EXPECT_GT(noisy.size(), std::string("P (X | A, B) =  NoisyMax").size());

    // A long head breaks the line after " = ".
    bnode* longer = NewNode_bn("SomewhatLongParent", 2, graph->net);
    AddLink_bn(longer, x);
    // Opened after the third link is added, so that its copy is taken with all three parents. The
    // head then has 35 characters, against 15 for the two-parent head above that stays on one
    // line.
    Dialog again = Open(x);
    std::string text = "p";
    ASSERT_TRUE(CompleteEquationText_vn(again.get(), &text, &caret));
    EXPECT_EQ(text, "p (X | A, B, SomewhatLongParent) = \n");
}

TEST_F(NodeDialogEditsTest, ApplyTwiceChangesNothingTheSecondTime) {
    Dialog dlg = Open(x);
    ASSERT_TRUE(Store(dlg.get(), TITLE_ITEM_vn, "Exposure"));
    ChooseDialogField_vn(dlg.get(), DESCRIPTION_FIELD_vn);
    ASSERT_TRUE(Store(dlg.get(), FIELD_ITEM_vn, "what X is"));
    ChooseDialogField_vn(dlg.get(), RANGES_FIELD_vn);
    ASSERT_TRUE(Store(dlg.get(), FIELD_ITEM_vn, "1\n2\n3"));
    EXPECT_TRUE(NodeDialogChanged_vn(dlg.get()));
    EXPECT_TRUE(ApplyNodeDialog_vn(dlg.get(), x));
    EXPECT_STREQ(x->title, "Exposure");
    EXPECT_STREQ(x->comment, "what X is");
    EXPECT_EQ(levelsof(x), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(NodeDialogChanged_vn(dlg.get()));
    // The addresses are kept, not the texts. The comparisons after the second Apply therefore show
    // that the strings and the table were not replaced, even by equal ones.
    const char* title = x->title;
    const char* comment = x->comment;
    const float* cpt = x->rel.probs.table;
    EXPECT_TRUE(ApplyNodeDialog_vn(dlg.get(), x));
    EXPECT_EQ(x->title, title);
    EXPECT_EQ(x->comment, comment);
    EXPECT_EQ(x->rel.probs.table, cpt);
}

// A name given in the dialog follows into the equations that name the node, its own and
// its children's, and the net then saves: the save reads its file back.
TEST_F(NodeDialogEditsTest, ARenameReachesTheOwnAndTheChildsEquations) {
    // The rows sum to 1 for both states of A: 0.2 + 0.4 + 0.4 for A = 0, and 0.3 + 0.35 + 0.35 for
    // A = 1. Both names appear in the head and in the body, so a rename that reached only the head
    // would show.
    SetNodeEquation_bn(x, "P (X | A) = X == 0 ? 0.2 + 0.1 * A : 0.4 - 0.05 * A");
    Dialog own = Open(x);
    ASSERT_TRUE(Store(own.get(), NAME_ITEM_vn, "Ex"));
    EXPECT_TRUE(ApplyNodeDialog_vn(own.get(), x)) << lasterror_sy(env)->text;
    EXPECT_STREQ(x->rel.equation, "P (Ex | A) = Ex == 0 ? 0.2 + 0.1 * A : 0.4 - 0.05 * A");
    EXPECT_FALSE(NodeDialogChanged_vn(own.get()));

    // This dialog is on A, yet its Apply must rewrite the equation held by the child X, which has
    // no part in the dialog.
    Dialog parent = Open(a);
    ASSERT_TRUE(Store(parent.get(), NAME_ITEM_vn, "Ay"));
    EXPECT_TRUE(ApplyNodeDialog_vn(parent.get(), a)) << lasterror_sy(env)->text;
    EXPECT_STREQ(x->rel.equation, "P (Ex | Ay) = Ex == 0 ? 0.2 + 0.1 * Ay : 0.4 - 0.05 * Ay");

    TempDir dir;
    const std::string path = dir.file("home.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    // The count of errors raised is compared before and after the save, so an older error still on
    // record does not matter.
    const int64_t errors = errorsraised_sy();
    WriteNetFile_bn(graph->net, file);
    freefilespec_ut(file);
    EXPECT_EQ(errorsraised_sy(), errors) << lasterror_sy(env)->text;
    bnet* back = ReadNetFileAt_bn(path.c_str(), READ_MODEL_ONLY);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(FindNodeNamed_bn("Ex", back)->rel.equation, x->rel.equation);
    // The net read back is separate from the fixture's graph, so the test frees it itself.
    FreeNetWithViews_bn(back);
}

TEST_F(NodeDialogEditsTest, ARefusedNameLeavesTheOtherEditsApplied) {
    Dialog dlg = Open(x);
    ASSERT_TRUE(Store(dlg.get(), NAME_ITEM_vn, "A"));  // the copy is in no net: only Apply sees the clash
    ASSERT_TRUE(Store(dlg.get(), TITLE_ITEM_vn, "Titled"));
    // False means that some step was refused, not that nothing was applied: the title is on the
    // node although the name is not.
    EXPECT_FALSE(ApplyNodeDialog_vn(dlg.get(), x));
    EXPECT_STREQ(x->var.name, "X");
    EXPECT_STREQ(x->title, "Titled");
    // The copy and the name item take the node's own name back: the refused one is gone.
    EXPECT_STREQ(dlg->privbnd->var.name, "X");
    EXPECT_EQ(dlg->items[NAME_ITEM_vn], "X");
    // With the refused name gone from the copy and the title already on the node, no difference is
    // left.
    EXPECT_FALSE(NodeDialogChanged_vn(dlg.get()));
}

TEST_F(NodeDialogEditsTest, ARealValueFindingSurvivesAnApply) {
    // With no states, the finding is a number kept in finding.value and not a state index, so
    // Apply has to preserve it apart from any state map.
    bnode* c = NewNode_bn("C", 0, graph->net);
    EnterNodeValue_bn(c, 4.5);
    Dialog dlg = Open(c);
    ASSERT_TRUE(Store(dlg.get(), TITLE_ITEM_vn, "Level"));
    EXPECT_TRUE(ApplyNodeDialog_vn(dlg.get(), c));
    EXPECT_EQ(c->finding.value, 4.5);
}

TEST_F(NodeDialogEditsTest, SwitchingToContinuousAddsAThresholdOrWarns) {
    // The levels go in as a block made by dupblock_ut, which the test does not free. The temporary
    // vector lives until the end of the whole statement, so its data is still valid while it is
    // copied.
    ChangeNodeLevels_bn(x, static_cast<double*>(dupblock_ut(std::vector<double>{1, 2, 3}.data(), 3 * sizeof(double))));
    Dialog dlg = Open(x);
    SetDialogDiscrete_vn(dlg.get(), 2);
    EXPECT_EQ(dlg->privbnd->var.discrete, CONTINUOUS);
    // Three discrete states have one level each, but three continuous intervals need four
    // thresholds. The missing one is added at the end as undefined, for the user to fill in.
    ASSERT_EQ(levelsof(dlg->privbnd).size(), 4u);
    EXPECT_EQ(levelsof(dlg->privbnd)[3], UNDEF_DBL);

    bnode* plain = NewNode_bn("Plain", 2, graph->net);
    Dialog other = Open(plain);
    SetDialogDiscrete_vn(other.get(), 2);
    // Makes sure that the index below is not -1. The warning is looked up as the newest member of
    // the root group and not through lasterror.
    ASSERT_GT(env->rootgroup->nummembers, 0);
    EXPECT_EQ(env->rootgroup->members[env->rootgroup->nummembers - 1]->number, -2019);
}

TEST_F(NodeDialogEditsTest, LoadThrowsTheEditsAway) {
    Dialog dlg = Open(x);
    ASSERT_TRUE(Store(dlg.get(), TITLE_ITEM_vn, "Changed"));
    ASSERT_TRUE(InsertDialogState_vn(dlg.get(), false));
    EXPECT_TRUE(NodeDialogChanged_vn(dlg.get()));
    // The copy is filled from the node again: the title is empty because X has none, and the map
    // of the inserted state is dropped with the insertion.
    FillNodeDialog_vn(dlg.get(), true);
    EXPECT_FALSE(NodeDialogChanged_vn(dlg.get()));
    EXPECT_EQ(dlg->items[TITLE_ITEM_vn], "");
    EXPECT_EQ(dlg->statemap, nullptr);
    EXPECT_EQ(NodeDialogNode_vn(dlg.get()), x);
}

TEST_F(NodeDialogEditsTest, SecondPopupListsParentsAndUserFields) {
    SetNodeInputName_bn(x, 0, "cause");
    Dialog dlg = Open(x);
    ChooseDialogField_vn(dlg.get(), INPUT_NAME_FIELD_vn);
    // A parent's line shows the input name in brackets, then the name of the parent node.
    EXPECT_EQ(SecondPopupLines_vn(dlg.get()), std::vector<std::string>{"(cause)  A"});
    ChooseDialogField_vn(dlg.get(), USER_FIELD_vn);
    // These two lines are there before any user field exists; the field names follow them.
    EXPECT_EQ(SecondPopupLines_vn(dlg.get()), (std::vector<std::string>{"New Field ...", "-"}));
    EXPECT_FALSE(ChooseUserField_vn(dlg.get(), "two words"));
    EXPECT_EQ(lasterror(), -2498);
    ASSERT_TRUE(ChooseUserField_vn(dlg.get(), "source"));
    // The chosen name is listed at once, before it has a value. The node itself gets the field
    // with its text through Apply.
    EXPECT_EQ(SecondPopupLines_vn(dlg.get()), (std::vector<std::string>{"New Field ...", "-", "source"}));
    ASSERT_TRUE(Store(dlg.get(), FIELD_ITEM_vn, "a survey"));
    EXPECT_TRUE(ApplyNodeDialog_vn(dlg.get(), x));
    ASSERT_NE(x->fields.UserFieldNamed_bn("source"), nullptr);
    EXPECT_STREQ(x->fields.UserFieldNamed_bn("source")->data, "a survey");
}

}  // namespace
