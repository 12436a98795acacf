// Toolbars: images, buttons with their tips, the customisation's steps and notices, the
// arrangement's text, and tips.
#include "Platform/Toolbar.h"

#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <cstdlib>

using namespace platform;

namespace {

// Runs a toolbar against an owner window: ownerProc answers the toolbar's notices from a table of
// three rows and adds a short mark to one string for the customisation notices, so a test can
// compare the whole sequence of questions and reports at once. The fixture empties that string,
// registers the owner's class, makes the frame and then the toolbar on it, in that order because
// each step uses the one before. Other tests cover the saved text of an arrangement and when a tip
// shows.
std::string notices;
// The owner's answer to MayDelete. It sits outside the fixture because ownerProc is a plain
// function with no object to hold it; the customising test flips it between two removals.
bool refuseDelete = false;

// Row 0 is the separator with command 0; row 2 gives a push button with command 102. The row
// number is kept in data, so dataOf can later tell which rows stand on the toolbar and in what
// order.
ToolButton buttonOfRow(int32_t row) {
    ToolButton b;
    b.command = row == 0 ? 0 : 100 + row;
    b.style = row == 0 ? ToolStyle::Separator : ToolStyle::Push;
    b.data = row;
    return b;
}

// For the two May notices 1 permits and 0 forbids; ButtonInfo returns 1 when it has filled in a
// row. Messages other than notices get 0.
intptr_t ownerProc(WindowId, Message& m) {
    if (m.kind != Msg::Notice) return 0;
    const ToolbarP& p = m.as<ToolbarP>();
    switch (p.notice) {
    case ToolbarNotice::ButtonInfo:
        // The 0 for index 3 is what ends the list of available buttons, which therefore has three
        // entries.
        if (p.index >= 3) return 0;
        *p.button = buttonOfRow(p.index);
        *p.text = "row " + std::to_string(p.index);
        return 1;
    case ToolbarNotice::TipText: *p.text = "tip " + std::to_string(p.command); return 1;
    // The mark is written before the answer, so a refused removal leaves "D?" without the "C "
    // that follows a permitted one.
    case ToolbarNotice::MayDelete: notices += "D?"; return refuseDelete ? 0 : 1;
    case ToolbarNotice::MayInsert: notices += "I?"; return 1;
    case ToolbarNotice::Changed: notices += "C "; return 1;
    case ToolbarNotice::Reset:
        notices += "R ";
        // The old buttons go first; adding row 1 to what was there would leave more than the
        // single button the test expects after a reset.
        deleteButtons(p.toolbar);
        addButtons(p.toolbar, {buttonOfRow(1)});
        return 1;
    case ToolbarNotice::BeginAdjust: notices += "["; return 1;
    case ToolbarNotice::EndAdjust: notices += "]"; return 1;
    case ToolbarNotice::Help: notices += "H "; return 1;
    }
    return 0;
}

std::vector<intptr_t> dataOf(ToolbarId t) {
    std::vector<intptr_t> data;
    for (const ToolButton& b : buttonsOf(t)) data.push_back(b.data);
    return data;
}

class ToolbarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        notices.clear();
        refuseDelete = false;
        registerWindowClass({"Owner", ownerProc, false, 0});
        frame = createWindow({WindowKind::TopLevel, "Owner", "", {}, 0, {}, 0});
        toolbar = makeToolbar(frame, 2, true, true, true);
    }
    ScopedPlatform platformScope;
    WindowId frame;
    ToolbarId toolbar;
};

TEST_F(ToolbarTest, ImagesComeFromStripsAndButtonsAskForTheirTips) {
    ErrorList errors;
    // A PNG header is all the core reads: 16 high, 240 and 128 wide.
    auto png = [](char width) {
        // The lengths are given because the literals hold zero bytes, which would otherwise end
        // them early: 8 bytes of signature, 4 of length, 4 of type and the width's upper 3 make
        // 19. The width's low byte follows, then the height in 4 bytes.
        return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0", 19) + width + std::string("\0\0\0\x10", 4);
    };
    useResources(Resources::parse("image 100 \"std.png\"\nimage 110 \"a.png\"\n", errors,
                                  {{"std.png", png(char(240))}, {"a.png", png(char(128))}}));
    EXPECT_TRUE(errors.empty());
    // The result is the index of the first image added. 240 pixels at 16 a cell make 15 images,
    // numbered 0 to 14; the next strip's 128 make 8, starting at 15. Image 16 is thus the second
    // cell of strip 110.
    EXPECT_EQ(addImages(toolbar, 0, 15), 0);
    EXPECT_EQ(addImages(toolbar, 110, 8), 15);
    EXPECT_EQ(addImages(toolbar, 120, 8), -1) << "no such strip";
    ASSERT_EQ(imagesOf(toolbar).size(), 23u);
    EXPECT_EQ(imagesOf(toolbar)[14].bitmap, STANDARD_TOOL_IMAGES);
    EXPECT_EQ(imagesOf(toolbar)[16].cell, 1);
    addButtons(toolbar, {buttonOfRow(0), buttonOfRow(2)});
    EXPECT_EQ(buttonsOf(toolbar)[0].tip, "") << "a separator has none";
    EXPECT_EQ(buttonsOf(toolbar)[1].tip, "tip 102");
    EXPECT_TRUE(setButtonState(toolbar, 1, false, true));
    EXPECT_FALSE(buttonsOf(toolbar)[1].enabled);
    // The toolbar has two buttons, so index 2 is one past the end and is refused.
    EXPECT_FALSE(setButtonState(toolbar, 2, true, true));
    useResources(Resources{});
}

TEST_F(ToolbarTest, CustomisingAsksTheOwnerBeforeEachChangeAndTellsItAfter) {
    addButtons(toolbar, {buttonOfRow(1), buttonOfRow(2)});
    // Traced by rows, the toolbar starts as 1 2. Inserting row 0 at place 1 gives 1 0 2; moving
    // place 2 back by two gives 2 1 0; the permitted removal of place 0 leaves 1 0. The move
    // before the start and the refused removal change nothing and report no change.
    headless::answerCustomize([](CustomizeState& s) {
        ASSERT_EQ(s.available.size(), 3u) << "the list ends where the owner says no";
        EXPECT_EQ(s.texts[2], "row 2");
        EXPECT_TRUE(customizeInsert(s, 0, 1));
        EXPECT_TRUE(customizeMove(s, 2, -2));
        EXPECT_FALSE(customizeMove(s, 0, -1));
        refuseDelete = true;
        EXPECT_FALSE(customizeRemove(s, 0));
        refuseDelete = false;
        EXPECT_TRUE(customizeRemove(s, 0));
        customizeHelp(s);
    });
    customize(toolbar);
    EXPECT_EQ(notices, "[I?C C D?D?C H ]");
    EXPECT_EQ(dataOf(toolbar), (std::vector<intptr_t>{1, 0}));
    EXPECT_EQ(buttonsOf(toolbar)[0].tip, "tip 101");
    headless::answerCustomize([](CustomizeState& s) { customizeReset(s); });
    customize(toolbar);
    EXPECT_EQ(dataOf(toolbar), (std::vector<intptr_t>{1}));
}

TEST_F(ToolbarTest, ArrangementsReadBackOnlyWhenWhole) {
    EXPECT_EQ(arrangementText({1, 4, 0}), "toolbar 1 3: 1 4 0");
    EXPECT_EQ(arrangementText({}), "toolbar 1 0:");
    // The text holds a 1, the count of values, a colon and the values with one space before each.
    // A count that differs from the values found, a doubled space, or a number too large for its
    // type makes the whole text unreadable, so no partial arrangement comes back.
    struct Row {
        const char* text;
        std::optional<std::vector<intptr_t>> data;
    } rows[] = {
        {"toolbar 1 3: 1 4 0", std::vector<intptr_t>{1, 4, 0}},
        {"toolbar 1 0:", std::vector<intptr_t>{}},
        {"toolbar 1 2: 7 -9", std::vector<intptr_t>{7, -9}}, // rows out of range are the owner's to judge
        {"toolbar 1 3: 1 4", std::nullopt},                  // cut short
        {"toolbar 1 1: 1 4", std::nullopt},
        {"toolbar 1 2: 1 x", std::nullopt},
        {"toolbar 1 2: 1  4", std::nullopt},
        {"toolbar 2 1: 1", std::nullopt},
        {"\x01\x02garbage", std::nullopt},
        {"", std::nullopt},
        {"toolbar 1 99999999999999999999: 1", std::nullopt},
        {"toolbar 1 1: 99999999999999999999", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(parseArrangement(r.text), r.data) << r.text;
}

TEST_F(ToolbarTest, AnArrangementIsSavedAndRestoredThroughTheKeyStore) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // Nothing saved yet reads as nullopt, which differs from an empty vector, the reading of a
    // saved toolbar without buttons.
    EXPECT_EQ(restoreArrangement(KeyRoot::User, "Software\\Pelzan\\Tarvek", "Toolbar2"), std::nullopt);
    addButtons(toolbar, {buttonOfRow(2), buttonOfRow(0), buttonOfRow(1)});
    ASSERT_TRUE(saveArrangement(toolbar, KeyRoot::User, "Software\\Pelzan\\Tarvek", "Toolbar2"));
    EXPECT_EQ(restoreArrangement(KeyRoot::User, "Software\\Pelzan\\Tarvek", "Toolbar2"),
              (std::vector<intptr_t>{2, 0, 1}));
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ToolbarTest, ATipShowsOnlyForAMoveInsideItsRectangle) {
    TipId tip = makeTip(frame, 100, 10000);
    setTip(tip, {10, 10, 50, 30}, "first");
    relayToTip(tip, {5, 5});
    EXPECT_FALSE(tipOf(tip)->shownAt);
    relayToTip(tip, {30, 20});
    EXPECT_EQ(tipOf(tip)->shownAt, (Point{30, 20}));
    // Setting a tip again replaces its text and rectangle and also hides it, though it was showing
    // a moment before.
    setTip(tip, {0, 0, 5, 5}, "second");
    EXPECT_EQ(tipOf(tip)->text, "second");
    EXPECT_FALSE(tipOf(tip)->shownAt);
    // The frame goes first, so destroyTip here meets a tip whose window is already destroyed.
    destroyWindow(frame);
    destroyTip(tip);
    EXPECT_FALSE(isTip(tip));
}

} // namespace
