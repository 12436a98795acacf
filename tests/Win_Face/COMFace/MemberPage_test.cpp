// The member page of the checkout is the one the type library and the tables of reports
// give; a page that differs is written beside the test program for the author to look at
// and copy over.
#include "Win_Face/COMFace/MemberPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string PAGE = std::string(TARVEK_FIXTURES_DIR) + "/../../AUTOMATION.md";

TEST(MemberPageTest, TheCheckoutsPageIsTheOneTheTypeLibraryGives) {
    const std::string made = AutomationMemberPage_fc();
    std::ifstream in(PAGE);
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() != made) {
        std::ofstream("AUTOMATION.md") << made;
        FAIL() << PAGE << " is not the page the type library gives: copy "
               << std::filesystem::absolute("AUTOMATION.md") << " over it";
    }
}

// What a client author reads for a member: its kind, each argument's name, type and bus type;
// the enumerator a list gives, with its members; and the calls by id beside those by name.
TEST(MemberPageTest, AMemberReadsWithItsKindArgumentsAndBusTypes) {
    const std::string page = AutomationMemberPage_fc();
    for (const char* row : {
             "| NewNode | method (1) | Name: Text `s`, num_states: Int32 `i`, style: Int32 `i` | IBNode `o` |",
             "| AutoUpdate | put (4) | value: Int16 `n` | none |",
             "| Remove | method (1) | index: Any `v` (optional) | IBNode `o` |",
             "| _NewEnum | get (2) | none | IUnknown `o` |",
             "| Next | method (1) | count: Int32 `i` | Any `v` |",
             "| Reset | method (1) | none | none |",
             "| NoFinding | -8 |",
             "- `InvokeId(id i, kind y, args av)",
             "- `IdsOfNames(names as) → ids ai`",
             "`CreateInstance(iid)`",
         })
        EXPECT_NE(page.find(row), std::string::npos) << row;
    EXPECT_NE(page.find("without regard to case"), std::string::npos);
}

// What a client author reads of a member's reports: their numbers in its row, each number's
// text once in the table of reports, as a client gets it (markers replaced).
TEST(MemberPageTest, AMemberListsItsReportsAndTheTableGivesTheirTexts) {
    const std::string page = AutomationMemberPage_fc();
    for (const char* row : {
             "| Insert the given node at the given index.  Not passing 'index' adds it to the end. | -5143, -5110, "
             "-5144, -5347, -5304, -5305, -5306, -5121, -5206, -5207 |",
             "| Version | get (2) | none | Int32 `i` | Version number of Tarvek (multiplied by 100, so version 1.34 "
             "would return 134) | none |",
             "| -5144 | damaged or deleted BNode passed |",
             "| -5347 | can't change an item of this bnodes, because it is a constant list |",
             "| -5505 | argument 'kind' passed for node '%s' is ADVERSARY_NODE, but that is not supported yet |",
             "| -5505 | argument 'kind' passed for node '%s' is DISCONNECT_NODE, but link disconnection must be done "
             "with SwitchNodeParent_bn or DuplicateNodes_bn |",
         })
        EXPECT_NE(page.find(row), std::string::npos) << row;
    const size_t table = page.find("\n## Reports\n");
    ASSERT_NE(table, std::string::npos);
    EXPECT_EQ(page.find("| -5144 |", table), page.rfind("| -5144 |"));  // one line a text
    EXPECT_NE(page.find("-5580 \"uncaught exception\"", table), std::string::npos);
}

} // namespace
