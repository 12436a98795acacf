/*
 * Each test damages one node in a known way, runs the node checks on it and compares the numbers,
 * texts and repair states of the reports with the expected ones. The main test walks a table of
 * damages: a check without repair must report the fault and leave the record alone, a repairing
 * check must mend it, and a last check must find nothing more. Reading the reports also empties
 * them, so each read covers just the calls since the previous one. The other tests cover
 * placeholders, null and wrongly typed nodes, definitions, nested check contexts, the message cap
 * and user abort.
 */
#include "NetModel/NodeCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/CheckFixture.h"
#include "support/EnvFixture.h"
#include "support/TestNets.h"

namespace {

class NodeCheckTest : public CheckFixture {};

// A copy of every field the tables can copy, to compare with after a check.
bnode* Snapshot(const bnode* node) {
    // The copy starts without a net or a name, so what it holds comes from the assignments below.
    // The caller owns it and must delete it.
    bnode* copy = NewBNode_bn(nullptr, nullptr);
    copy->innet = node->innet;
    // Field 31 goes first, and 16, 17 and 30 are left out. SameFields walks the same set of
    // numbers, so a field added here must be added there too, or it is copied but never compared.
    for (int field : {31, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22,
                      23, 24, 25, 26, 27, 28, 29, 32})
        dupbnode[field](node, copy);
    return copy;
}

// Stops at the first field that differs, so a failure tells that something changed but not which
// field.
bool SameFields(const bnode* node, const bnode* copy) {
    for (int field : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23,
                      24, 25, 26, 27, 28, 29, 31, 32})
        if (!equalbnode[field](node, copy)) return false;
    return true;
}

// One row of the damage table: how to spoil a node, what the checks must say about it, and how to
// tell that it was mended.
struct Damage {
    const char* what;
    // Gets a fresh net, may add helper nodes to it, and returns the node to check.
    std::function<bnode*(TestNet&)> make;
    std::vector<int32_t> numbers;  // reports without repair, in order
    int32_t fixstate;              // of the first report with repair
    // Asked once the repairing check has run. It looks at the mended field itself, while the clean
    // check that follows covers the rest of the record.
    std::function<bool(bnode*)> repaired;
};

// The array has exactly as much room as there are values. The row with short levels depends on
// that, since two values must not leave room for the four that are needed.
double* Levels(std::initializer_list<double> values) {
    double* levels = newarray_ut<double>(values.size());
    std::copy(values.begin(), values.end(), levels);
    return levels;
}

// The table is built once, but the nodes are not: a row's make runs only when the test reaches
// that row.
const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"continuous with a nominal measure",
         [](TestNet& n) {
             bnode* x = n.Node("X", 0);
             x->var.measure = NOMINAL;
             return x;
         },
         {-1447}, WAS_FIXED, [](bnode* x) { return x->var.measure == ORDINAL; }},
        {"discrete without states",
         [](TestNet& n) { return n.Node("X", 0, NATURE_NODE)->var.discrete = DISCRETE, n.net->nodes.last(); },
         {-1421}, WAS_COVERED_UP, [](bnode* x) { return x->var.numstates == 1; }},
        {"family without the node at its end",
         [](TestNet& n) {
             bnode* a = n.Node("A");
             bnode* x = n.Node("X");
             TestNet::Link(a, x);
             // Both counts drop by one, so preds stays one shorter than preds_self (0 against 1).
             // What is wrong is the last entry, which is now A instead of X.
             x->preds_self.count = 1;  // [A], the node itself lost
             x->preds.count = 0;
             return x;
         },
         {-1443}, WAS_FIXED,
         [](bnode* x) { return x->preds_self.count == 2 && x->preds_self.last() == x && x->preds.count == 1; }},
        {"a child listed twice",
         [](TestNet& n) {
             bnode* x = n.Node("X");
             bnode* c = n.Node("C");
             TestNet::Link(x, c);
             // Link has already listed c, so succs becomes [C, C] while c has a single link from
             // x. The repair must bring the count back to 1.
             x->succs.add(c);
             return x;
         },
         {-1430}, WAS_PATCHED, [](bnode* x) { return x->succs.count == 1; }},
        {"a definition cycle",
         [](TestNet& n) {
             bnode* x = n.Node("X");
             bnode* d = n.Node("D");
             // X defines D and D defines X. Emptying the list of X is enough to break the loop, so
             // the entry in D may stay.
             x->definenodes.add(d);
             d->definenodes.add(x);
             return x;
         },
         {-1436}, WAS_PATCHED, [](bnode* x) { return x->definenodes.count == 0; }},
        {"a state finding past the states",
         [](TestNet& n) {
             bnode* x = n.Node("X", 2);
             // With two states the valid findings are 0 and 1, so 2 is the first value past the
             // end.
             x->finding.state = 2;
             return x;
         },
         {-1439}, WAS_PATCHED, [](bnode* x) { return x->finding.state == UNDEF_STATE; }},
        {"a real finding outside the levels",
         [](TestNet& n) {
             bnode* x = n.Node("X", 2);
             x->var.discrete = CONTINUOUS;
             x->var.measure = INTERVAL;
             // Two states have three levels, the bounds of two intervals. They span 0 to 2, so the
             // finding of 5 falls outside.
             x->var.levels = Levels({0, 1, 2});
             x->finding.value = 5;
             return x;
         },
         {-1449}, WAS_PATCHED, [](bnode* x) { return x->finding.value == UNDEF_DBL; }},
        {"levels shorter than the states",
         [](TestNet& n) {
             bnode* x = n.Node("X", 3);
             x->var.discrete = CONTINUOUS;
             x->var.measure = INTERVAL;
             // Three states need four levels, at indexes 0 to 3, and only two are given. After the
             // repair index 3 must be readable and hold 0.0.
             x->var.levels = Levels({0, 1});
             return x;
         },
         {-1468}, WAS_COVERED_UP,
         [](bnode* x) { return x->var.levels && x->var.levels[3] == 0.0; }},
        {"a wrong kind",
         [](TestNet& n) {
             bnode* x = n.Node("X");
             x->kind = 9;
             return x;
         },
         {-1419}, WAS_PATCHED, [](bnode* x) { return x->kind == NATURE_NODE; }},
        {"a belief vector not summing to 1",
         [](TestNet& n) {
             bnode* x = n.Node("X");
             x->belief = newarray_ut<float>(2);
             // The sum is 0.75. The repaired vector has to add up to exactly 1.0f, as the
             // comparison allows no tolerance.
             x->belief[0] = 0.5f;
             x->belief[1] = 0.25f;
             return x;
         },
         {-1440}, WAS_COVERED_UP, [](bnode* x) { return x->belief[0] + x->belief[1] == 1.0f; }},
    };
    return damages;
}

TEST_F(NodeCheckTest, DamagedRecordsAreReportedLeftAsTheyWereAndRepaired) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.what);
        // Each row gets a net of its own, so a helper node or leftover damage from one row cannot
        // affect the next.
        TestNet local(env);
        bnode* node = damage.make(local);
        // Taken after the damage, because the check without repair must preserve the damaged
        // state, not the sound one.
        bnode* before = Snapshot(node);
        double* levels = node->var.levels;
        bool comparable = equalbnode[LEVELS_FIELD](node, before);
        // Drops whatever was reported while the node was being built, so that Numbers sees the
        // next check alone.
        Reports();
        EXPECT_FALSE(CheckNode_bn(node, false, true, false));
        EXPECT_EQ(damage.numbers, Numbers());
        // Short levels never compare equal, so they are compared as the same array.
        if (!comparable) {
            // The same address shows that the check did not swap the array for another one.
            EXPECT_EQ(levels, node->var.levels);
            double* copied = before->var.levels;
            // With both pointers null the levels no longer make the comparison fail, and the other
            // fields can still be compared. The node gets its array back afterwards; the copied
            // array is freed by hand, because the snapshot no longer points to it when it is
            // deleted.
            before->var.levels = nullptr;
            node->var.levels = nullptr;
            EXPECT_TRUE(SameFields(node, before));
            node->var.levels = levels;
            freemem_ut(copied);
        } else {
            EXPECT_TRUE(SameFields(node, before));
        }
        DeleteBNode_bn(before);

        // The result is false although the fault gets repaired: it tells that something was wrong,
        // not that it still is.
        EXPECT_FALSE(CheckNodeFields_bn(node, false, true, false, true, false));
        std::vector<MadeReport> made = Reports();
        // A repair may lead to further reports, so only the first one is compared with the row.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(damage.numbers.front(), made.front().number);
        EXPECT_EQ(damage.fixstate, made.front().fixstate);
        EXPECT_TRUE(damage.repaired(node));
        EXPECT_TRUE(CheckNode_bn(node, false, true, false));
        EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(NodeCheckTest, MessagesNameTheFieldAndTheRecord) {
    bnode* x = net->Node("X", 0);
    x->var.discrete = DISCRETE;
    EXPECT_FALSE(CheckNode_bn(x, false, true, false));
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ("`numstates` of DISCRETE node 'X' is less than 1 (=0)", made[0].text);
}

// A names array with room for fewer names than the states has a number of its own: the
// names' own faults are -1451.
TEST_F(NodeCheckTest, NamesArrayShorterThanTheStatesIsGrown) {
    bnode* x = net->Node("X", 3);
    // Room for one name against three states. The name itself is valid, so the only fault is the
    // size of the array.
    char** names = newarray_ut<char*>(1);
    names[0] = newstr_ut("low");
    x->var.states = names;
    EXPECT_FALSE(CheckNode_bn(x, false, true, false));
    std::vector<MadeReport> made = Reports();
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(-1483, made[0].number);
    EXPECT_EQ("`states` of node 'X' is bad, because it has room for 1 names, not 3", made[0].text);
    EXPECT_FALSE(CheckNodeFields_bn(x, false, true, false, true, false));
    made = Reports();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(-1483, made[0].number);
    EXPECT_EQ(WAS_COVERED_UP, made[0].fixstate);
    // Read through the node and not through names, since growing may have moved the array. The
    // name that was already there must survive.
    EXPECT_STREQ("low", x->var.states[0]);
    EXPECT_TRUE(CheckNode_bn(x, false, true, false));
}

TEST_F(NodeCheckTest, PlaceholderIsCheckedOnItsOwnFieldsOnly) {
    bnode* stub = net->Stub("P");
    stub->kind = NATURE_NODE;  // not a placeholder field
    stub->locked = 7;          // nor this
    stub->innet = nullptr;     // the owner is the net check's business
    EXPECT_TRUE(CheckNode_bn(stub, false, true, false));
    EXPECT_TRUE(Reports().empty());
    // Unlike kind and locked, discrete is checked on a placeholder too, so this one change is
    // enough to fail it.
    stub->var.discrete = 9;
    EXPECT_FALSE(CheckNode_bn(stub, false, true, false));
    EXPECT_EQ(std::vector<int32_t>{-1420}, Numbers());
    const int32_t innetflag = StubFieldFlags_bn[INNET_FIELD];
    EXPECT_EQ(3, innetflag);
}

TEST_F(NodeCheckTest, NullAndWrongTypeEndTheCheck) {
    EXPECT_FALSE(CheckNode_bn(nullptr, false, true, false));
    bnode* x = net->Node("X");
    x->type = DELETED_TYPE;
    EXPECT_FALSE(CheckNodeRecord_bn(x, false, false, false, RealNodeFieldFlags_bn, true, false));
    // The type is put back before the fixture tears down the net, which still holds this node.
    x->type = BNODE_TYPE;
    std::vector<MadeReport> made = Reports();
    // One report for each call: a null node or a wrong type ends the check before any field is
    // looked at.
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(-1413, made[0].number);
    EXPECT_EQ("node is NULL", made[0].text);
    EXPECT_EQ(-1414, made[1].number);
}

TEST_F(NodeCheckTest, DefinitionWithoutFieldsList) {
    bnode* d = net->Node("D");
    // The node claims to be a definition but has no define record. The fields check reports this
    // as -1470; after the record check define exists, its first field is 1, and the fields check
    // passes.
    d->isdef = true;
    EXPECT_FALSE(CheckNodeFields_bn(d, false, true, false, true, false));
    EXPECT_EQ(std::vector<int32_t>{-1470}, Numbers());
    EXPECT_FALSE(CheckNodeRecord_bn(d, false, true, false, RealNodeFieldFlags_bn, true, false));
    std::vector<MadeReport> made = Reports();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(-1421, made[0].number);
    EXPECT_EQ(WAS_COVERED_UP, made[0].fixstate);
    ASSERT_NE(nullptr, d->define);
    EXPECT_EQ(1, d->define->fields[0]);
    EXPECT_TRUE(CheckNodeFields_bn(d, false, true, false, true, false));
}

TEST_F(NodeCheckTest, ContextIsRestoredAndChecksNest) {
    // Sets up an enclosing context whose values differ from those of the inner check. The check
    // fails on purpose, so the values read afterwards show that the context also comes back when
    // faults were found.
    checkscope_sy outer(nullptr, "outer", "O", true);
    env->repeatmode = 3;
    bnode* x = net->Node("X", 0);
    x->var.discrete = DISCRETE;
    EXPECT_FALSE(CheckNode_bn(x, true, true, false));
    EXPECT_STREQ("outer", checkkind_sy);
    EXPECT_STREQ("O", checkobject_sy);
    EXPECT_TRUE(checkrepair_sy);
    EXPECT_EQ(nullptr, checkfields_sy);
    EXPECT_EQ(3, env->repeatmode);
}

TEST_F(NodeCheckTest, ErrorsPastTheCapStillFail) {
    bnode* x = net->Node("X", 0);
    x->var.discrete = DISCRETE;
    // The cap equals the number already considered, so the next report is dropped. The verdict
    // must therefore not be derived from the stored reports.
    env->maxmessages = env->numconsidered;
    EXPECT_FALSE(CheckNode_bn(x, false, true, false));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NodeCheckTest, UserAbortEndsTheCheck) {
    bnode* x = net->Node("X", 0);
    x->var.discrete = DISCRETE;
    x->kind = 9;
    // Set before the call, with two faults waiting. The check must return false without reporting
    // either of them or touching kind.
    abortstate_ut = USER_ABORT;
    // Nothing was examined, so nothing is vouched for.
    EXPECT_FALSE(CheckNode_bn(x, false, true, false));
    // Cleared by hand, as this global state would otherwise still be set for the code that runs
    // next.
    abortstate_ut = 0;
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(9, x->kind);
}

TEST_F(NodeCheckTest, LabelDefinitionsFollowsTheDefinitionsOnce) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    bnode* c = net->Node("C");
    a->definenodes.add(b);
    b->definenodes.add(c);
    // The definitions form the loop A, B, C, A, with a null entry in B. The walk ends only if
    // nodes that already carry the label are not entered again, and it must step over the null.
    b->definenodes.add(nullptr);
    c->definenodes.add(a);
    int64_t label = NewUniqueLabel_bn();
    LabelDefinitions_bn(a, label);
    EXPECT_EQ(label, a->label);
    EXPECT_EQ(label, b->label);
    EXPECT_EQ(label, c->label);
}

}  // namespace
