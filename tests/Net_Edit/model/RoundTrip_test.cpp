// Random nets with their views, made through the programming interface, saved and read
// back: each reads back without an error into an equal net. The fuzz target roundtrip runs
// the same property on the bytes it mutates; here a fixed run of seeded nets.

#include <random>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Bn/io/NetFileServices.h"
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

}  // namespace
