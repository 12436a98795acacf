// Menu bars by window kind, popup states, item lists and popup menus.
#include "Win_Face/FaceMenus.h"

#include "Platform/Menu.h"
#include "Platform/Resources.h"
#include "Win_Face/Graphics.h"
#include "support/FaceWindowFixture.h"

#include <map>

using namespace platform;

namespace {

// Checks which menu bar, Window popup and accelerator table go with a window kind, how item states
// are asked for when a popup opens, and how text lists become popup menus. The text below is
// parsed as resources, and the fixture loads the menus and tables from it into the globals that
// the menu code uses. Item states come from statusOf, which answers from two maps the tests fill.
// Popup choices are made by a callback given to the headless platform, so no user is needed.
const char* const MENUS = R"(
menu InitMENU
  popup "&File"
    item 201 "New"
  end
  popup "&Window"
    item 930 "&Messages"
  end
end
menu TextEditorMENU
  popup "&Edit"
    item 330 "&Paste"
  end
  popup "&Window"
    item 910 "&Tile"
  end
end
menu BNetMENU
  popup "&Edit"
    item 300 "&Undo"
    item 310 "Cu&t"
    popup "&Select Nodes"
      item 1200 "&All"
    end
  end
  popup "&Window"
    item 910 "&Tile"
  end
end
accelerators InitACCL
  F1 1022
end
accelerators TextEditorACCL
  F1 1022
end
accelerators BNetACCL
  F8 271
end
)";

std::map<int32_t, int32_t> enabledOf, checkedOf;
// Writes only what the maps hold, so a command without an entry keeps the values its caller put
// in.
void statusOf(int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer) {
    if (enabledOf.count(command)) *enabled = enabledOf[command];
    if (checkedOf.count(command)) *checked = checkedOf[command];
    if (command == 300) {
        // The text is put in the caller's buffer, which is still valid after this function
        // returns. The limit of 32 includes the ending null.
        std::snprintf(buffer, 32, "Undo Move");
        *text = buffer;
    }
}

class FaceMenusTest : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        ErrorList errors;
        useResources(Resources::parse(MENUS, errors));
        ASSERT_TRUE(errors.empty());
        // One pass per kind of bar. The Window popup is found by its exact text, ampersand
        // included, and the accelerator table's name comes from the menu's by swapping the last
        // four letters: InitMENU gives InitACCL.
        for (auto [name, bar, popup, table] :
             {std::tuple{"InitMENU", &hMenuInit__fc, &hMenuInitWindow__fc, &hAccelInit__fc},
              std::tuple{"TextEditorMENU", &hMenuTextEditor__fc, &hMenuTextEditorWindow__fc, &hAccelTextEditor__fc},
              std::tuple{"BNetMENU", &hMenuBNet__fc, &hMenuBNetWindow__fc, &hAccelBNet__fc}}) {
            *bar = loadMenu(name);
            *popup = subMenu(*bar, FindMenuItem_fc(*bar, "&Window"));
            *table = loadAccelerators(std::string(name).replace(std::string(name).find("MENU"), 4, "ACCL"));
        }
        // No real kind, so the first bar a test shows is not mistaken for one already showing.
        WindowMenuKind_fc = -1;
        enabledOf.clear();
        checkedOf.clear();
        SetCommandStatusQuery_fc(statusOf);
    }
    void TearDown() override {
        // The query is a global pointer into this test file and must not outlive the test.
        SetCommandStatusQuery_fc(nullptr);
        useResources(Resources{});
        FaceWindowFixture::TearDown();
    }
};

// Seven kinds share three bars: 300 uses the text editor's, and 400, 600 and 700 use the initial
// one.
TEST_F(FaceMenusTest, EachKindShowsItsBarWindowPopupAndTableOnce) {
    struct Row {
        int32_t kind;
        MenuId* bar;
        AccelId* table;
    } rows[] = {
        {100, &hMenuInit__fc, &hAccelInit__fc},       {200, &hMenuTextEditor__fc, &hAccelTextEditor__fc},
        {500, &hMenuBNet__fc, &hAccelBNet__fc},       {300, &hMenuTextEditor__fc, &hAccelTextEditor__fc},
        {400, &hMenuInit__fc, &hAccelInit__fc},       {600, &hMenuInit__fc, &hAccelInit__fc},
        {700, &hMenuInit__fc, &hAccelInit__fc},
    };
    for (const Row& r : rows) {
        ShowMenuBarOfKind_fc(r.kind);
        EXPECT_EQ(menuBarOf(hwndFrame__fc), *r.bar) << r.kind;
        EXPECT_EQ(CurrentAccel_fc, *r.table) << r.kind;
        EXPECT_EQ(WindowMenuKind_fc, r.kind);
    }
    // The counter changes when menus do, so an equal value proves that the second call left the
    // bar alone.
    uint64_t generation = menuGeneration();
    ShowMenuBarOfKind_fc(700);
    EXPECT_EQ(menuGeneration(), generation) << "the same kind again changes nothing";
    ShowMenuBarOfKind_fc(999);
    EXPECT_EQ(WindowMenuKind_fc, 999);
    EXPECT_EQ(menuBarOf(hwndFrame__fc), hMenuInit__fc) << "an unknown kind keeps the bar";
    window_fc* w = nullptr;
    rect frame{0, 0, 200, 200};
    NewWindow_fc(&w, "asia", &frame, nullptr, 500, 500, 0, 0, false, false, 1.0);
    ShowMenuBarOfKind_fc(500);
    // The popup's own item stands at position 0 and the window's entry at 2, numbered from 1 in
    // its text.
    EXPECT_EQ(itemText(hMenuBNetWindow__fc, 2), "1 asia") << "the window list moves to the net menu's popup";
}

TEST_F(FaceMenusTest, OpeningAPopupAppliesTheStatesExceptInWindowPopups) {
    MenuId edit = subMenu(hMenuBNet__fc, 0);
    // Command 910 is marked disabled on purpose: it sits in a Window popup, where the answer must
    // be ignored.
    enabledOf = {{300, 1}, {310, 0}, {910, 0}};
    checkedOf = {{300, 1}, {310, -1}};
    UpdateMenuPopup_fc(edit);
    EXPECT_TRUE(itemAt(edit, 0)->enabled);
    EXPECT_TRUE(itemAt(edit, 0)->checked);
    EXPECT_EQ(itemText(edit, 0), "Undo Move");
    EXPECT_FALSE(itemAt(edit, 1)->enabled);
    // A check value of -1 does not put a mark on the item.
    EXPECT_FALSE(itemAt(edit, 1)->checked);
    EXPECT_EQ(itemText(edit, 1), "Cu&t") << "no text given keeps the item's";
    UpdateMenuPopup_fc(hMenuBNetWindow__fc);
    EXPECT_TRUE(itemAt(hMenuBNetWindow__fc, 0)->enabled) << "the Window popups keep their resource state";
}

// Lines are numbered from 1, and an empty line counts and reads as one space. An ampersand is
// dropped, while backslashes are left for the menu builder to interpret. A line is cut after 64
// characters. Asking past the end answers -1, with the last line left in the buffer.
TEST_F(FaceMenusTest, ItemListsGiveTheirLinesInOrder) {
    const char* list = "One\n\\-\nT&wo\n\n\\\\back\n" "a very long line of more than sixty four characters that is cut short there";
    // One extra place for the ending null.
    char line[MENU_LINE_LEN_fc + 1];
    struct Row {
        int32_t n;
        int32_t answer;
        const char* text;
    } rows[] = {
        {1, 0, "One"}, {2, 0, "\\-"}, {3, 0, "Two"}, {4, 0, " "}, {5, 0, "\\\\back"},
        {6, 0, "a very long line of more than sixty four characters that is cut "}, {7, -1, "a very long line of more than sixty four characters that is cut "},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MenuListLine_fc(list, r.n, line), r.answer) << r.n;
        EXPECT_STREQ(line, r.text) << r.n;
    }
    EXPECT_EQ(MenuListLine_fc("", 1, line), -1);
    const char* rest = NextMenuLine_fc("A\nB", line);
    // The answer points into the list itself, at the start of the following line, or is null after
    // the last one.
    EXPECT_STREQ(rest, "B");
    EXPECT_EQ(NextMenuLine_fc(rest, line), nullptr);
}

TEST_F(FaceMenusTest, APopupNumbersItsEntriesFromOneSeparatorsIncluded) {
    popupplacement_fc placement;
    MenuId popup = BuildPopupMenu_fc("One\n\\-\nTwo\n\\\\back", 5000, 3, &placement);
    ASSERT_EQ(itemCount(popup), 4);
    EXPECT_EQ(itemCommand(popup, 0), 5000);
    EXPECT_EQ(itemAt(popup, 1)->kind, MenuItem::Separator);
    // The separator uses up number 5001, so an entry's command is the base plus its position in
    // the list.
    EXPECT_EQ(itemCommand(popup, 2), 5002);
    // Two backslashes at the start of a line stand for one real backslash, since a single one
    // introduces a special entry.
    EXPECT_EQ(itemText(popup, 3), "\\back");
    EXPECT_EQ(placement.separators, 1);
    destroyMenu(popup);
    // Must come before the build, because the stray backslash is reported as an internal error.
    ExpectInternalErrors();
    popup = BuildPopupMenu_fc("One\n\\x\nTwo", 5000, 1, &placement);
    EXPECT_EQ(itemCount(popup), 1) << "a stray backslash ends the list";
    destroyMenu(popup);
}

TEST_F(FaceMenusTest, ChoosingFromAPopupAnswersTheEntryAndPlacesTheCurrentOneUnderThePoint) {
    window_fc* w = nullptr;
    rect frame{100, 50, 400, 400};
    NewWindow_fc(&w, "net", &frame, nullptr, 1000, 1000, 0, 0, false, false, 2.0);
    SetDrawWindow_fc(w);
    int32_t checkedCommand = 0;
    // Plays the user: it notes which entry is checked when the popup opens, then chooses command
    // 5002. That is two after the first entry's 5000, so the answer counted from 1 is 3.
    headless::answerPopup([&](MenuId m, Point, bool) {
        for (int32_t i = 0; i < itemCount(m); ++i)
            if (itemAt(m, i)->checked) checkedCommand = itemAt(m, i)->command;
        return 5002;
    });
    bool chosen = false;
    EXPECT_EQ(PopUpMenuSelect_fc("O&ne\n\\-\nTwo", 3, 10, 20, &chosen), 3);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(checkedCommand, 5002);
    // (10, 20) at zoom 2 is pixel (20, 40) of the client at (104, 73) on the screen; the
    // third entry lies two items (of 18) down, less half an item for the separator.
    ASSERT_EQ(headless::inspect::popups().size(), 1u);
    EXPECT_EQ(headless::inspect::popups()[0], (Point{124, 113 - 36 + 9}));
    // Answers 0, meaning no choice, if the popup is opened with the right-button flag, and the
    // first entry otherwise. Getting 2 back therefore also shows that the flag was set.
    headless::answerPopup([](MenuId, Point, bool right) { return right ? 0 : 5000; });
    EXPECT_EQ(PopUpMenuSelect_fc("One\nTwo", 2, 0, 0, &chosen), 2) << "nothing chosen: the current entry";
    EXPECT_FALSE(chosen);
}

} // namespace
