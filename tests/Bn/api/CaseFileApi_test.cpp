// Case files through the programming interface: the format settings and their refusals,
// WriteCase_bn's exact bytes on both routes, its failures, ReadCase_bn's walk through a
// file, and cases written and read back under every format setting and for real nets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/CaseFileApi.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/io/CaseFileIndex.h"
#include "support/CaseFiles.h"
#include "support/NetFindings.h"

namespace {

using CaseFileApiTest = CaseFileFixture;

// ---- Settings ----

struct SettingStep {
    bool delimiter;  // else the missing-data character
    char newchar;
    // What the setter must answer. For a refused step this is the value that stays in force.
    char previous;
    int32_t report;  // 0 when taken
};

TEST_F(CaseFileApiTest, SettingsRefuseWhatWouldNotReadBackAndAnswerThePreviousValue) {
    // The steps build on each other, so their order matters. An absent missing-data character is
    // refused while the delimiter is a tab, taken once it is a comma, and then blocks the way back
    // to a tab or space until '?' replaces it. The last steps return to a tab and '*', where the
    // list began.
    const SettingStep steps[] = {
        {false, 0, '*', -5577},    {false, ' ', '*', -5577}, {true, ',', '\t', 0},
        {false, 0, '*', 0},        {true, '\t', ',', -5575}, {true, ' ', ',', -5575},
        {true, 'x', ',', -5574},   {false, ' ', 0, 0},       {false, 'a', ' ', -5576},
        {false, '?', ' ', 0},      {true, ' ', ',', 0},      {true, '\t', ' ', 0},
        {false, '*', '?', 0},
    };
    for (const SettingStep& step : steps) {
        const char before = step.delimiter ? CaseFileDelimChar_pz : MissingDataChar_pz;
        char previous = 0;
        const std::vector<int32_t> reports = ReportsOf([&] {
            previous = step.delimiter ? SetCaseFileDelimChar_pz(step.newchar, env)
                                      : SetMissingDataChar_pz(step.newchar, env);
        });
        const char after = step.delimiter ? CaseFileDelimChar_pz : MissingDataChar_pz;
        SCOPED_TRACE(testing::Message() << (step.delimiter ? "delimiter " : "missing ") << int(step.newchar));
        EXPECT_EQ(previous, step.previous);
        // A refused step must leave the setting as it was, and a taken one must put the new
        // character in place.
        EXPECT_EQ(after, step.report ? before : step.newchar);
        EXPECT_EQ(reports, step.report ? std::vector<int32_t>{step.report} : std::vector<int32_t>{});
    }
    // The steps after the refusal of 'a' are all taken and make no report, so the last text is
    // still the one that shows that character.
    EXPECT_NE(std::string(LastText()).find("it is a"), std::string::npos) << LastText();
}

TEST_F(CaseFileApiTest, SettingsShowCharactersPrintablyAndTakeAnythingAtNoCheck) {
    // A control character appears in the report as a backslash code, \01 here, and the 0 and the
    // tab of the next report as \00 and \t, so that the text stays readable.
    SetMissingDataChar_pz('\x01', env);
    EXPECT_STREQ(LastText(), "argument 'newchar' must be '*', '?', a space or absent (0) (it is \\01)");
    SetMissingDataChar_pz(0, env);
    EXPECT_STREQ(LastText(),
                 "argument 'newchar' cannot be absent (0) or a space (it is \\00), unless the delimeter is a "
                 "comma (it is \\t)");
    // Without an environment there is no place to keep the report, so it is looked for in the log.
    // The call still answers the current delimiter and changes nothing.
    EXPECT_TRUE(LoggedBy([&] { EXPECT_EQ(SetCaseFileDelimChar_pz(',', nullptr), '\t'); }).find("5100") !=
                std::string::npos);
    EXPECT_EQ(CaseFileDelimChar_pz, '\t');

    ArgumentChecking_pz(NoCheck, env);
    // At NoCheck neither the NULL environment nor the unusual character stops the call, and the
    // answer is still the previous delimiter.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(SetCaseFileDelimChar_pz(';', nullptr), '\t'); }), std::vector<int32_t>{});
    EXPECT_EQ(CaseFileDelimChar_pz, ';');
}

// ---- Writing ----

TEST_F(CaseFileApiTest, WriteCaseMakesTheFileWithItsHeader) {
    EnterFinding_bn(Node("A"), 0);
    const int64_t position = WriteCase_bn(List({"A", "B"}), Spec("new.cas"), 7, 1);
    const std::string header = " IDnum\tNumCases\tA\tB\n";
    EXPECT_EQ(ReadWholeFile(Path("new.cas")), header + "7\t1\tyes\t*\n");
    // The answer is the byte offset of the case's line, not of the end of the file. In a new file
    // the case follows the header directly, so the offset equals the header's length.
    EXPECT_EQ(position, static_cast<int64_t>(header.size()));
    EXPECT_EQ(net->caseposn, -1);
    ASSERT_NE(net->caseindex, nullptr);
    EXPECT_EQ(net->caseindex->filename, Path("new.cas"));
    // Writing makes the net remember which file it used, but the positions of its cases are not
    // yet indexed.
    EXPECT_FALSE(net->caseindex->indexed());

    // The comma has to be set first: an absent missing-data character is refused while the
    // delimiter is a tab.
    SetCaseFileDelimChar_pz(',', env);
    SetMissingDataChar_pz(0, env);
    // An ID and a count of -1 mean that neither is given, so a new file gets no columns for them.
    // The header "A,B" and its line end take 4 bytes, which is the offset answered, and B's
    // missing value is an empty field.
    EXPECT_EQ(WriteCase_bn(List({"A", "B"}), Spec("comma.cas"), -1, -1), 4);
    EXPECT_EQ(ReadWholeFile(Path("comma.cas")), "A,B\nyes,\n");
}

// The file's content before the call, the ID and count passed, and the text that must follow the
// old content byte for byte.
struct AppendCase {
    const char* existing;
    int64_t id;
    double count;
    const char* appended;
};

TEST_F(CaseFileApiTest, WriteCaseAppendsByTheColumnsOfTheFile) {
    EnterFinding_bn(Node("A"), 0);
    EnterFinding_bn(Node("C"), 2);
    EnterFinding_bn(Node("B"), 2);
    // The header of the existing file decides which columns are written and in what order, while
    // the delimiter setting in force decides how the new line is separated: files headed with
    // spaces or commas still get tabs. A column that matches no node, such as Q, gets the
    // missing-data character, and a lone carriage return counts as a line end. An empty file is
    // treated like a new one and gets a header.
    const AppendCase cases[] = {
        // A column of a node not given is blanked; ID and count without columns are dropped.
        {"C\tA\n#0\tno\n", 5, 2, "*\tyes\n"},
        {" IDnum\tA\n1\tno\n", -1, -1, "*\tyes\n"},
        {" IDnum\tA\n1\tno\n", 9, 3, "9\tyes\n"},
        {"IDnum NumCases A\n", 9, 3, "9\t3\tyes\n"},
        {"NumCases,Q,A\n", 9, 0.5, "0.5\t*\tyes\n"},
        // A last line without its line end gets one first.
        {"A\nno", -1, -1, "\nyes\n"},
        {"A\r\nno\r", -1, -1, "yes\n"},
        {"// made by hand\n\nA B\n", -1, -1, "yes\t\"Very high\"\n"},
        {"", 4, -1, " IDnum\tA\tB\n4\tyes\t\"Very high\"\n"},
    };
    int n = 0;
    for (const AppendCase& c : cases) {
        const std::string name = "append" + std::to_string(n++) + ".cas";
        WriteWholeFile(Path(name), c.existing);
        const int64_t position = WriteCase_bn(List({"A", "B"}), Spec(name), c.id, c.count);
        const std::string written = ReadWholeFile(Path(name));
        EXPECT_EQ(written, std::string(c.existing) + c.appended) << c.existing;
        // The position is that of the case's own line.
        std::string appended = c.appended;
        // Without its final line end, the text after the last remaining '\n' is the case's own
        // line: "\nyes\n" gives "yes". When no '\n' remains, rfind answers npos, and npos + 1
        // wraps to 0, so the whole text is taken.
        appended.pop_back();
        EXPECT_EQ(written.substr(static_cast<size_t>(position)), appended.substr(appended.rfind('\n') + 1) + "\n")
            << c.existing;
    }
}

TEST_F(CaseFileApiTest, RealsKeepSixDigitsUnlessTheyWouldLeaveTheirState) {
    EnterNodeValue_bn(Node("X"), 3.14159265);
    EnterNodeValue_bn(Node("R"), 2.9999996);
    // To six digits 2.9999996 would be written as 3, which is a threshold and belongs to the next
    // state. Being in state 1 here is what makes the writer keep the extra digits, while X is cut
    // to 3.14159.
    ASSERT_EQ(Node("R")->finding.state, 1);
    WriteCase_bn(List({"X", "R"}), Spec("reals.cas"), -1, -1);
    EXPECT_EQ(ReadWholeFile(Path("reals.cas")), "X\tR\n3.14159\t2.9999996\n");
}

TEST_F(CaseFileApiTest, AFullDiskIsAFailureAndSetsNoIndex) {
    EnterFinding_bn(Node("A"), 1);
    // On Linux /dev/full can be opened, but writing to it fails for lack of space. The failure
    // therefore comes from the writing and not from the opening.
    EXPECT_EQ(WriteCase_bn(List({"A"}), Spec("/dev/full"), 1, -1), -1);
    EXPECT_EQ(net->caseindex, nullptr);
    EXPECT_EQ(lasterror_sy(env)->number, -2470);
}

TEST_F(CaseFileApiTest, WriteCaseRefusesEachArgumentAtItsLevel) {
    filespec* fs = Spec("args.cas");
    bndlist* list = List({"A"});
    struct ArgCase {
        const bndlist* nodes;
        filespec* fs;
        int64_t id;
        double count;
        int32_t report;
    };
    // For the ID and the count, -1 means not given and is taken, whereas -2 and -0.5 are refused.
    // A node listed twice is no error here, unlike in an elimination order.
    const ArgCase cases[] = {
        {nullptr, fs, -1, -1, -5110}, {list, nullptr, -1, -1, -5103}, {list, fs, -2, -1, -5522},
        {list, fs, -1, -0.5, -5523},  {List({"A", "A"}), fs, -1, -1, 0},
    };
    for (const ArgCase& c : cases) {
        int64_t result = 0;
        const std::vector<int32_t> reports = ReportsOf([&] { result = WriteCase_bn(c.nodes, c.fs, c.id, c.count); });
        // The answer must be -1 exactly when a report is expected, since a case that was written
        // has an offset of 0 or more.
        EXPECT_EQ(result == -1, c.report != 0) << c.report;
        EXPECT_EQ(reports, c.report ? std::vector<int32_t>{c.report} : std::vector<int32_t>{});
    }
    // Below QuickCheck only what memory needs is refused, and silently.
    ArgumentChecking_pz(NoCheck, env);
    // A NULL list cannot be walked, so it is refused even here, but without a report. The negative
    // ID and count below do no harm to memory and are let through.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(WriteCase_bn(nullptr, fs, -1, -1), -1); }), std::vector<int32_t>{});
    EXPECT_GE(WriteCase_bn(list, fs, -7, -3), 0);
}

// ---- Reading ----

TEST_F(CaseFileApiTest, ReadCaseWalksAFileToItsEnd) {
    // Mixes what a reader has to skip: line comments, a block comment before the ID, blank lines
    // and a comment after the last value, all with CRLF line ends.
    WriteWholeFile(Path("walk.cas"),
                   "// cases\r\n IDnum\tA\tB\r\n\r\n/* first */ 11\tyes\tLow\r\n// between\r\n\r\n12\tno\t*\r\n"
                   "13\t*\t\"Very high\"   // last\r\n");
    filespec* fs = Spec("walk.cas");
    struct Expected {
        int64_t id;
        intstate a, b;
    };
    // State -3 is what a node holds when its field is '*', that is, no finding. Each read must
    // also clear what the case before it entered: A is 1 after case 12 and -3 after case 13.
    const Expected expected[] = {{11, 0, 0}, {12, 1, -3}, {13, -3, 2}};
    // A new file record's next case is the file's first.
    int64_t posn = NEXT_CASE;
    std::vector<int64_t> positions;
    for (const Expected& e : expected) {
        int64_t id = -1;
        ReadCase_bn(&posn, fs, List({"A", "B"}), &id, nullptr);
        positions.push_back(posn);
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(Node("A")->finding.state, e.a) << e.id;
        EXPECT_EQ(Node("B")->finding.state, e.b) << e.id;
        // The call replaced posn with the position of the case it read, and passing that back
        // would read the same case again. Asking for the next case has to be renewed each time.
        posn = NEXT_CASE;
    }
    EXPECT_EQ(net->caseposn, -1);
    ReadCase_bn(&posn, fs, List({"A"}), nullptr, nullptr);
    // Running past the last case is not an error: posn comes back as NO_MORE_CASES without a
    // finding being needed from the file. Passing that value in again is what gets reported.
    EXPECT_EQ(posn, NO_MORE_CASES);
    EXPECT_EQ(ReportsOf([&] { ReadCase_bn(&posn, fs, List({"A"}), nullptr, nullptr); }),
              std::vector<int32_t>{-2358});

    // A stored position reads its case again; one Undo puts back the findings before it.
    int64_t second = positions[1];
    int64_t id = -1;
    EnterFinding_bn(Node("A"), 0);
    // An arbitrary position, different from what reading leaves behind, so that the Undo can be
    // seen to restore it together with the findings.
    net->caseposn = 4;
    const std::vector<FindingCopy> before = FindingsOf(net);
    ReadCase_bn(&second, fs, List({"A", "B"}), &id, nullptr);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(Node("A")->finding.state, 1);
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(FindingsOf(net), before);
    EXPECT_EQ(net->caseposn, 4);
    // The Undo covers the findings and the case position, but the net still remembers the file it
    // read from.
    ASSERT_NE(net->caseindex, nullptr);
    EXPECT_EQ(net->caseindex->filename, Path("walk.cas"));
}

TEST_F(CaseFileApiTest, ReadCaseOfAFileWithoutCases) {
    WriteWholeFile(Path("empty.cas"), "A\tB\n\n// none\n");
    int64_t posn = FIRST_CASE;
    ReadCase_bn(&posn, Spec("empty.cas"), List({"A"}), nullptr, nullptr);
    EXPECT_EQ(posn, NO_MORE_CASES);
    // With a NULL position there is nowhere to answer NO_MORE_CASES, so the lack of a case becomes
    // a report instead.
    EXPECT_EQ(ReportsOf([&] { ReadCase_bn(nullptr, Spec("empty.cas"), List({"A"}), nullptr, nullptr); }),
              std::vector<int32_t>{-2359});
    EXPECT_EQ(ReportsOf([&] { ReadCase_bn(&posn, nullptr, nullptr, nullptr, nullptr); }), std::vector<int32_t>{-5103});
}

TEST_F(CaseFileApiTest, AddingOrRemovingANodeDropsTheIndex) {
    EnterFinding_bn(Node("A"), 0);
    ASSERT_GE(WriteCase_bn(List({"A"}), Spec("drop.cas"), -1, -1), 0);
    ASSERT_NE(net->caseindex, nullptr);
    // Set by hand so that the change to -2 can be told from a position that was never touched.
    net->caseposn = 3;
    NewNode_bn("Added", 2, net);
    EXPECT_EQ(net->caseindex, nullptr);
    EXPECT_EQ(net->caseposn, -2);

    // The added node dropped the index, so a second write makes a new one for the deletion to
    // drop.
    ASSERT_GE(WriteCase_bn(List({"A"}), Spec("drop.cas"), -1, -1), 0);
    DeleteNode_bn(Node("Added"));
    EXPECT_EQ(net->caseindex, nullptr);
    EXPECT_EQ(net->caseposn, -2);
}

// ---- Round trips ----

// One random finding per node: states by name or number, reals on and beside thresholds,
// and missing values.
void EnterRandomFindings(bnet* net, std::mt19937& random) {
    // Nodes skipped below must end up without a finding, not with the one left from the round
    // before.
    RetractAllFindings_bn(net);
    // Values such as 0.9999999 and 9.99999999 would round up onto a threshold at six digits and
    // change state, so they exercise the writer's longer form. The value 1.0000001 may be
    // shortened to 1, as it stays in its state.
    const double reals[] = {0, 1, 3, 10, 0.9999999, 1.0000001, 2.9999996, 3.14159265, 7.5, 1e-9, 9.99999999};
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes[i];
        if (random() % 4 == 0) continue;
        if (node->var.IsContinuous())
            EnterNodeValue_bn(node, reals[random() % std::size(reals)]);
        else
            EnterFinding_bn(node, static_cast<intstate>(random() % node->var.numstates));
    }
}

TEST_F(CaseFileApiTest, CasesReadBackAsWrittenUnderEverySetting) {
    const std::pair<char, char> settings[] = {{'\t', '*'}, {'\t', '?'}, {' ', '*'}, {' ', '?'},
                                              {',', '*'},  {',', '?'},  {',', ' '}, {',', 0}};
    std::mt19937 random(31);
    for (const auto& [delimiter, missing] : settings) {
        // Each of the missing-data characters used here is accepted beside a comma, so the comma
        // serves as a stepping stone. Going straight to a tab while the character is absent, or
        // making it absent while the delimiter is a tab, would be refused.
        SetCaseFileDelimChar_pz(',', env);
        SetMissingDataChar_pz(missing, env);
        SetCaseFileDelimChar_pz(delimiter, env);
        ASSERT_EQ(CaseFileDelimChar_pz, delimiter);
        ASSERT_EQ(MissingDataChar_pz, missing);
        // The name is built from the character codes, 942 for a tab and '*', so each setting has
        // its own file. Writing appends, and a shared file would mix cases of different settings.
        const std::string name = "trip" + std::to_string(int(delimiter)) + std::to_string(int(missing)) + ".cas";
        std::vector<std::vector<FindingCopy>> written;
        for (int k = 0; k < 12; ++k) {
            EnterRandomFindings(net, random);
            written.push_back(FindingsOf(net));
            // The counts are 0.5, 1.5 and 2.5 in turn, all exact in binary, so they can be
            // compared for equality when read back.
            ASSERT_GE(WriteCase_bn(&net->nodes, Spec(name), k, k % 3 + 0.5), 0);
        }
        filespec* fs = Spec(name);
        int64_t posn = FIRST_CASE;
        for (int k = 0; k < 12; ++k) {
            int64_t id = -1;
            double count = -1;
            ReadCase_bn(&posn, fs, &net->nodes, &id, &count);
            posn = NEXT_CASE;
            EXPECT_EQ(id, k);
            EXPECT_EQ(count, k % 3 + 0.5);
            const std::vector<FindingCopy> read = FindingsOf(net);
            for (size_t i = 0; i < read.size(); ++i) {
                SCOPED_TRACE(testing::Message() << name << " case " << k << " node " << net->nodes[i]->var.name);
                EXPECT_EQ(read[i].state, written[k][i].state);
                // States must match exactly, but values may lose digits: rounding to six
                // significant digits moves a number by at most 5e-6 of its size. The undefined
                // marker stands for no value and is compared exactly.
                if (written[k][i].value == UNDEF_DBL)
                    EXPECT_EQ(read[i].value, UNDEF_DBL);
                else
                    EXPECT_NEAR(read[i].value, written[k][i].value, 5e-6 * std::fabs(written[k][i].value));
            }
        }
        // posn is NEXT_CASE after the loop, so this thirteenth read must find the end of the file,
        // which shows that no extra line was written.
        ReadCase_bn(&posn, fs, &net->nodes, nullptr, nullptr);
        EXPECT_EQ(posn, NO_MORE_CASES) << name;
    }
}

class SharedNetCasesTest : public CaseFileFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedNetCasesTest, FindingsOfARealNetReadBackTheSame) {
    const std::string name = GetParam();
    const std::string path = std::string(TARVEK_NETS_DIR) + "/" + name;
    inchanrec_sy* chan = openinchan_sy((path + ".dne").c_str(), "rb", FROM_FILE);
    bnet* real = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    ASSERT_NE(real, nullptr);
    // The net file may hold findings of its own, and these would mix with those entered from the
    // findings file.
    RetractAllFindings_bn(real);
    std::ifstream findings(path + ".findings");
    std::string nodename, statename;
    while (findings >> nodename >> statename) {
        bnode* node = FindNodeNamed_bn(nodename.c_str(), real);
        ASSERT_NE(node, nullptr) << nodename;
        for (intstate s = 0; s < node->var.numstates; ++s)
            if (statename == node->var.states[s]) EnterFinding_bn(node, s);
    }
    const std::vector<FindingCopy> entered = FindingsOf(real);
    EXPECT_GE(WriteCase_bn(&real->nodes, Spec(name + ".cas"), -1, -1), 0);
    // Cleared so that the comparison below depends on what is read from the case file and not on
    // findings still in place.
    RetractAllFindings_bn(real);
    // The file holds a single case, so no position is needed to say which one to read.
    ReadCase_bn(nullptr, Spec(name + ".cas"), &real->nodes, nullptr, nullptr);
    EXPECT_EQ(FindingsOf(real), entered);
    // This net was read by the test itself and is separate from the fixture's net, so the test
    // frees it.
    FreeNetWithViews_bn(real);
}

INSTANTIATE_TEST_SUITE_P(Nets, SharedNetCasesTest, ::testing::Values("asia", "alarm", "insurance", "hailfinder", "pigs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
