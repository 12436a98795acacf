// Tables of deterministic nodes: a CPT made from a state or real function table, reals
// placed into states and back, completeness of a real table, and the documentation
// fields copied with and without their comment.
#include "Bn/equations/DetermNode.h"
#include "NetModel/DocInfo.h"
#include "NetModel/NodeQueries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Node.h"
#include "NetModel/Relation.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "support/ApiFixture.h"
#include "support/EnvFixture.h"
#include "support/JuncTreeNets.h"
#include "support/TableNodes.h"

namespace {

// Builds nodes by hand, outside any net, so the fixture must free what it hung on them. Each node
// that goes through Child is remembered for that purpose.
class DetermNodeTest : public EnvFixture {
  protected:
    void TearDown() override {
        for (bnode* child : children_) {
            child->rel.FreeRelation();
            // Only preds_self is freed, because preds points into the same array.
            child->preds_self.freearray();
        }
        EnvFixture::TearDown();
    }
    // A node over thresholds 0, 10, 20 (continuous) with one parent of `parentstates`.
    bnode* Child(bnode* node, int parentstates) {
        node->var.name = const_cast<char*>("X");
        // The parent goes in first and the node itself last. preds then borrows the same array
        // with a count of 1 and so sees the parent alone. It is set only after both adds, since an
        // add may move the array.
        node->preds_self.add(nodes.Discrete(parentstates));
        node->preds_self.add(node);
        node->preds.items = node->preds_self.items;
        node->preds.count = node->preds.capacity = 1;
        node->rel.InitRelation(&node->preds, &node->preds_self);
        children_.push_back(node);
        return node;
    }
    // Allocates with newarray_ut because the table is handed to a relation, which frees it in
    // FreeRelation.
    template <typename T> static T* Table(std::vector<T> values) {
        T* table = newarray_ut<T>(values.size());
        for (size_t i = 0; i < values.size(); ++i) table[i] = values[i];
        return table;
    }
    TableNodes nodes;

  private:
    std::vector<bnode*> children_;
};

TEST_F(DetermNodeTest, DiscretizeFuncRealsPlacesEachCell) {
    bnode* x = Child(nodes.Continuous({0, 10, 20}), 6);
    intstate states[6];
    const float reals[6] = {5, 10, -1, IMPOSS_FLT, UNDEF_FLT, 20};
    // A threshold belongs to the state above it, so 10 goes to state 1, but the top end 20 still
    // counts as state 1. The value -1 fits no state: its cell becomes -3, undefined, and the
    // result is -1. An undefined or impossible real is carried over as -3 or -4 and is no failure,
    // as the second table shows with its result of 0.
    EXPECT_EQ(x->rel.DiscretizeFuncReals(reals, states), -1);  // -1 is below the range
    EXPECT_EQ(std::vector<intstate>(states, states + 6), (std::vector<intstate>{0, 1, -3, -4, -3, 1}));
    const float inside[6] = {1, 2, 3, IMPOSS_FLT, 15, UNDEF_FLT};
    EXPECT_EQ(x->rel.DiscretizeFuncReals(inside, states), 0);
}

TEST_F(DetermNodeTest, MakeProbsFromFunction) {
    bnode* x = Child(nodes.Continuous({0, 10, 20}), 3);
    rel& r = x->rel;
    // There is no function table yet, so a report comes back to the caller and is not shown.
    rept* report = r.MakeProbsFromFunction();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2281);
    EXPECT_EQ(report->displayed, NOT_SHOWN);

    r.realfunctable = Table<float>({15, 5, IMPOSS_FLT});
    // 15 falls in state 1 and 5 in state 0, which gives the rows (0, 1) and (1, 0). The impossible
    // cell becomes state -4 and a row of zeros. The state table is made on the way and kept beside
    // the CPT.
    EXPECT_EQ(r.MakeProbsFromFunction(), nullptr);
    EXPECT_EQ(std::vector<intstate>(r.functable, r.functable + 3), (std::vector<intstate>{1, 0, -4}));
    EXPECT_EQ(std::vector<float>(r.probs.table, r.probs.table + 6), (std::vector<float>{0, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(r.probscurrent);
    EXPECT_EQ(r.probsokay, -1);
    // The CPT is now current, so a second call has nothing to do and says so with noaction_sy,
    // which is not an error report.
    EXPECT_EQ(r.MakeProbsFromFunction(), noaction_sy);

    // A discrete node without thresholds gives no way to place a real in a state, hence the
    // different number.
    bnode* bare = Child(nodes.Discrete(2), 2);
    bare->rel.realfunctable = Table<float>({1, 0});
    report = bare->rel.MakeProbsFromFunction();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2282);
}

TEST_F(DetermNodeTest, RealsFromStatesAndCompleteness) {
    bnode* x = Child(nodes.Continuous({0, 10, 20}), 4);
    EXPECT_FALSE(IsFuncRealsComplete_bn(x));
    const intstate states[4] = {1, -4, -3, 0};
    float reals[4];
    // Each state turns into its lower threshold: state 1 gives 10 and state 0 gives 0. The codes
    // -4 and -3 become the impossible and undefined reals.
    EXPECT_EQ(RealsFromFuncStates_bn(states, x, reals), 0);
    EXPECT_EQ(std::vector<float>(reals, reals + 4), (std::vector<float>{10, IMPOSS_FLT, UNDEF_FLT, 0}));

    x->rel.realfunctable = Table<float>({1, 2, UNDEF_FLT, 4});
    // An undefined cell leaves the table incomplete. An impossible one counts as filled in, so
    // replacing the third cell is enough. No table, or no node, is not complete either.
    EXPECT_FALSE(IsFuncRealsComplete_bn(x));
    x->rel.realfunctable[2] = IMPOSS_FLT;
    EXPECT_TRUE(IsFuncRealsComplete_bn(x));
    EXPECT_FALSE(IsFuncRealsComplete_bn(nullptr));

    bnode* bare = Child(nodes.Discrete(2), 4);
    // The node has no thresholds to read reals from, which raises an internal error. It must be
    // announced before the call.
    ExpectInternalErrors(1);
    EXPECT_EQ(RealsFromFuncStates_bn(states, bare, reals), -1);
}

TEST_F(DetermNodeTest, FuncTableFromCPT) {
    struct Case {
        std::vector<float> cpt;  // parent of 3 states, child of 2
        bool force;
        int result;
        std::vector<intstate> states;  // empty: no table made
    };
    // A row with a single 1 gives that state, and a row of zeros gives IMPOSS_STATE. The row (0.5,
    // 0.5) is not deterministic: without force the result is -1 and no table is made. With force
    // the largest entry is taken, so (0.3, 0.7) gives 1, and the tie gives the lower state, 0.
    const Case cases[] = {
        {{0, 1, 1, 0, 0, 0}, false, 0, {1, 0, IMPOSS_STATE}},
        {{1, 0, 0.5f, 0.5f, 0, 0}, false, -1, {}},
        {{1, 0, 0.5f, 0.5f, 0, 0}, true, 0, {0, 0, IMPOSS_STATE}},
        {{0, 1, 0.3f, 0.7f, 1, 0}, true, 0, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        bnode* x = Child(nodes.Discrete(2), 3);
        GiveCPT(x, c.cpt);
        EXPECT_EQ(FuncTableFromCPT_bn(x, c.force), c.result);
        if (c.states.empty()) {
            EXPECT_EQ(x->rel.functable, nullptr);
        } else {
            ASSERT_NE(x->rel.functable, nullptr);
            EXPECT_EQ(std::vector<intstate>(x->rel.functable, x->rel.functable + 3), c.states);
            EXPECT_TRUE(x->rel.probs.IsAllocated());  // the CPT stays
            // This holds for the forced cases too: the same CPT that fails without force in the
            // second case gives 0 here, because the table already exists.
            EXPECT_EQ(FuncTableFromCPT_bn(x, false), 0);  // it has one now
        }
    }
    EXPECT_EQ(FuncTableFromCPT_bn(Child(nodes.Discrete(2), 3), true), -1);  // no CPT
}

class DeterministicRelationTest : public ApiFixture {};

TEST_F(DeterministicRelationTest, ByKindOfRelation) {
    bnet* net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    bnode* a = NewNodeInNet_bn("a", 2, net);
    bnode* x = NewNodeInNet_bn("x", 2, net);
    AddParent_bn(a, x);
    EXPECT_FALSE(HasDeterministicRelation_bn(x));  // nothing at all
    // An equation for a probability does not fix the state of x, whereas the one for x itself
    // below does. Having an equation is therefore not enough.
    SetNodeEquation_bn(x, "P (x | a) = 0.5");
    EXPECT_FALSE(HasDeterministicRelation_bn(x));
    SetNodeEquation_bn(x, "x (a) = a");
    EXPECT_TRUE(HasDeterministicRelation_bn(x));
    // The equation is removed so that the tables are judged on their own. No cell of either table
    // is filled in by the test, so it is their presence that counts.
    SetNodeEquation_bn(x, nullptr);
    x->rel.realfunctable = newarray_ut<float>(2);
    EXPECT_TRUE(HasDeterministicRelation_bn(x));
    freemem_ut(x->rel.realfunctable);
    // Cleared so that the next check rests on functable alone and freeing the net does not free
    // this table a second time.
    x->rel.realfunctable = nullptr;
    x->rel.functable = newarray_ut<intstate>(2);
    EXPECT_TRUE(HasDeterministicRelation_bn(x));
    FreeNetWithViews_bn(net);
}

// A local record with just the fields that the two functions touch, which they accept in place of
// a net or node. Title and comment are owned strings; author and whochanged are only pointed to.
struct DocRecord {
    char* title = nullptr;
    char* comment = nullptr;
    const char* author = nullptr;
    const char* whochanged = nullptr;
    int64_t whenchanged = 0;
    int32_t locked = 0;
};

TEST_F(DetermNodeTest, DocumentationFieldsAreCopiedAndCleared) {
    DocRecord from{newstr_ut("Title"), newstr_ut("Comment"), "Ann", "Bob", 1700000000, 1};
    for (bool withcomment : {false, true}) {
        DocRecord to;
        CopyDocInfo(to, from, withcomment);
        EXPECT_STREQ(to.title, "Title");
        // The title must be a new string, since source and copy are freed separately below. Author
        // and whochanged are compared as pointers further down, so those two are shared and must
        // not be freed through the copy.
        EXPECT_NE(to.title, from.title);
        if (withcomment) {
            EXPECT_STREQ(to.comment, "Comment");
            EXPECT_NE(to.comment, from.comment);
        } else {
            EXPECT_EQ(to.comment, nullptr);
        }
        EXPECT_EQ(to.author, from.author);
        EXPECT_EQ(to.whochanged, from.whochanged);
        EXPECT_EQ(to.whenchanged, 1700000000);
        EXPECT_EQ(to.locked, 1);
        freemem_ut(to.title);
        freemem_ut(to.comment);
    }
    // The strings are freed while their pointers are still known, because ClearDocInfo sets them
    // to null.
    freemem_ut(from.title);
    freemem_ut(from.comment);
    ClearDocInfo(from);
    EXPECT_EQ(from.title, nullptr);
    EXPECT_EQ(from.author, nullptr);
    EXPECT_EQ(from.whenchanged, 0);
    EXPECT_EQ(from.locked, 0);
}

}  // namespace
