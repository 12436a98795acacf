// Template dialogs on the headless platform: the dialog keys (focus order, Enter, Esc,
// mnemonics), the end of the modal loop, and the dialog resources' reading.
#include "Platform/Dialog.h"

#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "support/ScopedPlatform.h"

#include <functional>

using namespace platform;

namespace {

// The tests parse this template, run it with runDialog while a headless callback presses keys, and
// compare what the dialog procedure recorded in `seen`. The results depend on message order: key
// presses are queued first, then a Notice, and the commands that the keys cause come after that.
// The last test leaves the dialogs alone and checks how the parser treats malformed resource text.
const char* const TEXT = R"(
dialog 7 "Test" "MS Sans Serif" 8 100 60
  text 1 "&Name:" 5 5 40 10
  edit 10 "" 5 15 90 12
  button 20 "&Go" 5 40 30 14 default
  button 21 "&Stop" 40 40 30 14
  button 2 "Cancel" 70 40 30 14
end
)";

struct Seen {
    // DialogKeys also stores the focus here, as a negated id with false, so that it cannot be
    // taken for a command: focus on item 10 is {-10, false}.
    std::vector<std::pair<int32_t, bool>> commands; // id, from a control
};
Seen seen;

bool recordingProc(WindowId dialog, Message& msg) {
    if (msg.kind != Msg::Command) return false;
    const CommandP& c = msg.as<CommandP>();
    seen.commands.push_back({c.id, bool(c.control)});
    // Item 2 ends the dialog only when no control sent it, which is how Esc arrives. Other
    // commands are recorded and the dialog stays open.
    if (c.id == 21 || (c.id == 2 && !c.control)) closeModal(dialog, c.id);
    return true;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ErrorList errors;
        useResources(Resources::parse(TEXT, errors));
        ASSERT_TRUE(errors.empty());
        seen = {};
    }
    // An empty set replaces the template, so later tests cannot find dialog 7.
    void TearDown() override { useResources(Resources{}); }
    ScopedPlatform platform;
};

TEST_F(DialogTest, DialogKeys) {
    struct Row {
        const char* name;
        std::vector<std::pair<KeyCode, uint8_t>> keys;
        int32_t focusid; // the item focused before the closing Stop
        // Only the commands caused by the keys; the focus note and the closing 21 are added when
        // the row is checked.
        std::vector<std::pair<int32_t, bool>> commands;
    };
    // The focus order is 10, 20, 21, 2, so Tab from the edit reaches 20 and Shift+Tab wraps round
    // to 2.
    const Row rows[] = {
        {"the edit has the first focus", {}, 10, {}},
        {"Tab skips the label", {{key::Tab, NoMods}}, 20, {}},
        {"Shift+Tab wraps back", {{key::Tab, ShiftMod}}, 2, {}},
        {"Enter is the default button", {{key::Enter, NoMods}}, 10, {{20, true}}},
        {"a letter in the edit is typing", {{'G', NoMods}}, 10, {}},
        {"Alt+letter clicks its button", {{'G', AltMod}}, 10, {{20, true}}},
        {"a label's mnemonic focuses the next item", {{key::Tab, NoMods}, {'N', AltMod}}, 10, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole table, so each row has to clear the record itself.
        seen = {};
        headless::answerDialog(7, [&](WindowId dialog) {
            for (auto [k, mods] : row.keys) headless::key(dialog, k, mods);
            // Runs once the keys were taken: notes the focus, then stops.
            postTo(dialog, Message{dialog, Msg::Notice, {}, 0, {}});
        });
        auto proc = [](WindowId dialog, Message& msg) {
            if (msg.kind == Msg::Notice) {
                seen.commands.push_back({-idOf(focusedItem(dialog)), false});
                // This click's command queues behind any that the keys posted, so 21 is recorded
                // last and ends the loop.
                clickItem(dialog, 21);
                return true;
            }
            return recordingProc(dialog, msg);
        };
        EXPECT_EQ(runDialog(7, {}, proc, nullptr), 21);
        // The focus is noted first: the keys' commands are posted while the keys are taken.
        std::vector<std::pair<int32_t, bool>> expected{{-row.focusid, false}};
        // For the Enter row the full record is {-10, false}, {20, true}, {21, true}.
        expected.insert(expected.end(), row.commands.begin(), row.commands.end());
        expected.push_back({21, true});
        EXPECT_EQ(seen.commands, expected);
    }
}

TEST_F(DialogTest, EscIsTwoFromNoControlAndTheDialogGoesAtItsEnd) {
    WindowId dialog;
    headless::answerDialog(7, [&](WindowId d) {
        dialog = d;
        EXPECT_EQ(defaultButton(d), 20);
        EXPECT_TRUE(isWindow(item(d, 10)));
        headless::key(d, key::Esc);
    });
    EXPECT_EQ(runDialog(7, {}, recordingProc, nullptr), 2);
    // False shows that the command came from the key and not from the Cancel button, which has the
    // same id.
    EXPECT_EQ(seen.commands, (std::vector<std::pair<int32_t, bool>>{{2, false}}));
    EXPECT_FALSE(isWindow(dialog));
    EXPECT_EQ(runDialog(8, {}, recordingProc, nullptr), -1); // no such template
}

TEST(DialogResourcesTest, ItemsAndErrors) {
    ErrorList errors;
    Resources r = Resources::parse(R"(
dialog 9 "T" "F" 8 10 10
  text 0 "centred" 1 2 3 4 centre
  knob 1 "x" 1 2 3 4
  button 1 "ok" 1 2 3
end
dialog 10 "no end" "F" 8 10 10
)",
                                   errors);
    ASSERT_NE(r.dialog(9), nullptr);
    // The two bad lines are dropped but the dialog itself survives, while dialog 10, which lacks
    // its end, is discarded whole.
    ASSERT_EQ(r.dialog(9)->items.size(), 1u);
    EXPECT_TRUE(r.dialog(9)->items[0].centred);
    EXPECT_EQ(r.dialog(10), nullptr);
    EXPECT_EQ(errors.size(), 3u); // the knob, the short button, the missing end
}

} // namespace
