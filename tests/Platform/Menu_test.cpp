// Resources text, menus built from it, accelerators and the MDI window list.
#include "Platform/Menu.h"

#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

// Parses a small resource text and follows what is built from it: menus, accelerator tables,
// images and cursors. The first tests call the parser directly and compare its error list, while
// the MenuTest fixture installs the parsed text with useResources and creates a frame window for
// the menus to work on. Commands that reach the frame are collected in a shared vector, and popups
// are answered by scripted functions instead of a user. Menu entries are found by position, so the
// order of the lines in this text matters to the tests.
const char* const TEXT = R"(# two menus and a table
menu M
  popup "&File"
    item 201 "New\tCtrl+N"
    separator
    item 295 "E&xit"
  end
  popup "&Window"
    item 930 "&Messages"
  end
end
accelerators A
  Ctrl+N 201
  Ctrl+Shift+period 956
  F8 271
  Shift+F12 1420
end
)";

std::vector<int32_t> commands;
intptr_t frameProc(WindowId, Message& m) {
    // The sign records the source: a command from an accelerator is stored as its id and one from
    // elsewhere as the negated id. An expected 201 therefore also proves that Source::Accelerator
    // was set.
    if (m.kind == Msg::Command) commands.push_back(m.as<CommandP>().id * (m.as<CommandP>().source == Source::Accelerator ? 1 : -1));
    return 0;
}

TEST(ResourcesTest, ParsesMenusAndAcceleratorsAndNamesEachBadLine) {
    ErrorList errors;
    Resources r = Resources::parse(TEXT, errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_NE(r.menu("M"), nullptr);
    EXPECT_EQ(r.menu("M")->entries[0].entries[0].text, "New\tCtrl+N");
    ASSERT_NE(r.accelerators("A"), nullptr);
    EXPECT_EQ(r.accelerators("A")->size(), 4u);

    // Four bad lines give four errors, numbered from 1, and parsing goes on after each. The menu
    // itself survives without its bad entries.
    Resources bad = Resources::parse("menu X\n item x \"a\"\n item 1 \"unclosed\nend\nwhat\nimage 20 \"no.png\"\n", errors);
    EXPECT_EQ(errors, (ErrorList{"line 2: not a menu entry", "line 3: missing closing quote",
                                 "line 5: unknown statement what", "line 6: image no.png is not a PNG file given"}));
    EXPECT_NE(bad.menu("X"), nullptr);
}

TEST(ResourcesTest, ImageSizesComeFromThePngHeader) {
    // The length is given because the string contains zero bytes, at which it would otherwise end.
    // It covers the 8-byte signature, the chunk length, IHDR and two big-endian numbers: 8 + 4 + 4
    // + 4 + 4 = 24. The width is 0x20 = 32 and the height 0x10 = 16.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x20\0\0\0\x10", 24);
    ErrorList errors;
    Resources r = Resources::parse("image 20 \"a.png\"\n", errors, {{"a.png", png}});
    ASSERT_NE(r.image(20), nullptr);
    EXPECT_EQ(r.image(20)->width, 32);
    EXPECT_EQ(r.image(20)->height, 16);
}

// Cursors are numbered apart from images (an icon and a cursor may share a number) and keep
// their hot spot, which must lie inside the image.
TEST(ResourcesTest, CursorsKeepTheirHotSpotApartFromImages) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x20\0\0\0\x20", 24);
    ErrorList errors;
    // The image is 32 wide, so a hot spot may have x from 0 to 31; cursor 21 at 32 is just outside
    // and is dropped. Cursor 22 fails earlier, because its x is not a number.
    Resources r = Resources::parse("image 20 \"a.png\"\ncursor 20 \"c.png\" 7 9\ncursor 21 \"c.png\" 32 0\n"
                                   "cursor 22 \"c.png\" x 0\n",
                                   errors, {{"a.png", png}, {"c.png", png}});
    ASSERT_NE(r.cursor(20), nullptr);
    EXPECT_EQ(r.cursor(20)->file, "c.png");
    EXPECT_EQ(r.cursor(20)->hotSpot.x, 7);
    EXPECT_EQ(r.cursor(20)->hotSpot.y, 9);
    EXPECT_EQ(r.image(20)->file, "a.png");
    EXPECT_EQ(r.cursor(21), nullptr);
    EXPECT_EQ(errors, (ErrorList{"line 3: cursor hot spot outside its image", "line 4: bad cursor hot spot"}));
}

TEST(ResourcesTest, AcceleratorKeyNames) {
    struct Row {
        const char* text;
        KeyCode key;
        uint8_t mods;
    };
    for (Row row : {Row{"Ctrl+N", 'N', CtrlMod}, Row{"Alt+Backspace", key::Backspace, AltMod},
                    Row{"Ctrl+Alt+comma", key::Comma, CtrlMod | AltMod}, Row{"F12", key::F12, NoMods},
                    Row{"Shift+Delete", key::Delete, ShiftMod}, Row{"Ctrl+1", '1', CtrlMod}}) {
        auto a = parseAcceleratorKey(row.text);
        ASSERT_TRUE(a) << row.text;
        EXPECT_EQ(a->key, row.key) << row.text;
        EXPECT_EQ(a->mods, row.mods) << row.text;
    }
    // These are a modifier without a key, an unknown modifier, a function key past the known ones,
    // a lower-case letter and an empty text.
    for (const char* bad : {"Ctrl+", "Hyper+A", "F13", "a", ""}) EXPECT_FALSE(parseAcceleratorKey(bad)) << bad;
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ErrorList errors;
        // The resources must be in place before a test calls loadMenu or loadAccelerators, which
        // look them up by name.
        useResources(Resources::parse(TEXT, errors));
        // The vector is global and would otherwise carry over commands from the test before.
        commands.clear();
        registerWindowClass({"Frame", frameProc, false, 0});
        registerWindowClass({"Child", frameProc, false, 0});
        frame = createWindow({WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
    }
    ScopedPlatform scope;
    WindowId frame;
};

TEST_F(MenuTest, AMatchedAcceleratorReachesTheFrameAsItsCommand) {
    AccelId table = loadAccelerators("A");
    // The message names no window; the frame passed to matchAccelerator is the one that gets the
    // command.
    auto keyDown = [](KeyCode k, uint8_t mods) { return Message{{}, Msg::KeyDown, KeyP{k, mods, 1, 0}, 0, {}}; };
    EXPECT_TRUE(matchAccelerator(frame, table, keyDown('N', CtrlMod)));
    EXPECT_FALSE(matchAccelerator(frame, table, keyDown('N', NoMods)));
    // Modifiers must match exactly: the table has Ctrl+N, so neither a bare N nor Ctrl+Shift+N
    // counts.
    EXPECT_FALSE(matchAccelerator(frame, table, keyDown('N', CtrlMod | ShiftMod)));
    // F1 + 7 is F8, which the table maps to 271.
    EXPECT_TRUE(matchAccelerator(frame, table, keyDown(key::F1 + 7, NoMods)));
    EXPECT_TRUE(matchAccelerator(frame, table, keyDown(key::Period, CtrlMod | ShiftMod)));
    EXPECT_FALSE(matchAccelerator(frame, loadAccelerators("none"), keyDown('N', CtrlMod)));
    // The three matches arrive in the order of the calls, and the failed ones leave nothing
    // behind.
    EXPECT_EQ(commands, (std::vector<int32_t>{201, 271, 956}));
}

TEST_F(MenuTest, TheMdiListFollowsChildrenTitlesAndActivation) {
    MenuId bar = loadMenu("M");
    MenuId window = subMenu(bar, 1);
    // 10000 is the command of the first listed child; the next one gets 10001.
    WindowId client = createMdiClient(frame, window, 10000, 3244);
    auto child = [&](const char* title) {
        return createWindow({WindowKind::MdiChild, "Child", title, client, 0, {}, 0});
    };
    WindowId a = child("asia"), b = child("cancer");
    // Writes the popup as one string: "-" for a separator, otherwise command:text with "*" if
    // checked, and "|" after every entry.
    auto listing = [&] {
        std::string s;
        for (int32_t i = 0; i < itemCount(window); ++i) {
            const MenuItem* item = itemAt(window, i);
            s += item->kind == MenuItem::Separator ? "-" : std::to_string(item->command) + ":" + item->text + (item->checked ? "*" : "");
            s += "|";
        }
        return s;
    };
    // The child created last is the active one, so "cancer" carries the check mark.
    EXPECT_EQ(listing(), "930:&Messages|-|10000:1 asia|10001:2 cancer*|");
    activateChild(client, a);
    setTitle(b, "cancer 2");
    // Activation moves the check mark without reordering the list, and a new title shows at once.
    EXPECT_EQ(listing(), "930:&Messages|-|10000:1 asia*|10001:2 cancer 2|");
    destroyWindow(a);
    // With the first child gone the other moves up, taking both command 10000 and number 1, and
    // becomes active.
    EXPECT_EQ(listing(), "930:&Messages|-|10000:1 cancer 2*|");
    destroyWindow(b);
    // The separator belongs to the list and goes with the last child.
    EXPECT_EQ(listing(), "930:&Messages|");
    destroyMenu(bar);
    // Destroying the bar destroys its popups too.
    EXPECT_FALSE(isMenu(window));
}

TEST_F(MenuTest, APopupAnswersTheChosenCommandAndSwitchingClientMenusSwitchesTheBar) {
    MenuId bar = loadMenu("M");
    MenuId popup = subMenu(bar, 0);
    bool rightToo = false;
    // Answers are used up in the order they were given. This one picks position 2 of the File
    // popup, after New and the separator, which is command 295; the next answers 0, as if
    // dismissed.
    headless::answerPopup([&](MenuId m, Point, bool right) {
        rightToo = right;
        return itemCommand(m, 2);
    });
    headless::answerPopup([](MenuId, Point, bool) { return 0; });
    EXPECT_EQ(choosePopupEntry(popup, {40, 50}, frame, true), 295);
    EXPECT_TRUE(rightToo);
    EXPECT_EQ(choosePopupEntry(popup, {40, 50}, frame, false), 0) << "dismissed";
    EXPECT_EQ(headless::inspect::popups().size(), 2u);
    EXPECT_EQ(headless::inspect::popups()[0], (Point{40, 50}));

    MenuId other = loadMenu("M");
    WindowId client = createMdiClient(frame, subMenu(bar, 1), 10000, 3244);
    createWindow({WindowKind::MdiChild, "Child", "asia", client, 0, {}, 0});
    // The same resource was loaded twice, giving two separate menus, so the list can be seen
    // leaving one Window popup and entering the other.
    setClientMenus(client, other, subMenu(other, 1));
    EXPECT_EQ(menuBarOf(frame), other);
    EXPECT_EQ(itemCount(subMenu(bar, 1)), 1) << "the old Window popup lost the list";
    // Position 2 comes after Messages and the separator.
    EXPECT_EQ(itemText(subMenu(other, 1), 2), "1 asia");
    destroyMenu(bar);
    destroyMenu(other);
}

} // namespace
