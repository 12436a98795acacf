// Time expansion checked copy by copy against hand-worked nets: each copy's time and
// parents (the copy current at its time less the delay, a placeholder before the first),
// nodes that never change copied once, inherited steps, the layout step and slice count,
// the refusals, the new net's name and file name, and the ends that keep what was built.

#include "Bn/edit/TimeExpand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/TimeDelays.h"
#include "Face/Display.h"
#include "support/DynamicNets.h"
#include "support/GraphNets.h"

namespace {

// A refused expansion gives a null net, for which unique_ptr doesn't call the deleter, so a test
// may hold the result without checking it first.
struct NetDeleter {
    void operator()(bnet* net) const { FreeNetWithViews_bn(net); }
};
using ExpandedNet = std::unique_ptr<bnet, NetDeleter>;

// Tests build a source net with DynamicNet, expand it and compare the copies by their time and
// parents. The static helpers read a finished net and change nothing in it.
class TimeExpandTest : public DynamicNetFixture {
  protected:
    // A halt set by ScriptHalt_fc is taken back here, before the base class tears down, so that it
    // can't cut short the expansion of a later test.
    void TearDown() override {
        ScriptHalt_fc(0);
        DynamicNetFixture::TearDown();
    }

    // The caller owns the returned net. An empty pointer stands for a refusal, while an expansion
    // that was cut short still gives a net holding what was built.
    ExpandedNet expand(bnet* net, double total) {
        return ExpandedNet(ExpandTime_bn(net, total, nullptr, 40, 0, false));
    }

    // The copies of the node named `name` (its own name, or it followed by digits), in
    // order of their time.
    static std::vector<bnode*> copiesof(const bnet* net, const char* name) {
        // The match is by prefix and digits: "A" takes "A" and "A12" but not "Ab". A source net
        // therefore mustn't hold both "A" and a node named "A1", or their copies would be mixed.
        std::vector<bnode*> copies;
        const size_t length = std::strlen(name);
        for (int32_t i = 0; i < net->nodes.count; ++i) {
            bnode* node = net->nodes.items[i];
            const char* n = node->var.name;
            if (std::strncmp(n, name, length) != 0) continue;
            bool digits = true;
            // An empty suffix leaves `digits` true, so a copy that kept the bare name counts too.
            for (const char* c = n + length; *c; ++c) digits = digits && cisdigit_ut(*c);
            if (digits) copies.push_back(node);
        }
        // position[0] holds a copy's time, and sorting by it makes an index in the vector the
        // copy's place in time, which parentindexes relies on.
        std::sort(copies.begin(), copies.end(),
                  [](const bnode* a, const bnode* b) { return a->position[0] < b->position[0]; });
        return copies;
    }
    static std::vector<double> timesof(const std::vector<bnode*>& copies) {
        std::vector<double> times;
        for (const bnode* copy : copies) times.push_back(copy->position[0]);
        return times;
    }
    // Each copy's parent in the slot: the copy of the given index, or -1 for a placeholder.
    static std::vector<int> parentindexes(const std::vector<bnode*>& copies, int32_t slot,
                                          const std::vector<bnode*>& parents) {
        // The slot must exist in each copy's parent list, as it isn't checked. A real parent that
        // isn't in `parents` gives -2, so a link to the wrong node can't pass for a placeholder
        // (-1).
        std::vector<int> indexes;
        for (const bnode* copy : copies) {
            const bnode* parent = copy->preds.items[slot];
            if (parent->IsStub()) {
                indexes.push_back(-1);
                continue;
            }
            auto at = std::find(parents.begin(), parents.end(), parent);
            indexes.push_back(at == parents.end() ? -2 : static_cast<int>(at - parents.begin()));
        }
        return indexes;
    }
    // Every node and placeholder belongs to the net, stands in its parents' child lists
    // and has a CPT over its own family.
    static void expectwhole(const bnet* net) {
        for (int32_t i = 0; i < net->nodes.count; ++i) {
            const bnode* node = net->nodes.items[i];
            SCOPED_TRACE(node->var.name);
            EXPECT_EQ(node->innet, net);
            // Delays and persistences belong to the source net; in the expanded one time is
            // spelled out by the copies themselves.
            EXPECT_EQ(node->delays, nullptr);
            EXPECT_EQ(node->persist, nullptr);
            for (int32_t p = 0; p < node->preds.count; ++p) {
                const bnode* parent = node->preds.items[p];
                EXPECT_EQ(parent->innet, net);
                // For a placeholder only the owning net is checked, not its child list.
                if (parent->IsStub()) continue;
                const bndlist& children = parent->succs;
                EXPECT_NE(std::find(children.items, children.items + children.count, node),
                          children.items + children.count);
            }
            // The CPT's node list must match the start of preds_self in the same order, since a
            // table read over a reordered family would give wrong entries. Nodes without a CPT
            // have an empty list and are passed over.
            const bndlist& cptnodes = node->rel.probs.nodes;
            if (cptnodes.count > 0) {
                EXPECT_TRUE(std::equal(cptnodes.items, cptnodes.items + cptnodes.count, node->preds_self.items));
            }
        }
        // The new net must start without history: building the copies isn't something the user
        // could undo.
        EXPECT_EQ(net->undos, nullptr);
        EXPECT_EQ(net->redos, nullptr);
    }
};

// With a delay of 1 and a persistence of 1, a total of 3 gives copies at 0, 1, 2 and 3. The copy
// at time t looks for its parent at t - 1, so the first looks at -1 and gets the placeholder.
TEST_F(TimeExpandTest, ASelfLoopChainsOneCopyPerStep) {
    DynamicNet dyn(env);
    bnode* a = dyn.SelfLooped("A", 1);
    DynamicNet::Persistence(a, 1);
    GraphNet::GiveCPT(a, 0.5f);
    ExpandedNet expanded = expand(dyn.net, 3);
    ASSERT_TRUE(expanded);
    const std::vector<bnode*> copies = copiesof(expanded.get(), "A");
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(expanded->nodes.count, 4);
    EXPECT_EQ(timesof(copies), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(parentindexes(copies, 0, copies), (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(copies[0]->preds.items[0]->innet, expanded.get());
    // Only the copy at time 0 reaches before the start, so one placeholder is enough.
    EXPECT_EQ(expanded->stubs.count, 1);
    EXPECT_EQ(copies[1]->rel.probs.table[0], 0.5f);
    expectwhole(expanded.get());
}

// A has no persistence; B (1) and C (inherits 2 from P) change.
TEST_F(TimeExpandTest, CopiesTakeTheParentCopyCurrentAtTheirTime) {
    DynamicNet dyn(env);
    auto [a, b, p, c] = dyn.Nodes("A", "B", "P", "C");
    DynamicNet::Link(a, b);
    DynamicNet::Link(p, c);
    DynamicNet::Link(a, c);
    DynamicNet::Persistence(b, 1);
    DynamicNet::Persistence(p, 2);
    ExpandedNet expanded = expand(dyn.net, 4);
    ASSERT_TRUE(expanded);
    const std::vector<bnode*> as = copiesof(expanded.get(), "A");
    const std::vector<bnode*> bs = copiesof(expanded.get(), "B");
    const std::vector<bnode*> ps = copiesof(expanded.get(), "P");
    const std::vector<bnode*> cs = copiesof(expanded.get(), "C");
    EXPECT_EQ(timesof(as), std::vector<double>{0});
    EXPECT_EQ(timesof(bs), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(parentindexes(bs, 0, as), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(timesof(ps), (std::vector<double>{0, 2, 4}));
    // C has no persistence of its own and steps with P, the changing one of its two parents: 0, 2,
    // 4. A never changes, so it adds no step and its single copy serves all of C's copies.
    EXPECT_EQ(timesof(cs), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(parentindexes(cs, 0, ps), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(parentindexes(cs, 1, as), (std::vector<int>{0, 0, 0}));
    expectwhole(expanded.get());
}

// A delay of 2 makes the copy of C at time t look at t - 2. Times 0 and 1 give -2 and -1, before
// the first copy of P; times 2 and 3 give P's copies at 0 and 1.
TEST_F(TimeExpandTest, ADelayedLinkReachesBackAndBeforeTheFirstCopyGetsAPlaceholder) {
    DynamicNet dyn(env);
    auto [p, c] = dyn.Nodes("P", "C");
    DynamicNet::Link(p, c);
    DynamicNet::Delays(c, {2});
    DynamicNet::Persistence(p, 1);
    DynamicNet::Persistence(c, 1);
    ExpandedNet expanded = expand(dyn.net, 3);
    ASSERT_TRUE(expanded);
    const std::vector<bnode*> ps = copiesof(expanded.get(), "P");
    const std::vector<bnode*> cs = copiesof(expanded.get(), "C");
    EXPECT_EQ(timesof(cs), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(parentindexes(cs, 0, ps), (std::vector<int>{-1, -1, 0, 1}));
    // The links of the placeholders keep a name.
    ASSERT_NE(cs[0]->rel.inputs, nullptr);
    EXPECT_NE(cs[0]->rel.inputs[0], nullptr);
    expectwhole(expanded.get());
}

TEST_F(TimeExpandTest, TheStepIsTheQuarterPersistence) {
    DynamicNet dyn(env);
    // The persistences are out of order on purpose, since the step is picked from the sorted ones
    // below the total, at a quarter of their count. For a total of 7 that is 4 / 4 = index 1, a
    // step of 2, and 7 / 2 = 3.5 comes out as 4 slices.
    const double persistences[] = {5, 1, 2, 3};
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) DynamicNet::Persistence(dyn.Node(names[i]), persistences[i]);
    // The step is asked for directly here and not through an expansion, so the links have to be
    // prepared by hand first.
    PrepareTimeLinks_bn(dyn.net);
    struct Case {
        double total, step;
        int32_t slices;
    } cases[] = {
        {7, 2, 4},  // 1, 2, 3, 5: the entry at index 1
        {2.5, 1, 3},  // 1, 2: index 0
        {1, 0, 1},  // none below the total: one slice
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.total);
        // Starting from -1, which no case expects, shows that both results are really written,
        // also for the total of 1, where the step is 0.
        double step = -1;
        int32_t slices = -1;
        EXPECT_TRUE(ExpansionTimeStep_bn(dyn.net, t.total, &step, &slices));
        EXPECT_EQ(step, t.step);
        EXPECT_EQ(slices, t.slices);
    }
}

TEST_F(TimeExpandTest, AZeroSelfLoopIsWarnedOfAndRefused) {
    DynamicNet dyn(env);
    dyn.SelfLooped("A", 0);
    // This call drops the reports made while the net was built, so the comparison below sees those
    // of the expansion alone.
    newreports();
    EXPECT_FALSE(expand(dyn.net, 3));
    EXPECT_EQ(newreports(), (std::vector<int32_t>{-2530, -2092}));
}

// A negative and an infinite total are each an internal error, which makes the two that are
// announced.
TEST_F(TimeExpandTest, ABadTotalTimeIsRefused) {
    DynamicNet dyn(env);
    dyn.Node("A");
    ExpectInternalErrors(2);
    for (double total : {-1.0, INFINITY_DBL}) {
        EXPECT_FALSE(expand(dyn.net, total));
        // The refusal leaves the abort state set; it is cleared so that the second total is judged
        // on its own.
        abortstate_ut = 0;
    }
}

// Umbrella has no persistence and steps with Rain. Its link has no delay, so it takes the Rain
// copy of its own time, while Rain's link to itself has a delay of 1 and takes the one before.
TEST_F(TimeExpandTest, WeatherExpandsIntoWeatherExp) {
    DynamicNet dyn(env, "Weather");
    dyn.net->filename = newstr_ut("nets/Weather.dne");
    auto [rain, umbrella] = dyn.Nodes("Rain", "Umbrella");
    DynamicNet::Link(rain, rain);
    DynamicNet::Link(rain, umbrella);
    DynamicNet::Delays(rain, {1});
    DynamicNet::Persistence(rain, 1);
    ExpandedNet expanded = expand(dyn.net, 2);
    ASSERT_TRUE(expanded);
    EXPECT_STREQ(expanded->name, "Weather_exp");
    EXPECT_STREQ(expanded->filename, "nets/Weather.exp.dne");
    EXPECT_EQ(expanded->numdimensions, 1);
    const std::vector<bnode*> rains = copiesof(expanded.get(), "Rain");
    const std::vector<bnode*> umbrellas = copiesof(expanded.get(), "Umbrella");
    EXPECT_EQ(timesof(umbrellas), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(parentindexes(umbrellas, 0, rains), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(parentindexes(rains, 0, rains), (std::vector<int>{-1, 0, 1}));
    expectwhole(expanded.get());
}

TEST_F(TimeExpandTest, NamesOfTheExpandedNetAndItsFile) {
    // ".exp" goes in front of a .dne or .dnet ending, whatever its case, and at the end of any
    // other name. A ".dne" inside a directory name doesn't count, nor does a longer ending such as
    // ".dnex".
    struct Case {
        const char* file;
        const char* expanded;
    } files[] = {
        {"Weather.dne", "Weather.exp.dne"},
        {"WEATHER.DNET", "WEATHER.exp.DNET"},
        {"dir.dne/Weather", "dir.dne/Weather.exp"},
        {"old\\nets.dne\\Weather.txt", "old\\nets.dne\\Weather.txt.exp"},
        {"Weather.dnex", "Weather.dnex.exp"},
    };
    for (const Case& t : files) {
        char* name = ExpandedFileName_bn(t.file);
        EXPECT_STREQ(name, t.expanded);
        // The name is a new string that belongs to the caller.
        freemem_ut(name);
    }
    EXPECT_EQ(ExpandedFileName_bn(nullptr), nullptr);

    // The name has 28 characters, and the expected result has 30: "_exp" is cut to "_e" to stay
    // within that length.
    DynamicNet dyn(env, "A_net_name_of_28_characters_");
    dyn.Node("A");
    ExpandedNet expanded = expand(dyn.net, 1);
    ASSERT_TRUE(expanded);
    EXPECT_STREQ(expanded->name, "A_net_name_of_28_characters__e");
    EXPECT_EQ(expanded->filename, nullptr);
}

TEST_F(TimeExpandTest, AHaltKeepsWhatWasBuilt) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, a);
    DynamicNet::Link(a, b);
    DynamicNet::Delays(a, {1});
    DynamicNet::Persistence(a, 1);
    // The total of 10 would need many more copies, so the short lists below can only come from the
    // halt. A's copy at 1 stays although B has none for that time.
    ScriptHalt_fc(3);  // after A and B at 0, and A at 1
    ExpandedNet expanded = expand(dyn.net, 10);
    ASSERT_TRUE(expanded);
    const std::vector<bnode*> as = copiesof(expanded.get(), "A");
    const std::vector<bnode*> bs = copiesof(expanded.get(), "B");
    EXPECT_EQ(timesof(as), (std::vector<double>{0, 1}));
    EXPECT_EQ(timesof(bs), (std::vector<double>{0}));
    EXPECT_EQ(parentindexes(as, 0, as), (std::vector<int>{-1, 0}));
    expectwhole(expanded.get());
}

// The slice vector of A grows to 2 x 150 + 10 entries when its 151st copy is made; that
// growth is refused, so 150 copies stay.
TEST_F(TimeExpandTest, RunningOutOfMemoryForCopiesKeepsWhatWasBuilt) {
    DynamicNet dyn(env);
    DynamicNet::Persistence(dyn.Node("A"), 1);
    // The hook is a plain function pointer, so its lambda can't capture a local variable; a static
    // one can be used without capture. It is set again below because it outlives one run of the
    // test.
    static bool refused;
    refused = false;
    memsystemfails_ut = [](size_t size) {
        // Only the first request of exactly 310 pointers is refused. Other sizes, and a later
        // request of the same size, go through, so that the clean-up and the reports still get
        // their memory.
        const bool refuse = !refused && size == (2 * 150 + 10) * sizeof(bnode*);
        return refuse ? (refused = true) : false;
    };
    newreports();
    ExpandedNet expanded = expand(dyn.net, 200);
    // The hook is removed before the first ASSERT, which would leave the test at once and keep the
    // hook in place for others.
    memsystemfails_ut = nullptr;
    ASSERT_TRUE(expanded);
    EXPECT_EQ(expanded->nodes.count, 150);
    // The 150 copies kept stand at times 0 to 149.
    EXPECT_EQ(timesof(copiesof(expanded.get(), "A")).back(), 149);
    const std::vector<int32_t> reports = newreports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), -2093), reports.end());
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    expectwhole(expanded.get());
}

// A cycle without delay leaves no parents-first order: the first copy in it asks for its
// parent's copy before one exists.
TEST_F(TimeExpandTest, ALookupPastAParentsLastCopyEndsWithWhatWasBuilt) {
    DynamicNet dyn(env);
    auto [c, a, b] = dyn.Nodes("C", "A", "B");
    DynamicNet::Link(c, a);
    DynamicNet::Link(a, b);
    DynamicNet::Link(b, a);
    ExpectInternalErrors();
    ExpandedNet expanded = expand(dyn.net, 2);
    ASSERT_TRUE(expanded);
    // C stands outside the cycle and gets its copy. A comes next and needs B, which has none yet,
    // so A's copy is given up and the building ends there.
    EXPECT_EQ(expanded->nodes.count, 1);
    EXPECT_EQ(copiesof(expanded.get(), "C").size(), 1u);
    EXPECT_EQ(expanded->stubs.count, 0);
    expectwhole(expanded.get());
}

// A parent deleted from the source leaves a placeholder; each copy gets one of the new net.
TEST_F(TimeExpandTest, APlaceholderParentIsCopiedIntoTheNewNet) {
    DynamicNet dyn(env);
    // Three states, so that the check on numstates below shows that the placeholder's own shape
    // was copied.
    bnode* gone = dyn.Node("Gone", 3);
    bnode* a = dyn.Node("A");
    DynamicNet::Link(gone, a);
    DynamicNet::Persistence(a, 1);
    DeleteNode_bn(gone);
    ASSERT_TRUE(a->preds.items[0]->IsStub());
    ExpandedNet expanded = expand(dyn.net, 1);
    ASSERT_TRUE(expanded);
    const std::vector<bnode*> as = copiesof(expanded.get(), "A");
    ASSERT_EQ(as.size(), 2u);
    EXPECT_EQ(parentindexes(as, 0, as), (std::vector<int>{-1, -1}));
    EXPECT_EQ(as[0]->preds.items[0]->var.numstates, 3);
    // Each of the two copies has a placeholder to itself; they don't share one.
    EXPECT_EQ(expanded->stubs.count, 2);
    expectwhole(expanded.get());

    // A copy given up after its placeholder was made takes the placeholder with it: the
    // first of C and D asks for the other's copy in their cycle.
    DynamicNet cycle(env);
    bnode* gone2 = cycle.Node("Gone");
    bnode* c = cycle.Node("C");
    bnode* d = cycle.Node("D");
    // Gone is linked before the cycle, so it takes slot 0 and its placeholder is made before the
    // lookup of the other parent fails.
    DynamicNet::Link(gone2, c);
    DynamicNet::Link(gone2, d);
    DynamicNet::Link(c, d);
    DynamicNet::Link(d, c);
    DeleteNode_bn(gone2);
    ExpectInternalErrors();
    ExpandedNet cut = expand(cycle.net, 1);
    ASSERT_TRUE(cut);
    // Even the first copy fails here, yet the result is an empty net and not a null pointer.
    EXPECT_EQ(cut->nodes.count, 0);
    EXPECT_EQ(cut->stubs.count, 0);
}

}  // namespace
