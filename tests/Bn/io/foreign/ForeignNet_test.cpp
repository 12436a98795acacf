// The common entry's halt: a halt asked through the read's wait stops each reader between
// blocks with its own report, and the net keeps the nodes read before it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// One small net in each format: two nodes, A and B.
struct TwoNodeFile {
    int32_t type;
    const char* filename;
    const char* text;
};
const TwoNodeFile TWO_NODE_FILES[] = {
    {HUGIN_FILETYPE, "two.net", "net { }\nnode A { states = (\"x\" \"y\"); }\nnode B { states = (\"x\" \"y\"); }\n"},
    {DSC_FILETYPE, "two.dsc", "network N {\nnode A { type : discrete [2] = { x, y }; }\nnode B { type : discrete [2] = { x, y }; }\n}\n"},
    {DXP_FILETYPE, "two.dxp", "diagnostic network N nodes {\n  standard A { };\n  standard B { };\n}\n"},
    {ERGO_FILETYPE, "two", "2\r\n2\t2\n0 0\n2 0.5 0.5 2 0.5 0.5\nA B\nx y x y\n10 10 50 50\n"},
};

// Every reader passes a UTF-8 byte-order mark before the text, and says what an empty
// file or a UTF-16 one is instead of reading it as a damaged file of its format.
TEST_F(ForeignReadTest, AByteOrderMarkIsPassedAndEmptyOrUtf16FilesAreNamed) {
    for (const TwoNodeFile& f : TWO_NODE_FILES) {
        SCOPED_TRACE(f.filename);
        ASSERT_NE(ReadText(std::string("\xEF\xBB\xBF") + f.text, f.filename, f.type), nullptr);
        ExpectNoErrors();
        EXPECT_EQ(net->nodes.count, 2);
        EXPECT_NE(Node("B"), nullptr);

        ASSERT_NE(ReadText("", f.filename, f.type), nullptr);
        EXPECT_EQ(Numbers(), std::vector<int32_t>{-2589});
        EXPECT_EQ(TextOf(-2589), "file '" + dir.file(f.filename) + "' is empty, so it holds no net");

        for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
            std::string wide = mark;
            for (const char* c = f.text; *c; ++c) wide += std::string(1, *c) + '\0';
            ASSERT_NE(ReadText(wide, f.filename, f.type), nullptr);
            EXPECT_EQ(Numbers(), std::vector<int32_t>{-2590});
            EXPECT_EQ(net->nodes.count, 0);
        }
    }
}

// Two names longer than a title keeps, alike in their first 255 characters, are two nodes,
// each with its own table; each name's declaration gives a notice that it was shortened.
TEST_F(ForeignReadTest, LongNamesAreKeptWholeAndTheirTitlesShortened) {
    const std::string stem(280, 'n');
    const std::string first = stem + "_first", second = stem + "_second";
    const TwoNodeFile files[] = {
        {HUGIN_FILETYPE, "long.net", nullptr},
        {DSC_FILETYPE, "long.dsc", nullptr},
    };
    const std::string texts[] = {
        "net { }\nnode " + first + " { states = (\"x\" \"y\"); }\nnode " + second +
            " { states = (\"x\" \"y\"); }\npotential (" + first + ") { data = (0.2 0.8); }\npotential (" +
            second + ") { data = (0.6 0.4); }\n",
        "network N {\nnode " + first + " { type : discrete [2] = { x, y }; }\nnode " + second +
            " { type : discrete [2] = { x, y }; }\nprobability (" + first + ") { 0.2, 0.8; }\nprobability (" +
            second + ") { 0.6, 0.4; }\n}\n",
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].filename);
        ASSERT_NE(ReadText(texts[i], files[i].filename, files[i].type), nullptr);
        ExpectNoErrors();
        ASSERT_EQ(net->nodes.count, 2);
        EXPECT_EQ(Count(-2591), 2);
        EXPECT_FALSE(Has(-4109));
        for (int32_t n = 0; n < 2; ++n) {
            const bnode* node = net->nodes.items[n];
            ASSERT_NE(node->title, nullptr);
            EXPECT_EQ(std::string(node->title), stem.substr(0, 255));
            ASSERT_TRUE(node->rel.probs.IsAllocated());
            EXPECT_NEAR(node->rel.probs.table[0], n == 0 ? 0.2 : 0.6, 1e-6);
        }
    }
}

// A number a table refuses is reported at its line, in either reader.
TEST_F(ForeignReadTest, RefusedNumbersInTablesGiveTheirLine) {
    const TwoNodeFile files[] = {
        {HUGIN_FILETYPE, "number.net", "net { }\nnode A { states = (\"x\" \"y\"); }\n\npotential (A) { data = (1e+308 1); }\n"},
        {HUGIN_FILETYPE, "number.net", "net { }\nnode A { states = (\"x\" \"y\"); }\n\npotential (A) { data = (inf 1); }\n"},
        {DSC_FILETYPE, "number.dsc", "network N {\nnode A { type : discrete [2] = { x, y }; }\n\nprobability (A) { 1e+308, 0; }\n}\n"},
    };
    for (const TwoNodeFile& f : files) {
        SCOPED_TRACE(f.text);
        ReadText(f.text, f.filename, f.type);
        const std::vector<int32_t> numbers = Numbers();
        ASSERT_FALSE(numbers.empty());
        const std::string text = env->rootgroup->members[0]->text;
        EXPECT_TRUE(numbers[0] == -4002 || numbers[0] == -4030) << text;
        EXPECT_NE(text.find("line 4"), std::string::npos) << text;
    }
}

}  // namespace
