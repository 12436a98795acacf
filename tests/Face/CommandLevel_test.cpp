#include "Face/CommandLevel.h"

#include <gtest/gtest.h>

#include "Face/Messages.h"
#include "support/EnvFixture.h"

namespace {

using Kind = DisplayKind_fc;

class CommandLevelTest : public EnvFixture {};

// The first three level-2 messages of a command sound one by one; more of them make the
// outermost command's end sound once more. Nested commands neither reset nor sound.
TEST_F(CommandLevelTest, OutermostCommandCountsAndSoundsItsWarnings) {
    ShowMessages(false);
    for (int messages : {3, 4, 6}) {
        display.Reset();
        MessageBeepCount_fc = 9; // left from an earlier command
        EnterUserCommand_fc();
        EXPECT_EQ(MessageBeepCount_fc, 0);
        EnterUserCommand_fc();
        for (int i = 0; i < messages; ++i) ReportMessage_fc(-1, WARNING_SEV, WARNING_SOUND, "w");
        LeaveUserCommand_fc();
        EXPECT_EQ(MessageBeepCount_fc, messages);
        EXPECT_EQ(display.CountOf(Kind::WarningBeep), 3) << messages;
        LeaveUserCommand_fc();
        EXPECT_EQ(display.CountOf(Kind::WarningBeep), messages > 3 ? 4 : 3) << messages;
        EXPECT_EQ(UserCommandLevel_pz, 0);
    }
}

TEST_F(CommandLevelTest, LeavingWithoutACommandIsAnInternalError) {
    ExpectInternalErrors();
    LeaveUserCommand_fc();
    EXPECT_EQ(UserCommandLevel_pz, 0);
}

} // namespace
