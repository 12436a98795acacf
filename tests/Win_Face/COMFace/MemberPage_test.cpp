// The member page of the checkout is the one the type library gives; a page that differs
// is written beside the test program for the author to look at and copy over.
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

// What a client author reads for a member: its kind, each argument's name, type and bus type.
TEST(MemberPageTest, AMemberReadsWithItsKindArgumentsAndBusTypes) {
    const std::string page = AutomationMemberPage_fc();
    for (const char* row : {
             "| NewNode | method (1) | Name: Text `s`, num_states: Int32 `i`, style: Int32 `i` | IBNode `o` |",
             "| AutoUpdate | put (4) | value: Int16 `n` | none |",
             "| Remove | method (1) | index: Any `v` (optional) | IBNode `o` |",
             "| NoFinding | -8 |",
         })
        EXPECT_NE(page.find(row), std::string::npos) << row;
    EXPECT_EQ(page.find("_NewEnum"), std::string::npos); // restricted: no member for clients to call
    EXPECT_NE(page.find("without regard to case"), std::string::npos);
}

} // namespace
