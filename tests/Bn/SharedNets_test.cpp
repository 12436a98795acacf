// Beliefs and joint probabilities of real nets against an independent engine's exact
// results: each net of the shared folder is read from its text file, compiled, given its
// findings and updated; every belief must agree within 2e-5 and the probability of the
// findings within 1e-4 relative. Findings go in through the programming interface, after
// retracting any the file held.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/ProbQueriesApi.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/Potential.h"
#include "NetModel/TableLayout.h"
#include "support/SharedNetTwins.h"
#include "support/StartedEnvFixture.h"

namespace {

std::string NetPath(const std::string& name, const char* extension) {
    return std::string(TARVEK_NETS_DIR) + "/" + name + extension;
}

class SharedNetsTest : public StartedEnvFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        if (net_) {
            FreeBNet_bn(net_);
            freemem_ut(net_);
        }
        StartedEnvFixture::TearDown();
    }

    void Read(const std::string& path) {
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        ASSERT_NE(chan, nullptr) << path;
        net_ = ReadNetText_bn(chan, path.c_str());
        closeinchan_sy(&chan);
        ASSERT_NE(net_, nullptr) << path;
    }

    void EnterFindings(const std::string& path) {
        const int32_t before = env->rootgroup->nummembers;
        RetractAllFindings_bn(net_);
        std::ifstream in(path);
        std::string nodename, statename;
        while (in >> nodename >> statename) {
            bnode* node = FindNodeNamed_bn(nodename.c_str(), net_);
            ASSERT_NE(node, nullptr) << nodename;
            intstate state = -1;
            for (intstate s = 0; s < node->var.numstates; ++s)
                if (statename == node->var.states[s]) state = s;
            ASSERT_GE(state, 0) << nodename << " " << statename;
            EnterFinding_bn(node, state);
        }
        EXPECT_EQ(env->rootgroup->nummembers, before) << "entering the findings made reports";
    }

    bnet* net_ = nullptr;
};

TEST_P(SharedNetsTest, BeliefsMatchTheExactResults) {
    const std::string name = GetParam();
    Read(NetPath(name, ".dne"));
    ASSERT_EQ(CompileJunctionTree_bn(net_, false, true, false), nullptr);
    EnterFindings(NetPath(name, ".findings"));
    rept* report = UpdateBeliefs_bn(net_, false, false, true);
    ASSERT_TRUE(report == nullptr || report == noaction_sy);

    EXPECT_EQ(ExpectBeliefsOfFile(net_, NetPath(name, ".beliefs")), net_->nodes.count);
}

INSTANTIATE_TEST_SUITE_P(Nets, SharedNetsTest,
                         ::testing::Values("asia", "alarm", "insurance", "hailfinder", "pigs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

namespace {

// Joint probabilities of real nets: with no finding entered, the joint of the finding
// nodes at their finding states is the probability of those findings (by one clique or by
// the chain rule, as the nodes fall); with the findings entered, the joint of a family
// sums to 1 over its configurations.
class SharedNetsJointTest : public SharedNetsTest {
  protected:
    // The nodes and states of the findings file.
    void ReadFindings(const std::string& path, std::vector<bnode*>* nodes, std::vector<intstate>* states) {
        std::ifstream in(path);
        std::string nodename, statename;
        while (in >> nodename >> statename) {
            bnode* node = FindNodeNamed_bn(nodename.c_str(), net_);
            ASSERT_NE(node, nullptr) << nodename;
            intstate state = -1;
            for (intstate s = 0; s < node->var.numstates; ++s)
                if (statename == node->var.states[s]) state = s;
            ASSERT_GE(state, 0) << nodename << " " << statename;
            nodes->push_back(node);
            states->push_back(state);
        }
    }
    static double ProbOfFindingsIn(const std::string& path) {
        std::ifstream in(path);
        std::string word;
        double pe = 0;
        while (in >> word)
            if (word == "P(e)") in >> pe;
        return pe;
    }
};

TEST_P(SharedNetsJointTest, JointsOfFindingsAndFamilies) {
    const std::string name = GetParam();
    Read(NetPath(name, ".dne"));
    ASSERT_EQ(CompileJunctionTree_bn(net_, false, true, false), nullptr);
    RetractAllFindings_bn(net_);
    std::vector<bnode*> found;
    std::vector<intstate> states;
    ReadFindings(NetPath(name, ".findings"), &found, &states);
    bndlist list;
    list.items = found.data();
    list.count = list.capacity = static_cast<int32_t>(found.size());
    const double pe = ProbOfFindingsIn(NetPath(name, ".beliefs"));
    EXPECT_NEAR(GetJointProb_bn(&list, states.data()), pe, 1e-5 * pe);

    EnterFindings(NetPath(name, ".findings"));
    int32_t families = 0;
    for (int32_t i = 0; i < net_->nodes.count && families < 4; ++i) {
        bnode* node = net_->nodes.items[i];
        const bndlist& family = node->preds_self;
        if (family.count < 2 || PotTableSize(family) > 400) continue;
        std::vector<intstate> config(static_cast<size_t>(family.count), 0);
        double total = 0;
        do {
            const double joint = GetJointProb_bn(&family, config.data());
            ASSERT_NE(joint, UNDEF_DBL) << node->var.name;
            total += joint;
        } while (!NextConfig_bn(config.data(), family));
        EXPECT_NEAR(total, 1.0, 1e-5) << node->var.name;
        ++families;
    }
    EXPECT_EQ(families, 4);
}

INSTANTIATE_TEST_SUITE_P(Nets, SharedNetsJointTest, ::testing::Values("asia", "alarm", "hailfinder"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
