// The Read Case and Save Case commands with scripted answers: stepping through a file and
// wrapping, asking by ID, the notices of what a case brought, and Save Case asking for a
// file whenever the one it knows holds more than the net's one case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Bn/api/CaseFileApi.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/io/CaseCommands.h"
#include "Bn/io/CaseFileIndex.h"
#include "support/CaseFiles.h"
#include "support/NetFindings.h"

namespace {

class CaseCommandsTest : public CaseFileFixture {
  protected:
    void SetUp() override {
        CaseFileFixture::SetUp();
        ShowMessages(true);
        abortstate_ut = 0;
    }
    void TearDown() override {
        abortstate_ut = 0;
        CaseFileFixture::TearDown();
    }
    intstate StateOf(const char* name) const { return Node(name)->finding.state; }
};

TEST_F(CaseCommandsTest, ReadCaseStepsThroughTheFileAndStartsOver) {
    WriteWholeFile(Path("three.cas"), "A B\nyes Low\nno High\n\nyes \"Very high\"\n");
    const std::string path = Path("three.cas");
    display.ScriptTexts({path.c_str(), "1"});
    ReadCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), 1u);
    EXPECT_EQ(net->caseposn, 0);
    EXPECT_EQ(StateOf("B"), 0);
    const intstate expected[] = {1, 2, 0};
    for (intstate b : expected) {
        const std::vector<int32_t> reports = ReportsOf([&] { ReadCaseCommand_bn(net, nullptr, true); });
        EXPECT_EQ(StateOf("B"), b);
        EXPECT_EQ(net->caseposn, b);
        EXPECT_EQ(reports, b == 0 ? std::vector<int32_t>{-2379} : std::vector<int32_t>{});
    }
    EXPECT_STREQ(LastText(), ("already read last (third) case from file '" + path + "', so starting over with first").c_str());
    EXPECT_EQ(display.files.size(), 1u);
    EXPECT_NE(display.messages.find("2nd case read from file " + path + " (out of 3)\n"), std::string::npos);

    // One Undo takes back the read: findings and the case number.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(StateOf("B"), 2);
    EXPECT_EQ(net->caseposn, 2);
}

TEST_F(CaseCommandsTest, AnIdNotInTheFileIsAskedAgain) {
    WriteWholeFile(Path("ids.cas"), "IDnum A\n10 yes\n20 no\n");
    display.ScriptTexts({Path("ids.cas").c_str(), "15", "20"});
    EXPECT_EQ(ReportsOf([&] { ReadCaseCommand_bn(net, nullptr, false); }), std::vector<int32_t>{-2381});
    EXPECT_EQ(StateOf("A"), 1);
    EXPECT_EQ(net->caseposn, 1);
    ReadCaseCommand_bn(net, nullptr, true);
    EXPECT_NE(display.messages.find("Case 10 read from file " + Path("ids.cas") + " (1/2)\n"), std::string::npos);

    // Cancelling the question ends the command.
    display.ScriptTexts({Path("ids.cas").c_str(), nullptr});
    ReadCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_EQ(StateOf("A"), 0);
}

TEST_F(CaseCommandsTest, NoticesSayWhatTheCaseBrought) {
    WriteWholeFile(Path("other.cas"), "Q Zed\nfoo 1\n");
    display.ScriptTexts({Path("other.cas").c_str()});
    EXPECT_EQ(ReportsOf([&] { ReadCaseCommand_bn(net, nullptr, false); }), std::vector<int32_t>{-2310});
    EXPECT_NE(display.messages.find("Case file '" + Path("other.cas") + "' referred to these nodes not in net 'Cases':\n  Q, Zed\n"),
              std::string::npos);

    WriteWholeFile(Path("one.cas"), "A B\nyes Low\n");
    display.ScriptTexts({Path("one.cas").c_str(), Path("one.cas").c_str()});
    EXPECT_EQ(ReportsOf([&] { ReadCaseCommand_bn(net, List({"A"}), false); }), std::vector<int32_t>{-2301});
    EXPECT_EQ(StateOf("A"), 0);
    EXPECT_EQ(StateOf("B"), -3);
    EXPECT_EQ(ReportsOf([&] { ReadCaseCommand_bn(net, List({"A"}), false); }), std::vector<int32_t>{-2283});

    WriteWholeFile(Path("none.cas"), "A B\n// nothing\n");
    display.ScriptTexts({Path("none.cas").c_str()});
    EXPECT_EQ(ReportsOf([&] { ReadCaseCommand_bn(net, nullptr, false); }), std::vector<int32_t>{-2380});
}

TEST_F(CaseCommandsTest, SaveCaseWritesTheFindingsAsAOneCaseFile) {
    // Likelihood findings are not saved.
    const float likelihood[] = {0.2f, 0.8f};
    EnterNodeLikelihood_bn(Node("A"), likelihood);
    display.ScriptTexts({Path("saved.cas").c_str()});
    EXPECT_EQ(ReportsOf([&] { SaveCaseCommand_bn(net, nullptr, false); }), std::vector<int32_t>{-2298});
    EXPECT_STREQ(LastText(), "there are no (nonlikelihood) findings entered");
    EXPECT_EQ(display.files.back().defaultext, ".cas");

    EnterFinding_bn(Node("B"), 2);
    EnterNodeValue_bn(Node("X"), 0.25);
    display.ScriptTexts({Path("saved.cas").c_str()});
    EXPECT_EQ(ReportsOf([&] { SaveCaseCommand_bn(net, List({"A", "B", "X"}), false); }), std::vector<int32_t>{-2299});
    EXPECT_EQ(ReadWholeFile(Path("saved.cas")), "B\tX\n\"Very high\"\t0.25\n");
    EXPECT_EQ(net->caseposn, 0);
    ASSERT_NE(net->caseindex, nullptr);
    EXPECT_EQ(net->caseindex->numcases, 1);

    // The net's own one-case file is written again without a question.
    const size_t asked = display.files.size();
    RetractNodeFindings_bn(Node("B"));
    EnterFinding_bn(Node("B"), 1);
    SaveCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), asked);
    EXPECT_EQ(ReadWholeFile(Path("saved.cas")), "B\tX\nHigh\t0.25\n");
}

TEST_F(CaseCommandsTest, SaveCaseNeverRecreatesAFileOfManyCasesWithoutAsking) {
    // An index of three cases, from reading one of them.
    WriteWholeFile(Path("three.cas"), "A\nyes\nno\nyes\n");
    display.ScriptTexts({Path("three.cas").c_str(), "2"});
    ReadCaseCommand_bn(net, nullptr, false);
    ASSERT_EQ(net->caseindex->numcases, 3);
    size_t asked = display.files.size();
    SaveCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), asked + 1);
    EXPECT_EQ(abortstate_ut, USER_ABORT);  // nothing scripted: cancelled
    EXPECT_EQ(ReadWholeFile(Path("three.cas")), "A\nyes\nno\nyes\n");

    // Cases appended through the interface leave the count unknown: it is counted first.
    abortstate_ut = 0;
    RetractNodeFindings_bn(Node("A"));
    EnterFinding_bn(Node("A"), 0);
    ASSERT_GE(WriteCase_bn(List({"A"}), Spec("appended.cas"), -1, -1), 0);
    ASSERT_GE(WriteCase_bn(List({"A"}), Spec("appended.cas"), -1, -1), 0);
    asked = display.files.size();
    SaveCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), asked + 1);
    EXPECT_EQ(ReadWholeFile(Path("appended.cas")), "A\nyes\nyes\n");

    // A file that can no longer be read is not taken for a one-case file either.
    abortstate_ut = 0;
    ASSERT_GE(WriteCase_bn(List({"A"}), Spec("gone.cas"), -1, -1), 0);
    std::remove(Path("gone.cas").c_str());
    asked = display.files.size();
    SaveCaseCommand_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), asked + 1);
}

}  // namespace
