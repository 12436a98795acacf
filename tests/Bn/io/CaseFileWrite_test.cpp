// Writing case files: real values that keep their state, sampled lines with and without
// missing values, and a header of no node columns that still ends its line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Basic/CharBuf.h"
#include "Bn/io/CaseFileWrite.h"
#include "support/CaseFiles.h"

namespace {

using CaseFileWriteTest = CaseFileFixture;

TEST_F(CaseFileWriteTest, RealsTakeMoreDigitsOnlyToStayInTheirState) {
    struct RealCase {
        const char* node;
        double value;
        const char* text;
    };
    // Six digits are the rule. For R, 2.9999996 would round to 3 and 0.9999999 to 1, each in the
    // next state up, so they are written in full. X has no states to leave, so the same 2.9999996
    // becomes 3.
    const RealCase cases[] = {
        {"R", 3.14159265, "3.14159"}, {"R", 2.9999996, "2.9999996"}, {"R", 0.9999999, "0.9999999"},
        {"R", 3, "3"},                {"R", 1e-9, "1e-09"},          {"X", 2.9999996, "3"},
        {"X", -123456789, "-1.23457e+08"},
    };
    for (const RealCase& c : cases) {
        CharBuf text;
        AppendCaseReal_bn(&text, Node(c.node), c.value);
        EXPECT_STREQ(text.c_str(), c.text) << c.node << " " << c.value;
    }
}

TEST_F(CaseFileWriteTest, SampledLinesWriteTheValuesDrawnLast) {
    // Sampled lines take their values from these fields, not from the findings. The undefined
    // state of C is written as the missing mark.
    Node("A")->state39 = 1;
    Node("R")->curvalue = 2.5;
    Node("C")->state39 = UNDEF_STATE;
    bndlist* nodes = List({"A", "R", "C"});
    const std::string path = Path("sampled.cas");
    filespec* fs = Spec("sampled.cas");
    // The two flags ask for the IDnum and NumCases columns, in that order.
    FILE* file = OpenCaseFileForWriting_bn(fs, *nodes, true, true);
    ASSERT_NE(file, nullptr);
    const double count = 2;
    EXPECT_EQ(WriteSampledCaseLine_bn(*nodes, file, 3, &count), 0);
    // Chances of 1 and 0 take the luck out of the test: the first blanks every node value but
    // keeps the ID and count, the second writes the same values as the plain call.
    EXPECT_EQ(WriteSampledCaseLineMissing_bn(*nodes, file, 4, &count, 1.0), 0);
    EXPECT_EQ(WriteSampledCaseLineMissing_bn(*nodes, file, 5, &count, 0.0), 0);
    EXPECT_EQ(CloseCaseFileForWriting_bn(fs, file), 0);
    EXPECT_EQ(ReadWholeFile(path), " IDnum\tNumCases\tA\tR\tC\n3\t2\tno\t2.5\t*\n4\t2\t*\t*\t*\n5\t2\tno\t2.5\t*\n");
}

TEST_F(CaseFileWriteTest, EveryHeaderAndLineEndsItsLine) {
    bndlist* none = List({});
    filespec* fs = Spec("empty.cas");
    // Only the ID column is asked for, so the lines below pass no count.
    FILE* file = OpenCaseFileForWriting_bn(fs, *none, true, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteSampledCaseLine_bn(*none, file, 5, nullptr), 0);
    // A negative ID writes nothing, yet the line still gets its end, which is the empty line in
    // the expected text.
    EXPECT_EQ(WriteSampledCaseLine_bn(*none, file, -1, nullptr), 0);
    EXPECT_EQ(CloseCaseFileForWriting_bn(fs, file), 0);
    EXPECT_EQ(ReadWholeFile(Path("empty.cas")), " IDnum\n5\n\n");

    // The folder was never made, so opening gives null and leaves its error on the environment.
    EXPECT_EQ(OpenCaseFileForWriting_bn(Spec(Path("missing-folder") + "/x.cas"), *none, false, false), nullptr);
    EXPECT_EQ(lasterror_sy(env)->number, -2079);
}

}  // namespace
