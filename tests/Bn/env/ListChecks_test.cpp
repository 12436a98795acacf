// Node-list and state-vector checks: each report number in a table of cases, the order in
// which two nets are named, repeats only where not allowed, the entry tests at any level, the codes -3, -4 and -5 only
// where allowed, and the levels at which the argument checks run.
#include "Bn/env/ListChecks.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/TestNets.h"

namespace {

// Also serves as the expected result in ArgumentChecksByLevel, where the text is left empty and
// not compared.
struct Outcome {
    bool passed;
    int32_t number;  // of the report made, 0 for none
    std::string text;
};

// Holds two nets so that lists can mix nodes of both. Node A has states 0 and 1, B has 0 to 2, and
// R has none; X belongs to the net named "Other".
class ListChecksTest : public ApiFixture {
  protected:
    // Finds the report by counting the root group's members before and after the check. New
    // reports are appended, so the last member is the one just made, and a check may make one at
    // most. Reports are not deleted between runs, which is why the count is compared and not
    // tested for zero.
    template <typename Check> Outcome Run(Check&& check) {
        const int32_t before = env->rootgroup->nummembers;
        const bool passed = check();
        const int32_t after = env->rootgroup->nummembers;
        EXPECT_LE(after - before, 1);
        if (after == before) return {passed, 0, ""};
        const rept* made = env->rootgroup->members[after - 1];
        return {passed, made->number, made->text};
    }

    // The reference stays good while later lists are added, because a deque does not move its
    // elements when it grows at the end. The case tables depend on this, since they keep the
    // addresses of several lists at once.
    bndlist& List(std::vector<bnode*> nodes) {
        bndlist& list = lists_.emplace_back();
        for (bnode* node : nodes)
            list.add(node);
        return list;
    }

    void SetUp() override {
        ApiFixture::SetUp();
        net = std::make_unique<TestNet>(env);
        othernet = std::make_unique<TestNet>(env, "Other");
        a = net->Node("A", 2);
        b = net->Node("B", 3);
        real = net->Node("R", 0);  // continuous, not discretised
        x = othernet->Node("X");
    }
    void TearDown() override {
        // The lists own only their arrays and not the nodes in them. The nets go next, while the
        // environment they were made in still exists, and the base fixture comes last.
        for (bndlist& list : lists_)
            list.freearray();
        net.reset();
        othernet.reset();
        ApiFixture::TearDown();
    }

    std::unique_ptr<TestNet> net, othernet;
    bnode *a = nullptr, *b = nullptr, *real = nullptr, *x = nullptr;

  private:
    std::deque<bndlist> lists_;
};

TEST_F(ListChecksTest, NodeListCases) {
    bnode* stub = net->Stub("P");
    bnode deleted;
    deleted.type = DELETED_TYPE;
    // Built by hand, since List can only give a count that matches its nodes. It has no array, so
    // the count has to be refused before an entry is read.
    bndlist negative;
    negative.count = -1;
    // A number of 0 means that the list must pass. In most refused rows the flags for nulls and
    // repeats are as lenient as they can be, so that the fault named is the only reason to refuse.
    // In the row "two nets", the null between the nodes is allowed and must not hide the change of
    // net.
    struct Case {
        const char* what;
        const bndlist* list;
        bool nulls, repeats;
        int32_t number;
        const char* text;
    } cases[] = {
        {"fine", &List({a, stub, b}), false, false, 0, ""},
        {"negative count", &negative, true, true, -5119, "node list passed has a negative number of nodes (-1)"},
        {"null", &List({a, nullptr}), false, true, -5120, "node list passed contains a NULL (entry 1)"},
        {"null allowed", &List({nullptr, a, nullptr}), true, false, 0, ""},
        {"deleted", &List({a, b, &deleted}), true, true, -5145,
         "node list passed contains a damaged or deleted node (the third one)"},
        {"two nets", &List({a, nullptr, x}), true, true, -5121,
         "node list passed contains nodes from 2 different nets ('Net' and 'Other')"},
        {"two nets, other first", &List({x, b}), true, true, -5121,
         "node list passed contains nodes from 2 different nets ('Other' and 'Net')"},
        {"repeat", &List({a, b, a}), true, false, -5122, "node list passed contains duplicate 'A'"},
        {"repeat allowed", &List({a, b, a}), false, true, 0, ""},
    };
    for (const Case& c : cases) {
        const Outcome got = Run([&] { return CheckNodeList_bn(c.list, RegularCheck, c.nulls, c.repeats); });
        EXPECT_EQ(got.passed, c.number == 0) << c.what;
        EXPECT_EQ(got.number, c.number) << c.what;
        EXPECT_EQ(got.text, c.text) << c.what;
        // Below RegularCheck the contents are not looked at.
        EXPECT_TRUE(Run([&] { return CheckNodeList_bn(c.list, QuickCheck, c.nulls, c.repeats); }).passed);
        // The entry tests alone refuse at every level, in the same words, and silently
        // below QuickCheck.
        for (CheckingLevel level : {QuickCheck, NoCheck}) {
            // Here the level in force decides only whether a refusal is reported. For {a, b, a}
            // with repeats not allowed, QuickCheck gives false with -5122, and NoCheck gives false
            // with number 0 and no text.
            ArgumentChecking_pz(level, env);
            const Outcome entries = Run([&] { return CheckNodeListEntries_pz(c.list, c.nulls, c.repeats); });
            EXPECT_EQ(entries.passed, c.number == 0) << c.what << " at " << level;
            EXPECT_EQ(entries.number, level == QuickCheck ? c.number : 0) << c.what << " at " << level;
            EXPECT_EQ(entries.text, level == QuickCheck ? c.text : "") << c.what << " at " << level;
        }
        // The inner loop ends at NoCheck, which would otherwise stay in force for the next case.
        ArgumentChecking_pz(RegularCheck, env);
    }
}

TEST_F(ListChecksTest, StateVectorCases) {
    bnode* child = net->Node("Child");
    const bndlist& ab = List({a, b});
    // The first entry is for A and the second for B, so {1, 2} holds the highest state of each,
    // while 3 is too large for B and 2 too large for A. Where a code is refused for want of its
    // flag, the other two flags are on, which ties the refusal to that one flag. Entries -6 and -7
    // are refused with all three flags on. In each refused row the number for parents is one above
    // the number for passed nodes.
    struct Case {
        std::vector<intstate> states;
        bool undef, imposs, every;
        int32_t number;         // for the nodes passed
        int32_t parentsnumber;  // for the parents of Child
    } cases[] = {
        {{1, 2}, false, false, false, 0, 0},
        {{0, 3}, true, true, true, -5132, -5131},
        {{2, 0}, true, true, true, -5132, -5131},
        {{-3, 0}, false, true, true, -5126, -5125},
        {{-3, -4}, true, true, false, 0, 0},
        {{0, -4}, true, false, true, -5128, -5127},
        {{-5, 0}, true, true, false, -5137, -5136},
        {{-5, -5}, false, false, true, 0, 0},
        {{0, -7}, true, true, true, -5130, -5129},
        {{0, -6}, true, true, true, -5130, -5129},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.states[0]) + "," + std::to_string(c.states[1]);
        // A null forchild gives the numbers for nodes passed directly; a child gives those for its
        // parents. Child has no links here, so the nodes checked are those of the list and not its
        // real parents.
        for (const bnode* forchild : {static_cast<const bnode*>(nullptr), static_cast<const bnode*>(child)}) {
            const Outcome got = Run([&] {
                return CheckStateVector_bn(c.states.data(), ab, c.undef, c.imposs, c.every, forchild);
            });
            EXPECT_EQ(got.number, forchild ? c.parentsnumber : c.number) << what;
            EXPECT_EQ(got.passed, got.number == 0) << what;
        }
    }
    // B has states 0 to 2, so the 3 at index 1 is the first value past its end. The text must give
    // the entry, its index, the node and the number of states.
    const intstate toolarge[] = {0, 3};
    EXPECT_EQ(Run([&] { return CheckStateVector_bn(toolarge, ab, false, false, false, child); }).text,
              "vector of states (for parents of 'Child') contains entry 3 (at index 1), which is too "
              "large (node 'B' has only 3 states, and first state is 0)");
    const intstate every[] = {-5, 0};
    EXPECT_EQ(Run([&] { return CheckStateVector_bn(every, ab, false, false, false, nullptr); }).text,
              "vector of states passed contains an >-every_state_indicator (-5 or *) for node 'A' as "
              "the first entry");
    // State 0 would suit a discrete node and all the flags are on, so the refusal comes from R
    // itself, which is continuous and has no states. The number is -5123 when a child is given and
    // -5124 when not.
    const intstate anything[] = {0, 0};
    const Outcome notdiscrete = Run([&] { return CheckStateVector_bn(anything, List({a, real}), true, true, true, child); });
    EXPECT_EQ(notdiscrete.number, -5123);
    EXPECT_EQ(notdiscrete.text,
              "can't use a vector of states for parents of 'Child', because they contain node 'R' "
              "which is not discrete or discretized");
    EXPECT_EQ(Run([&] { return CheckStateVector_bn(anything, List({real}), true, true, true, nullptr); }).number,
              -5124);
}

// A null argument is refused at each of the three levels, but without a report at NoCheck. The
// contents of a list or vector are looked at only from RegularCheck, so at QuickCheck the mixed
// list and the bad states still pass.
TEST_F(ListChecksTest, ArgumentChecksByLevel) {
    bnode* child = net->Node("Child");
    // CheckParentStatesPassed_pz is given no node list, so it has to take the parents from these
    // links. They are in the order A, B, which makes the 3 in states a state of B and too large.
    TestNet::Links({a, b}, child);
    const intstate states[] = {0, 3};
    const bndlist& twonets = List({a, x});
    struct Case {
        CheckingLevel level;
        Outcome nulllist, mixedlist, nullstates, badstates;
    } cases[] = {
        {NoCheck, {false, 0, ""}, {true, 0, ""}, {false, 0, ""}, {true, 0, ""}},
        {QuickCheck, {false, -5110, ""}, {true, 0, ""}, {false, -5112, ""}, {true, 0, ""}},
        {RegularCheck, {false, -5110, ""}, {false, -5121, ""}, {false, -5112, ""}, {false, -5131, ""}},
    };
    for (const Case& c : cases) {
        ArgumentChecking_pz(c.level, env);
        const Outcome got[] = {
            Run([&] { return CheckNodeListPassed_pz(nullptr); }),
            Run([&] { return CheckNodeListPassed_pz(&twonets); }),
            Run([&] { return CheckParentStatesPassed_pz(nullptr, child, false, false, false); }),
            Run([&] { return CheckParentStatesPassed_pz(states, child, false, false, false); }),
        };
        // The order must match that of got, because the two arrays are compared index by index.
        const Outcome* want[] = {&c.nulllist, &c.mixedlist, &c.nullstates, &c.badstates};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].passed, want[i]->passed) << c.level << " " << i;
            EXPECT_EQ(got[i].number, want[i]->number) << c.level << " " << i;
        }
    }
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_EQ(Run([&] { return CheckParentStatesPassed_pz(nullptr, child, false, false, false); }).text,
              "NULL passed for the vector of parent states for node 'Child'");
    // A node without parents needs no vector.
    EXPECT_TRUE(Run([&] { return CheckParentStatesPassed_pz(nullptr, a, false, false, false); }).passed);
}

}  // namespace
