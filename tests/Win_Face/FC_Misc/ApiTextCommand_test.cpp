/*
 * Feeds text calls such as `GetNodeFinding_bn (...)` to RunApiTextCommand_fc and checks the answer
 * text, the numbers reported and what became of the net. Most texts come from RemoteNodeCall_fc
 * and RemoteNetCall_fc, so the writer and the reader of the format are tested against each other;
 * malformed ones are mostly written by hand. SetUp opens the small net N for each test, and Run
 * turns one text into an answer, or none, plus its reports.
 */
#include "Win_Face/FC_Misc/ApiTextCommand.h"

#include "Basic/Memory.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Remote.h"
#include "Win_Face/FC_Misc/OpenNetsFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class ApiTextCommandTest : public OpenNetsFixture {
  protected:
    void SetUp() override {
        OpenNetsFixture::SetUp();
        net = OpenText(SMALL_NET_TEXT);
        // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs with
        // a null `net`.
        ASSERT_NE(net, nullptr);
        A = NodeOf(net, "A");
    }
    // The answer of a text, none when it answers nothing; `reports` gets the numbers.
    std::optional<std::string> Run(const std::string& text, std::vector<int32_t>* reports = nullptr) {
        char* answer = nullptr;
        std::vector<int32_t> numbers = ReportsOf([&] { answer = RunApiTextCommand_fc(text.c_str()); });
        if (reports) *reports = numbers;
        if (!answer) return std::nullopt;
        std::string text2 = answer;
        // The answer belongs to the caller, so it is copied first and then freed. A null answer
        // has become nullopt above, which keeps "answers nothing" apart from an empty text.
        freemem_ut(answer);
        return text2;
    }
    // `more` brings its own comma, as in ", 1"; with null the call has the node as its only
    // argument.
    std::string NodeCall(const char* function, const char* node, const char* netname, const char* more = nullptr) {
        char buffer[256];
        EXPECT_NE(RemoteNodeCall_fc(buffer, sizeof buffer, function, node, netname, more), nullptr);
        return buffer;
    }
    std::string NetCall(const char* function, const char* netname, const char* more = nullptr) {
        char buffer[256];
        EXPECT_NE(RemoteNetCall_fc(buffer, sizeof buffer, function, netname, more), nullptr);
        return buffer;
    }

    bnet* net = nullptr;
    bnode* A = nullptr;
};

TEST_F(ApiTextCommandTest, TheForwardersTextsRoundTrip) {
    std::vector<int32_t> reports;
    EXPECT_EQ(Run(NodeCall("EnterFinding_bn", "A", "N", ", 1"), &reports), std::nullopt);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(A->finding.state, 1);
    EXPECT_EQ(Run(NodeCall("GetNodeFinding_bn", "A", "N")), "1");
    EXPECT_EQ(Run(NodeCall("RetractNodeFindings_bn", "A", "N")), std::nullopt);
    EXPECT_EQ(Run(NodeCall("GetNodeFinding_bn", "A", "N")), "-8"); // no finding

    // State 0 is the lowest real finding, so the negative state checked below can only come from
    // the retraction.
    Run(NodeCall("EnterFinding_bn", "A", "N", ", 0"));
    EXPECT_EQ(Run(NetCall("RetractAllFindings_bn", "N")), std::nullopt);
    EXPECT_LT(A->finding.state, 0);

    Run(NetCall("SetNetAutoUpdate_bn", "N", ", 0"));
    EXPECT_FALSE(net->autoupdate);
    // A number other than 0 or 1 is accepted and switches the flag on.
    Run(NetCall("SetNetAutoUpdate_bn", "N", ", 5"));
    EXPECT_TRUE(net->autoupdate);

    std::vector<int32_t> reports2;
    // Compiling has to come before the beliefs are asked for, because the same request on an
    // uncompiled net answers nothing. The findings were retracted above, so the beliefs are those
    // without evidence.
    EXPECT_EQ(Run(NetCall("CompileNet_bn", "N"), &reports2), std::nullopt);
    EXPECT_TRUE(reports2.empty());
    EXPECT_GT(net->JuncStep, 0);
    EXPECT_EQ(Run(NodeCall("GetNodeBeliefs_bn", "A", "N")), "0.25, 0.75");

    // Freeing comes last: `net` and `A` point into the freed net from here on.
    EXPECT_EQ(Run(NetCall("FreeNet_bn", "N")), std::nullopt);
    EXPECT_TRUE(nets.empty());
}

// While what waits on the person holds the net, every call that would change it is refused
// with the busy report before it acts, and the calls that only read are answered.
TEST_F(ApiTextCommandTest, CallsThatWouldChangeAHeldNetAreRefusedAndReadsAnswered) {
    // Entered before the hold, since the same call is refused afterwards. State 1 differs from the
    // 0 sent in the loop, so a call that got through would show in the checks below it.
    Run(NodeCall("EnterFinding_bn", "A", "N", ", 1"));
    const bool autoupdate = net->autoupdate;
    const auto compiled = net->JuncStep;
    Hold_bn waiting(net, Holder_bn::Command);
    // GetNodeBeliefs_bn is among the refused calls, while GetNodeFinding_bn is answered at the end
    // of the test.
    for (const std::string& call :
         {NodeCall("EnterFinding_bn", "A", "N", ", 0"), NodeCall("RetractNodeFindings_bn", "A", "N"),
          NodeCall("GetNodeBeliefs_bn", "A", "N"), NetCall("RetractAllFindings_bn", "N"), NetCall("CompileNet_bn", "N"),
          NetCall("SetNetAutoUpdate_bn", "N", ", 0"), NetCall("FreeNet_bn", "N")}) {
        std::vector<int32_t> reports;
        EXPECT_EQ(Run(call, &reports), std::nullopt) << call;
        EXPECT_EQ(reports, std::vector<int32_t>{-5174}) << call;
    }
    EXPECT_EQ(A->finding.state, 1);
    EXPECT_EQ(net->autoupdate, autoupdate);
    EXPECT_EQ(net->JuncStep, compiled);
    EXPECT_EQ(nets.size(), 1u);
    EXPECT_EQ(Run(NodeCall("GetNodeFinding_bn", "A", "N")), "1");
}

TEST_F(ApiTextCommandTest, BeliefsThatCannotBeHadAnswerNothingRatherThanZeros) {
    struct Case {
        const char* node;
        bool compiled;
    } cases[] = {{"A", false}, {"V", true}}; // a net not compiled; a node that is no nature node
    // The order matters: the second case compiles the net, after which the first would no longer
    // meet an uncompiled one. With the net compiled, V can fail only because of its kind.
    for (const Case& c : cases) {
        if (c.compiled) Run(NetCall("CompileNet_bn", "N"));
        std::vector<int32_t> reports;
        EXPECT_EQ(Run(NodeCall("GetNodeBeliefs_bn", c.node, "N"), &reports), std::nullopt) << c.node;
        EXPECT_FALSE(reports.empty()) << c.node;
    }
}

TEST_F(ApiTextCommandTest, BothValueCallsAnswerTheEnteredValueNotTheCalculatedOne) {
    ASSERT_NE(NodeOf(net, "V"), nullptr);
    Run(NodeCall("EnterFinding_bn", "A", "N", ", 1")); // V calculates to 5
    // Set directly in the node, past the text calls. 0.125 is exact in binary, so its text needs
    // no rounding, and it cannot be mistaken for the calculated 5.
    NodeOf(net, "V")->finding.value = 0.125;
    EXPECT_EQ(Run(NodeCall("GetNodeValue_bn", "V", "N")), "0.125");
    EXPECT_EQ(Run(NodeCall("GetNodeValueEntered_bn", "V", "N")), "0.125");
}

TEST_F(ApiTextCommandTest, ReadNetReadsTheQuotedFileAfterItsArguments) {
    std::string path = dir.file("other.dne");
    // The unnamed stream is destroyed at the end of the statement, so the file is complete and
    // closed before the call reads it.
    std::ofstream(path) << "// ~->[DNET-1]->~\nbnet Other {\nnode X {kind = NATURE; discrete = TRUE; states = (x0, x1); parents = ();};\n};\n";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "ReadNet_bn (NewStream_ns (\"%s\", env), true);", path.c_str());
    EXPECT_EQ(Run(buffer), std::nullopt);
    // Opening N in SetUp was the first read, this call the second.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads.back(), path);
    std::vector<int32_t> reports;
    std::snprintf(buffer, sizeof buffer, "ReadNet_bn (NewStream_ns (\"%s\", env), maybe);", path.c_str());
    EXPECT_EQ(Run(buffer, &reports), std::nullopt);
    EXPECT_EQ(reports, std::vector<int32_t>{-2568});
    // Still two: the bad last argument, neither true nor false, is refused before the file is
    // read.
    EXPECT_EQ(reads.size(), 2u);
}

// Refused texts: no action, no answer, and the one report.
TEST_F(ApiTextCommandTest, MalformedTextsAreRefusedWithTheirReport) {
    std::string longname(31, 'A');
    struct Case {
        std::string text;
        int32_t report;
    };
    // Names of calls match by exact case and from the first character, so a leading space is
    // refused too. 99999999999 is beyond the 32-bit range (about 2.1 billion) and is refused
    // instead of wrapping to some other state. The 31-letter name gets the same report as an
    // unknown node.
    const Case cases[] = {
        {" EnterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"N\")), 1);", -2572},
        {"enterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"N\")), 1);", -2572},
        {NodeCall("EnterFinding_bn", "A", "Nope", ", 1"), -2569},
        {NodeCall("EnterFinding_bn", "Nope", "N", ", 1"), -2570},
        {NodeCall("EnterFinding_bn", longname.c_str(), "N", ", 1"), -2570},
        {NodeCall("EnterFinding_bn", "A", "N"), -2567},
        {NodeCall("EnterFinding_bn", "A", "N", ", abc"), -2580},
        {NodeCall("EnterFinding_bn", "A", "N", ", 99999999999"), -2580},
        {NetCall("SetNetAutoUpdate_bn", "N", ", on"), -2580},
        {NetCall("CompileNet_bn", "Nope"), -2571},
        {"EnterFinding_bn (NodeNamed_bn (\"A, NetNamed_bn (N)), 1);", -2577},
        {"GetNodeFinding_bn (NodeNamed_bn (A, N));", -2577},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> reports;
        EXPECT_EQ(Run(c.text, &reports), std::nullopt) << c.text;
        EXPECT_EQ(reports, std::vector<int32_t>{c.report}) << c.text;
        // The cases share one net, so a text that acted in spite of its report would show here or
        // in a following case.
        EXPECT_LT(A->finding.state, 0) << c.text;
        EXPECT_TRUE(net->autoupdate) << c.text;
    }
}

TEST_F(ApiTextCommandTest, ANameHoldingAQuoteIsFoundAndCannotCarryASecondCall) {
    char* oldname = net->name;
    // Pasted in unescaped, this name would close its own quote: the text would enter the finding
    // on "N" and go on with a FreeNet_bn call on "N". The net must be found by the whole name, and
    // stay open.
    net->name = newstr_ut("N\"), 1); FreeNet_bn (\"N");
    EXPECT_EQ(Run(NodeCall("EnterFinding_bn", "A", net->name, ", 1")), std::nullopt);
    EXPECT_EQ(A->finding.state, 1);
    EXPECT_EQ(nets.size(), 1u);
    // The test's name is freed and the saved one put back, so the net has its own string again at
    // teardown.
    freemem_ut(net->name);
    net->name = oldname;
}

} // namespace
