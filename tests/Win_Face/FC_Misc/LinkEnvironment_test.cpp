// A link environment in this process forwards its calls through the exchange client to
// the service this process offers itself, over the loopback.
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/StateValues.h"
#include "Bn/env/Environ.h"
#include "Win_Face/FC_Misc/DdeClient.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/FC_Misc/OpenNetsFixture.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Makes ordinary net calls on local copies whose environment is a link, and checks what reaches
// the nets served by this same process. Nets opened with Open are the application's side and are
// listed to the server; nets from LocalCopy are the caller's side and stay out of that list. SetUp
// needs the server running and the client installed before the link is started. TearDown undoes
// this in reverse, freeing the local copies first and the served nets last.
class LinkEnvironmentTest : public OpenNetsFixture {
  protected:
    void SetUp() override {
        OpenNetsFixture::SetUp();
        StartDdeServer_fc();
        InstallDdeClient_fc(true);
        link = *env;
        link.isappl = true;
        char mesg[MESG_LEN_pz];
        ASSERT_EQ(StartLinkEnviron_pz(&link, mesg), 0);
    }
    void TearDown() override {
        for (bnet* net : local) {
            // Freed under the ordinary environment, since the link must no longer have nets
            // attached when it is closed below.
            net->env = env;
            FreeTestNet(net);
        }
        CloseLinkEnviron_pz(&link);
        InstallDdeClient_fc(false);
        StopDdeServer_fc();
        OpenNetsFixture::TearDown();
    }
    // The link environment's own copy of a net.
    bnet* LocalCopy(const std::string& path) {
        // Read directly instead of through Open, which would list the copy among the served nets
        // beside the one it should be matched with.
        bnet* net = ReadTextNet(path);
        if (net) {
            net->env = &link;
            local.push_back(net);
        }
        return net;
    }

    ScopedPlatform platform_;
    environ_pz link{};
    std::vector<bnet*> local;
};

TEST_F(LinkEnvironmentTest, FindingsGoToTheApplicationAndItsBeliefsComeBack) {
    bnet* remote = Open(SharedNetPath("asia", ".dne"));
    // The local copy is not compiled until the end of the test, so the beliefs read from it must
    // come from this net.
    CompileNetAndUpdate_bn(remote);
    bnet* net = LocalCopy(SharedNetPath("asia", ".dne"));
    ASSERT_NE(net, nullptr);

    std::ifstream findings(SharedNetPath("asia", ".findings"));
    std::string nodename, statename;
    while (findings >> nodename >> statename) {
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        ASSERT_NE(node, nullptr) << nodename;
        intstate state = StateOfName_bn(statename.c_str(), node);
        EnterFinding_bn(node, state);
        // Both nets are read from the same file, so a state has the same index in each.
        EXPECT_EQ(FindNodeNamed_bn(nodename.c_str(), remote)->finding.state, state) << nodename;
        EXPECT_EQ(GetNodeFinding_bn(node), state) << nodename;
    }

    std::ifstream beliefs(SharedNetPath("asia", ".beliefs"));
    std::string line;
    int nodes = 0;
    while (std::getline(beliefs, line)) {
        std::istringstream fields(line);
        fields >> nodename;
        if (nodename == "P(e)") continue;
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        const float* got = GetNodeBeliefs_bn(node);
        ASSERT_NE(got, nullptr) << nodename;
        // The answer is stored in the local node's own array, and the getter returns that array.
        EXPECT_EQ(got, node->belief);
        double want = 0;
        for (int32_t s = 0; fields >> want; ++s) EXPECT_NEAR(got[s], want, 1e-6) << nodename << " " << s;
        ++nodes;
    }
    // Guards against a missing or short file, which would let the loop above pass without checking
    // anything.
    EXPECT_EQ(nodes, 8);

    RetractNodeFindings_bn(FindNodeNamed_bn("dyspnoea", net));
    // A negative state means that the node has no finding.
    EXPECT_LT(FindNodeNamed_bn("dyspnoea", remote)->finding.state, 0);
    RetractAllFindings_bn(net);
    EXPECT_LT(FindNodeNamed_bn("positive_XraY", remote)->finding.state, 0);
    SetNetAutoUpdate_bn(net, 0);
    EXPECT_FALSE(remote->autoupdate);
    EXPECT_TRUE(net->autoupdate == false);
    CompileNet_bn(net);
    EXPECT_GT(remote->JuncStep, 0);
}

TEST_F(LinkEnvironmentTest, ABeliefsAnswerOfAnotherLengthGivesTheNodeThatManyStates) {
    OpenText("// ~->[DNET-1]->~\nbnet N {\nnode A {kind = NATURE; discrete = TRUE; states = (a0, a1, a2); "
             "parents = (); probs = (0.2, 0.3, 0.5);};\n};\n",
             "remote.dne");
    CompileNetAndUpdate_bn(nets.back());
    std::string path = dir.file("local.dne");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LocalCopy reads it. Here A has two states, against three in the served net.
    std::ofstream(path) << SMALL_NET_TEXT;
    bnet* net = LocalCopy(path);
    bnode* A = FindNodeNamed_bn("A", net);
    const float* beliefs = nullptr;
    std::vector<int32_t> reports = ReportsOf([&] { beliefs = GetNodeBeliefs_bn(A); });
    EXPECT_TRUE(reports.empty());
    // Must hold before beliefs[2] is read below.
    ASSERT_EQ(A->var.numstates, 3);
    ASSERT_NE(beliefs, nullptr);
    EXPECT_EQ(beliefs, A->belief);
    EXPECT_FLOAT_EQ(beliefs[0], 0.2f);
    EXPECT_FLOAT_EQ(beliefs[2], 0.5f);
}

TEST_F(LinkEnvironmentTest, TheApplicationEndingTheConversationIsReportedAndLaterCallsFail) {
    bnet* net = LocalCopy(SharedNetPath("asia", ".dne"));
    // TearDown stops the server a second time after this.
    std::vector<int32_t> reports = ReportsOf([&] { StopDdeServer_fc(); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2341});
    reports = ReportsOf([&] { RetractAllFindings_bn(net); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2347});
}

} // namespace
