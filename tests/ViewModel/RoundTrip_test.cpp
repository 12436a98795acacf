// Random nets with their views, made through the programming interface, saved and read
// back: each reads back without an error into an equal net. The fuzz target roundtrip runs
// the same property on the bytes it mutates; here a fixed run of seeded nets.

#include <random>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/api/Setters.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "ViewFixture.h"
#include "fuzz/RoundTripNet.h"
#include "support/TempDir.h"

namespace {

using RoundTripTest = ViewFixture;

TEST_F(RoundTripTest, SeededNetsSaveAndReadBackEqual) {
    TempDir dir;
    const std::string path = dir.file("net.dne");
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes(4096);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        RoundTripBytes in(bytes.data(), bytes.size());
        bnet* net = MakeRoundTripNet(in);
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(RoundTripNet(net, path.c_str()), "") << "seed " << seed;
        FreeNetWithViews_bn(net);
        env->rootgroup->clearmembers();
    }
}

// A net with a view 300 units square and a node "wide" whose title is wider than that,
// placed at (150, 100): the node is held to the drawing's width.
bnet* NarrowNet(vnet** view) {
    bnet* net = NewBNet_bn(nullptr, newstr_ut("Narrow"), env_sy);
    *view = ViewServices_bn().NewDefaultView_vn(net);
    (*view)->drawingbnds = rect{0, 0, 300, 300};
    bnode* wide = NewNode_bn("wide", 2, net);
    std::string title;
    for (int i = 0; i < 7; ++i) title += "Smoking history of the patient ";
    SetNodeTitle_bn(wide, title.c_str());
    SetNodeViewPosition_bn(wide, *view, 150, 100);
    return net;
}

// When a node placed past the edge grows the drawing, a node held to the drawing takes its
// own width again (up to the new drawing), as a read of the saved view sizes it, so it
// reads back with the same centre and width.
TEST_F(RoundTripTest, ANodeHeldToANarrowDrawingGrowsWithTheDrawing) {
    TempDir dir;
    const std::string path = dir.file("net.dne");
    for (const bool itself : {false, true}) {
        SCOPED_TRACE(itself ? "the wide node moved" : "another node placed far right");
        vnet* view = nullptr;
        bnet* net = NarrowNet(&view);
        bnode* wide = FindNodeNamed_bn("wide", net);
        const vnode* vnd = VNodeInView_vn(wide, view);
        ASSERT_NE(vnd, nullptr);
        EXPECT_EQ(vnd->size.x, 300);
        if (itself) {
            // Its centre past the edge: the drawing grows to hold it whole at its new width.
            SetNodeViewPosition_bn(wide, view, 400, 100);
        } else {
            SetNodeViewPosition_bn(NewNode_bn("other", 2, net), view, 2000, 200);
            EXPECT_GE(view->drawingbnds.right, 2000);
        }
        EXPECT_GT(vnd->size.x, 300);
        EXPECT_GE(vnd->bounds.left, 0);
        EXPECT_LE(vnd->bounds.right, view->drawingbnds.right);
        EXPECT_EQ(vnd->bounds.right - vnd->bounds.left, vnd->size.x);
        EXPECT_EQ(RoundTripNet(net, path.c_str()), "");
        FreeNetWithViews_bn(net);
    }
}

}  // namespace
