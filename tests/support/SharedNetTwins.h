// Checks of a net read from a foreign file against its twin text net file in the shared
// folder: the same nodes (taken by name), parents in order, state counts and CPT cells; and,
// compiled with the twin's findings (each state mapped through its index in the twin),
// beliefs and P(e) equal to NAME.beliefs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/Potential.h"

inline std::string SharedNetPath(const std::string& name, const char* extension) {
    return std::string(TARVEK_NETS_DIR) + "/" + name + extension;
}

inline bnet* ReadTextNet(const std::string& path) {
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    if (!chan) return nullptr;
    bnet* net = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    return net;
}

inline void FreeTestNet(bnet* net) {
    if (!net) return;
    FreeBNet_bn(net);
    freemem_ut(net);
}

// Same nodes by name, parents in order, state counts, CPT cells within 1e-6, no experience.
inline void ExpectSameNet(const bnet* got, const bnet* twin) {
    ASSERT_EQ(got->nodes.count, twin->nodes.count);
    for (int32_t i = 0; i < twin->nodes.count; ++i) {
        const bnode* want = twin->nodes.items[i];
        const bnode* node = FindNodeNamed_bn(want->var.name, got);
        ASSERT_NE(node, nullptr) << want->var.name;
        ASSERT_EQ(node->var.numstates, want->var.numstates) << want->var.name;
        ASSERT_EQ(node->preds.count, want->preds.count) << want->var.name;
        for (int32_t p = 0; p < want->preds.count; ++p)
            EXPECT_STREQ(node->preds.items[p]->var.name, want->preds.items[p]->var.name);
        EXPECT_FALSE(realblock_ut(node->rel.experience)) << want->var.name;
        ASSERT_TRUE(node->rel.probs.IsAllocated()) << want->var.name;
        ASSERT_EQ(node->rel.probs.size, want->rel.probs.size) << want->var.name;
        int32_t off = 0;
        for (int32_t c = 0; c < want->rel.probs.size && off < 3; ++c)
            if (std::fabs(node->rel.probs.table[c] - want->rel.probs.table[c]) > 1e-6) {
                ADD_FAILURE() << want->var.name << " cell " << c << ": " << node->rel.probs.table[c]
                              << " vs " << want->rel.probs.table[c];
                ++off;
            }
    }
}

// Compares every belief of the updated net with the file's lines ("node b0 b1 ..." within
// 2e-5, "P(e) p" within 1e-4 relative) and answers the number of nodes the file lists.
inline int32_t ExpectBeliefsOfFile(bnet* net, const std::string& path) {
    std::ifstream expected(path);
    std::string line;
    int32_t nodesseen = 0;
    while (std::getline(expected, line)) {
        std::istringstream fields(line);
        std::string nodename;
        fields >> nodename;
        if (nodename == "P(e)") {
            double pe = 0;
            fields >> pe;
            EXPECT_NEAR(net->findingsprob, pe, 1e-4 * pe);
            continue;
        }
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        EXPECT_NE(node, nullptr) << nodename;
        const float* beliefs = node ? ComputeNodeBeliefs_bn(node) : nullptr;
        EXPECT_TRUE(!node || beliefs) << nodename;
        double b = 0;
        for (intstate s = 0; beliefs && fields >> b; ++s) {
            EXPECT_LT(s, node->var.numstates) << nodename;
            if (s >= node->var.numstates) break;
            EXPECT_NEAR(beliefs[s], b, 2e-5) << nodename << " state " << s;
        }
        ++nodesseen;
    }
    return nodesseen;
}

// Compiles `net`, enters NAME.findings (states by their index in the twin) and compares
// every belief with NAME.beliefs within 2e-5 and P(e) within 1e-4 relative.
inline void ExpectTwinBeliefs(bnet* net, const bnet* twin, const std::string& name) {
    ASSERT_EQ(CompileJunctionTree_bn(net, false, true, false), nullptr);
    RetractAllFindings_bn(net);
    std::ifstream findings(SharedNetPath(name, ".findings"));
    std::string nodename, statename;
    while (findings >> nodename >> statename) {
        const bnode* want = FindNodeNamed_bn(nodename.c_str(), twin);
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        ASSERT_TRUE(want && node) << nodename;
        intstate state = -1;
        for (intstate s = 0; s < want->var.numstates; ++s)
            if (statename == want->var.states[s]) state = s;
        ASSERT_GE(state, 0) << nodename << " " << statename;
        EnterFinding_bn(node, state);
    }
    rept* report = UpdateBeliefs_bn(net, false, false, true);
    ASSERT_TRUE(report == nullptr || report == noaction_sy);
    EXPECT_EQ(ExpectBeliefsOfFile(net, SharedNetPath(name, ".beliefs")), net->nodes.count);
}
