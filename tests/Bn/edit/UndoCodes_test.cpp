#include "Bn/edit/UndoCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "support/EnvFixture.h"

namespace {

struct Code {
    std::string name;
    int32_t number;
};

// The codes of the list as its header writes them: a number, or a command's number by name.
std::vector<Code> codesOfTheList(const std::string& header) {
    std::vector<Code> codes;
    const std::regex row(R"(^\s*(\w+) = (\d+|cmd::(\w+)),)");
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        int32_t number = -1;
        if (m[3].matched) {
            for (const cmd::Entry& e : cmd::All)
                if (m[3] == e.name) number = e.number;
        } else {
            number = std::atoi(m[2].str().c_str());
        }
        codes.push_back({m[1], number});
    }
    return codes;
}

class UndoCodesTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitCommandNames_fc();
    }
};

// Undo and redo name their step by its code through the command-name table: a code added to
// the list without its row there would be offered as "Undo #4999".
TEST_F(UndoCodesTest, EveryCodeHasItsNameRow) {
    const char* root = std::getenv("TARVEK_SOURCE_DIR");
    if (!root) GTEST_SKIP() << "TARVEK_SOURCE_DIR names no source tree";
    std::ifstream in(std::string(root) + "/Bn/edit/UndoCodes.h");
    ASSERT_TRUE(in) << "no Bn/edit/UndoCodes.h under " << root;
    std::stringstream header;
    header << in.rdbuf();
    const std::vector<Code> codes = codesOfTheList(header.str());
    // The list is read whole: its first, a command's and its last code.
    ASSERT_GE(codes.size(), 60u);
    EXPECT_EQ(codes.front().number, NODE_NAME_UNDO);
    EXPECT_EQ(codes.back().number, REMOVE_NULL_LINKS_COMPOUND);
    char buf[COMMAND_NAME_BUF_LEN_fc];
    for (const Code& code : codes) {
        ASSERT_GE(code.number, 0) << code.name << " names no command of the list";
        EXPECT_NE(CommandName_fc(code.number, buf), buf)
            << code.name << " (" << code.number << ") has no row in the command-name table";
    }
}

}  // namespace
