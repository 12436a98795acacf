#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "support/EnvFixture.h"

namespace {

class CommandNamesTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitCommandNames_fc();
    }
    char buf[COMMAND_NAME_BUF_LEN_fc];
};

// Whether a command's row is there is asked of every command of the list below; a count
// written here would fail a command added by the recipe without naming it.
TEST_F(CommandNamesTest, TableIsAscendingAndFilledAfresh) {
    const int32_t rows = CommandNames_fc.count;
    ASSERT_GE(rows, static_cast<int32_t>(std::size(cmd::All)) - 1);
    for (int32_t i = 1; i < CommandNames_fc.count; ++i)
        EXPECT_LT(CommandNames_fc.numbers[i - 1], CommandNames_fc.numbers[i]) << i;
    // Filling again starts from an empty table.
    InitCommandNames_fc();
    EXPECT_EQ(CommandNames_fc.count, rows);
}

TEST_F(CommandNamesTest, KnownNumbersGiveTheirNamesOthersTheirNumber) {
    struct Case {
        int32_t number;
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {240, "save", true},
        {-3, "non-existant command", true},
        {8000, "remove null links", true},
        {5010, "remove node(s)", true},
        {5020, "remove node(s)", true},
        {1455, "reverse link", true},
        {241, "#241", false},
        {-4, "#-4", false},
        {8001, "#8001", false},
        {5, "#5", false},
    };
    for (const Case& c : cases) {
        const char* name = CommandName_fc(c.number, buf);
        EXPECT_STREQ(name, c.name) << c.number;
        EXPECT_EQ(name == buf, !c.known) << c.number;
    }
}

// A command added to the list without its row here would show as its number in tooltips and
// undo texts. Go To Line is the one command the table does not name.
TEST_F(CommandNamesTest, EveryCommandOfTheListHasItsName) {
    for (const cmd::Entry& e : cmd::All) {
        const char* name = CommandName_fc(e.number, buf);
        if (e.number == cmd::GoToLine)
            EXPECT_STREQ(name, "#365");
        else
            EXPECT_NE(name, buf) << e.name << " (" << e.number << ") has no row in the command-name table";
    }
}

TEST_F(CommandNamesTest, TipTexts) {
    EXPECT_STREQ(CommandTipText_fc(1310, buf, true), "Add Nature Node (Double-click For Multiple)");
    EXPECT_STREQ(CommandTipText_fc(240, buf, true), "Save");
    EXPECT_STREQ(CommandTipText_fc(3110, buf, true), "View / Edit Relation");
    EXPECT_STREQ(CommandTipText_fc(272, buf, false), "save case (findings)");
    EXPECT_STREQ(CommandTipText_fc(4410, buf, false), "change node finding");
    EXPECT_STREQ(CommandTipText_fc(77, buf, true), "#77");
}

TEST_F(CommandNamesTest, FullTableRefusesMore) {
    ExpectInternalErrors(1);
    while (CommandNames_fc.count < MAX_COMMAND_NAMES_fc) AddCommandName_fc(9000 + CommandNames_fc.count, "x");
    AddCommandName_fc(99999, "one too many");
    EXPECT_EQ(CommandNames_fc.count, MAX_COMMAND_NAMES_fc);
    EXPECT_STREQ(CommandName_fc(99999, buf), "#99999");
}

}  // namespace
