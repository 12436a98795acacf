// The large shared nets read from their Hugin files: each equals its twin text net file and
// gives its exact beliefs; diabetes (larger than the memory source's limit) gives the same
// net parsed from the file and from memory. The large nets come only with the shared nets
// beside the checkout; without them these tests are skipped, saying so.

#include <gtest/gtest.h>

#include <filesystem>

#include "Basic/File.h"
#include "support/ForeignReads.h"

namespace {

#define SKIP_WITHOUT_NET(name)                                                                         \
    if (!std::filesystem::exists(SharedNetPath(name, ".net")))                                          \
    GTEST_SKIP() << "no " << (name) << ".net in " TARVEK_NETS_DIR                                      \
                 << ": the large nets come with the shared nets beside the checkout"

class HuginLargeNetsTest : public ForeignReadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HuginLargeNetsTest, ReadsTheTwinNetAndItsBeliefs) {
    const std::string name = GetParam();
    SKIP_WITHOUT_NET(name);
    twin = ReadTextNet(SharedNetPath(name, ".dne"));
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(ReadPath(SharedNetPath(name, ".net"), HUGIN_FILETYPE), nullptr);
    ExpectNoErrors();
    ExpectSameNet(net, twin);
    FreeTestNet(twin);  // room for the junction tree
    twin = ReadTextNet(SharedNetPath(name, ".dne"));
    ExpectTwinBeliefs(net, twin, name);
}

INSTANTIATE_TEST_SUITE_P(Nets, HuginLargeNetsTest,
                         ::testing::Values("water", "mildew", "diabetes", "barley", "munin1"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ForeignReadTest, DiabetesFromMemoryEqualsFromTheFile) {
    SKIP_WITHOUT_NET("diabetes");
    twin = ReadPath(SharedNetPath("diabetes", ".net"), HUGIN_FILETYPE);  // from the file
    net = nullptr;
    const int64_t limit = ForeignMemSourceLimit_bn;
    ForeignMemSourceLimit_bn = INT64_MAX;
    ReadPath(SharedNetPath("diabetes", ".net"), HUGIN_FILETYPE);
    ForeignMemSourceLimit_bn = limit;
    ASSERT_TRUE(net && twin);
    ExpectNoErrors();
    ExpectSameNet(net, twin);
}

}  // namespace
