// Net files that once wrote past a table, left empty parent slots, tripped internal errors
// or leaked: each reads through a file channel with its reports and without an internal
// error (the sanitizers watch for the rest), and the net read then compiles and updates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/env/Environ.h"
#include "support/StartedEnvFixture.h"

namespace {

class NetFileFaultsTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        if (net_) FreeNetWithViews_bn(net_);
        StartedEnvFixture::TearDown();
    }

    bnet* Read(const std::string& name) {
        const std::string path = std::string(TARVEK_FIXTURES_DIR) + "/netfiles/faults/" + name;
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        EXPECT_NE(chan, nullptr) << path;
        net_ = chan ? ReadNetText_bn(chan, path.c_str()) : nullptr;
        closeinchan_sy(&chan);
        return net_;
    }

    // The text of the first report with the number, or "" when there is none.
    std::string TextOf(int32_t number) const {
        const rept* root = env->rootgroup;
        for (int32_t i = 0; i < root->nummembers; ++i)
            if (root->members[i]->number == number) return root->members[i]->text;
        return "";
    }

    bnode* Node(const char* name) const { return FindNodeNamed_bn(name, net_); }

    bnet* net_ = nullptr;
};

struct FaultCase {
    const char* file;
    int32_t report;    // 0: none expected
    const char* text;  // a piece of the report's text
};

TEST_F(NetFileFaultsTest, EachFaultyFileGivesItsReportAndAUsableNet) {
    const std::vector<FaultCase> cases = {
        {"shallow-entry-past-table.dne", -1089, "too many items in list, or missing ')', within `probs` statement for [P=p1] of node 'C', line 5"},
        {"delays-without-parents.dne", -1074, "can't read `delays` statement, because there is no `parents` statement in node 'S', line 3"},
        {"delays-without-parents-equation.dne", -1074, "no `parents` statement in node 'S', line 3"},
        {"beyond-float-range.dne", -1068, "illegal number '1e39'"},
        {"inherited-delays.dne", 0, ""},
        {"inherited-finding.dne", 0, ""},
        {"refused-numstates.dne", -1068, "illegal number '2x'"},
        {"delays-undefined-parent.dne", -1072, "Nowhere"},
        {"refused-numstates-inherited-states.dne", -1026, "`numstates` stated to be 0"},
        {"inherited-delays-broken-parents.dne", 0, ""},
        {"refused-numstates-after-states.dne", -1029, "`levels` statement has"},
        {"infinite-dimensions.dne", -1164, "`numdimensions` stated to be 2147483647, but it must be from 0 to 64, in bnet 'N', line 3"},
        {"empty.dne", 0, ""},
        {"inputs-failed-parents.dne", 0, ""},
        {"inputs-other-parent-count.dne", 0, ""},
        {"inputs-before-later-parents.dne", 0, ""},
        {"state-number-not-integer.dne", -1088, ""},
        {"inherited-inputs-other-parent-count.dne", 0, ""},
        {"delays-empty-vector.dne", -1083, "0 entries in `delays` statement"},
        {"finding-then-other-count.dne", -1160, "`likelihood` statement has 4 entries, but there should be 6"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.file);
        env->rootgroup->clearmembers();
        if (net_) FreeNetWithViews_bn(net_);
        ASSERT_NE(Read(c.file), nullptr);
        if (c.report) {
            EXPECT_NE(TextOf(c.report).find(c.text), std::string::npos) << TextOf(c.report);
        }
        for (int32_t i = 0; i < net_->nodes.count; ++i) {
            const bnode* node = net_->nodes.items[i];
            for (int32_t p = 0; p < node->preds.count; ++p) EXPECT_NE(node->preds.items[p], nullptr) << node->var.name;
            EXPECT_LT(node->finding.state, node->var.numstates) << node->var.name;
        }
        // A net that misses a table may refuse to compile; one that compiles updates.
        if (!CompileJunctionTree_bn(net_, false, true, false)) {
            EXPECT_EQ(UpdateBeliefs_bn(net_, false, false, true), nullptr);
        }
    }
}

TEST_F(NetFileFaultsTest, RefusedOrUnfittingFieldsLeaveTheNodeConsistent) {
    ASSERT_NE(Read("inherited-delays.dne"), nullptr);
    EXPECT_EQ(Node("A")->preds.count, 0);
    EXPECT_EQ(Node("A")->delayeqns, nullptr);
    FreeNetWithViews_bn(net_);

    ASSERT_NE(Read("inherited-finding.dne"), nullptr);
    EXPECT_EQ(Node("A")->var.numstates, 1);
    EXPECT_EQ(Node("A")->finding.state, UNDEF_STATE);
    FreeNetWithViews_bn(net_);

    ASSERT_NE(Read("refused-numstates.dne"), nullptr);
    EXPECT_EQ(Node("A")->var.numstates, 2);
    EXPECT_STREQ(Node("A")->var.states[1], "r1");
    EXPECT_EQ(Node("B")->var.numstates, 2);
    EXPECT_STREQ(Node("B")->var.statetitles[1], "two");
    FreeNetWithViews_bn(net_);

    ASSERT_NE(Read("delays-undefined-parent.dne"), nullptr);
    EXPECT_EQ(Node("T")->preds.count, 0);
    EXPECT_EQ(Node("T")->delayeqns, nullptr);
    FreeNetWithViews_bn(net_);

    // Input names go with a parent list of another length, and stay when the parents
    // are declared further down and read in a later pass.
    ASSERT_NE(Read("inputs-other-parent-count.dne"), nullptr);
    EXPECT_EQ(Node("B")->preds.count, 1);
    EXPECT_EQ(Node("B")->rel.inputs, nullptr);
    FreeNetWithViews_bn(net_);

    ASSERT_NE(Read("inputs-before-later-parents.dne"), nullptr);
    ASSERT_EQ(Node("B")->preds.count, 2);
    ASSERT_NE(Node("B")->rel.inputs, nullptr);
    EXPECT_STREQ(Node("B")->rel.inputs[0], "first");
    EXPECT_STREQ(Node("B")->rel.inputs[1], "second");
    FreeNetWithViews_bn(net_);

    // Inherited names only for as many parents as they were given for; parents inherited
    // over the node's own names of another count drop them.
    ASSERT_NE(Read("inherited-inputs-other-parent-count.dne"), nullptr);
    EXPECT_EQ(Node("A")->preds.count, 1);
    EXPECT_EQ(Node("A")->rel.inputs, nullptr);
    ASSERT_EQ(Node("B")->preds.count, 2);
    ASSERT_NE(Node("B")->rel.inputs, nullptr);
    EXPECT_STREQ(Node("B")->rel.inputs[1], "second");
    EXPECT_EQ(Node("C")->preds.count, 2);
    EXPECT_EQ(Node("C")->rel.inputs, nullptr);
}

TEST_F(NetFileFaultsTest, AnEmptyNetUpdatesToCertainty) {
    ASSERT_NE(Read("empty.dne"), nullptr);
    ASSERT_EQ(CompileJunctionTree_bn(net_, false, true, false), nullptr);
    net_->findingsprob = 0.5;
    EXPECT_EQ(UpdateBeliefs_bn(net_, false, false, true), nullptr);
    EXPECT_EQ(net_->findingsprob, 1.0);
}

}  // namespace
