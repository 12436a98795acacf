// The common entry's halt: a halt asked through the read's wait stops each reader between
// blocks with its own report, and the net keeps the nodes read before it.

#include <gtest/gtest.h>

#include <string>

#include "Basic/Memory.h"
#include "Face/Display.h"
#include "support/ForeignReads.h"

namespace {

class ForeignHaltTest : public ForeignReadTest {
  protected:
    void TearDown() override {
        ScriptHalt_fc(0);
        abortstate_ut = 0;
        ForeignReadTest::TearDown();
    }
};

constexpr int NODES = 20;

std::string Repeated(const char* before, const char* each, const char* after) {
    std::string text = before;
    for (int i = 0; i < NODES; ++i) {
        std::string block = each;
        block.replace(block.find('@'), 1, "N" + std::to_string(i));
        text += block;
    }
    return text + after;
}

TEST_F(ForeignHaltTest, AHaltStopsTheReadAndKeepsWhatWasRead) {
    const struct {
        int32_t type;
        const char* file;
        std::string text;
        int32_t report;
    } cases[] = {
        {HUGIN_FILETYPE, "halt.net", Repeated("net { }\n", "node @ { states = (\"a\" \"b\"); }\n", ""), -1177},
        {DSC_FILETYPE, "halt.dsc", Repeated("network X {\n", "node @ { type : discrete [ 2 ] = { \"a\", \"b\" }; }\n", "}\n"), -4029},
        {DXP_FILETYPE, "halt.dxp", Repeated("diagnostic network X nodes {\n", "standard @ { };\n", "}\n"), -4090},
    };
    for (const auto& c : cases) {
        ScriptHalt_fc(5);
        ASSERT_NE(ReadText(c.text, c.file, c.type), nullptr) << c.file;
        EXPECT_TRUE(Has(c.report)) << c.file;
        EXPECT_GT(net->nodes.count, 0) << c.file;
        EXPECT_LT(net->nodes.count, NODES) << c.file;
        ScriptHalt_fc(0);
        abortstate_ut = 0;
        ASSERT_NE(ReadText(c.text, c.file, c.type), nullptr) << c.file;
        EXPECT_FALSE(Has(c.report)) << c.file;
        EXPECT_EQ(net->nodes.count, NODES) << c.file;
    }
}

// A file that won't open gives no net and the report every file read gives for it.
TEST_F(ForeignReadTest, AFileThatWontOpenIsReportedAsAnyReadIs) {
    const std::string path = dir.file("absent.dsc");
    EXPECT_EQ(ReadPath(path, DSC_FILETYPE), nullptr);
    EXPECT_EQ(TextOf(-1097), "couldn't open file '" + path + "' for reading");
}

// A NUL byte is read the same from memory and from the open file: as a blank, so the
// blocks after it are read by either source.
TEST_F(ForeignReadTest, ANulByteIsReadAlikeFromMemoryAndFromTheFile) {
    const std::string text = std::string("net { }\nnode A { states = (\"x\" \"y\"); }\n") + '\0' +
                             "\nnode B { states = (\"x\" \"y\"); }\n";
    const int64_t limit = ForeignMemSourceLimit_bn;
    for (int64_t memorylimit : {limit, int64_t{0}}) {
        SCOPED_TRACE(memorylimit);
        ForeignMemSourceLimit_bn = memorylimit;
        ReadText(text, "nul.net", HUGIN_FILETYPE);
        ForeignMemSourceLimit_bn = limit;
        ASSERT_NE(net, nullptr);
        EXPECT_NE(Node("A"), nullptr);
        EXPECT_NE(Node("B"), nullptr);
    }
}

}  // namespace
