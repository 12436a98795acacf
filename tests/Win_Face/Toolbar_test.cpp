// The frame's toolbar: the table's images, the default and saved arrangements, the
// customisation's notices, refreshing from the menu states, pressed buttons and tooltips.
#include "Win_Face/Toolbar.h"

#include "Face/CommandNames.h"
#include "Platform/KeyStore.h"
#include "Platform/Resources.h"
#include "Platform/Toolbar.h"
#include "Win_Face/FaceMenus.h"
#include "support/FaceWindowFixture.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <map>

using namespace platform;

namespace {

// Builds the frame's toolbar from made-up image strips and checks its buttons, arrangement, states
// and tips. The fixture points the settings at a temporary folder, loads the strips and installs a
// status query whose answers come from a map the tests change. InitToolbar_fc(true) reads a saved
// arrangement and InitToolbar_fc(false) writes a changed one, so a test saves before the first and
// looks at the stored text after the second.
std::map<int32_t, int32_t> enabledOf;
// A command that is not in the map leaves *enabled as the caller set it, so tests enter only the
// commands whose state they want to force.
void statusOf(int32_t command, int32_t* enabled, int32_t*, const char**, char*) {
    if (enabledOf.count(command)) *enabled = enabledOf[command];
}

// A PNG header is all the core reads of a strip.
std::string pngOf(int32_t images) {
    // The length 16 has to be given because the header holds zero bytes, at which a plain C string
    // would end. It covers the 8 byte signature, the chunk length and the chunk name.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    int32_t width = images * 16;
    // Width and height follow as four bytes each, highest first as PNG has them. Fifteen images
    // make a width of 240, written as 0, 0, 0, 240.
    for (int32_t v : {width, 16})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    return png;
}

class ToolbarTest : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        // Set before any key is opened, so that the tests neither read nor change the user's own
        // settings.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::string text;
        std::map<std::string, std::string> files;
        for (int32_t bitmap : {100, 110, 120, 140, 150, 160, 170}) {
            std::string name = std::to_string(bitmap) + ".png";
            text += "image " + std::to_string(bitmap) + " \"" + name + "\"\n";
            files[name] = pngOf(bitmap == 100 ? 15 : 8);
        }
        ErrorList errors;
        useResources(Resources::parse(text, errors, files));
        ASSERT_TRUE(errors.empty());
        InitCommandNames_fc();
        enabledOf.clear();
        SetCommandStatusQuery_fc(statusOf);
    }
    void TearDown() override {
        // Ending the toolbar may write a changed arrangement, so it comes first, while the
        // settings still point at the temporary folder.
        InitToolbar_fc(false);
        SetCommandStatusQuery_fc(nullptr);
        useResources(Resources{});
        unsetenv("XDG_CONFIG_HOME");
        FaceWindowFixture::TearDown();
    }
    std::vector<intptr_t> rows() {
        std::vector<intptr_t> data;
        // A button's data is its row in the tool table, so the result can be compared directly
        // with DefaultToolRows_fc.
        for (const ToolButton& b : buttonsOf(toolbarOfFrame(hwndFrame__fc))) data.push_back(b.data);
        return data;
    }
    std::vector<intptr_t> defaults() { return {DefaultToolRows_fc, DefaultToolRows_fc + DEFAULT_TOOLS_fc}; }
    void save(const std::string& text) {
        Key key;
        ASSERT_EQ(openKey(KeyRoot::User, TOOLBAR_KEY_fc, true, true, key), KeyStatus::Ok);
        ASSERT_EQ(setText(key, "Toolbar2", text), KeyStatus::Ok);
    }
    std::string saved(const char* value) {
        Key key;
        std::string text;
        if (openKey(KeyRoot::User, TOOLBAR_KEY_fc, false, false, key) != KeyStatus::Ok) return "<none>";
        return getText(key, value, text) == KeyStatus::Ok ? text : "<none>";
    }
    TempDir config;
};

TEST_F(ToolbarTest, TheStandardStripHasFifteenImagesSoOpenSaveAndPrintShowTheirOwn) {
    InitToolbar_fc(true);
    ASSERT_TRUE(ToolbarShown_fc());
    std::vector<ToolImage> images = imagesOf(toolbarOfFrame(hwndFrame__fc));
    ASSERT_EQ(images.size(), 15u + 6 * 8);
    // Cells 8 and 14 exist only because this strip counts 15 images; counted as 8, they would fall
    // into the next strip.
    for (auto [row, cell] : {std::pair{3, 7}, std::pair{4, 8}, std::pair{7, 14}}) {
        int32_t index = ToolImageIndex_fc(row);
        EXPECT_EQ(images[static_cast<size_t>(index)].bitmap, STANDARD_TOOL_IMAGES) << row;
        EXPECT_EQ(images[static_cast<size_t>(index)].cell, cell) << row;
    }
    EXPECT_EQ(images[static_cast<size_t>(ToolImageIndex_fc(38))].bitmap, 170);
    EXPECT_EQ(images[static_cast<size_t>(ToolImageIndex_fc(38))].cell, 4);
}

TEST_F(ToolbarTest, WithNothingSavedTheBarShowsTheDefaultsAndNothingIsWritten) {
    InitToolbar_fc(true);
    EXPECT_EQ(rows(), defaults());
    EXPECT_EQ(buttonsOf(toolbarOfFrame(hwndFrame__fc))[0].tip, "New Network");
    InitToolbar_fc(false);
    EXPECT_EQ(saved("Toolbar2"), "<none>") << "saved only after a change";
}

TEST_F(ToolbarTest, SavedArrangementsAreReadDefensively) {
    struct Row {
        const char* name;
        // The numbers after the word are the version, the count and the rows. Valid rows are 0 to
        // 38, so 39 and -1 become 0, the separator, while a count of 3 with two rows gives up the
        // whole text for the defaults.
        std::string text;
        std::vector<intptr_t> rows; // empty: the defaults
    } rows[] = {
        {"whole", "toolbar 1 3: 38 0 1", {38, 0, 1}},
        {"rows out of range are the separator", "toolbar 1 3: 39 -1 2", {0, 0, 2}},
        {"truncated", "toolbar 1 3: 38 0", {}},
        {"garbage", "\x7f\x01 toolbar", {}},
        {"another version", "toolbar 7 1: 1", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        save(r.text);
        InitToolbar_fc(true);
        // The local table hides the method of the same name, hence this->.
        EXPECT_EQ(this->rows(), r.rows.empty() ? defaults() : r.rows);
        // Reading is not a change, even when rows were replaced, so ending the toolbar does not
        // write over the saved text.
        EXPECT_FALSE(ToolbarArrangementChanged_fc());
        InitToolbar_fc(false);
    }
}

TEST_F(ToolbarTest, CustomisingOffersEveryRowAndResetRestoresTheDefaultsToBeSaved) {
    InitToolbar_fc(true);
    // The function is kept and runs inside CustomizeToolbar_fc. A failed ASSERT in it leaves only
    // the function, not the test.
    headless::answerCustomize([](CustomizeState& s) {
        ASSERT_EQ(s.available.size(), 39u) << "index 39 ends the list";
        EXPECT_EQ(s.texts[38], "Help Topics");
        EXPECT_EQ(s.texts[1], "New Network");
        EXPECT_EQ(s.available[15].style, ToolStyle::Check);
        EXPECT_TRUE(customizeRemove(s, 0));
        EXPECT_TRUE(customizeInsert(s, 38, 0));
    });
    CustomizeToolbar_fc();
    EXPECT_EQ(rows()[0], 38);
    EXPECT_TRUE(ToolbarArrangementChanged_fc());
    // Going back to the defaults counts as a change too, so they are written out, under both value
    // names.
    headless::answerCustomize([](CustomizeState& s) { customizeReset(s); });
    CustomizeToolbar_fc();
    EXPECT_EQ(rows(), defaults());
    InitToolbar_fc(false);
    std::string text = arrangementText(defaults());
    EXPECT_EQ(saved("Toolbar"), text);
    EXPECT_EQ(saved("Toolbar2"), text);
}

TEST_F(ToolbarTest, RefreshingChangesAButtonOnlyWhenItsStateChanged) {
    InitToolbar_fc(true);
    // The first refresh may still bring buttons into line with the menu states; changes are
    // counted from after it.
    RefreshToolbar_fc();
    int changes = headless::inspect::toolbarChanges();
    RefreshToolbar_fc();
    EXPECT_EQ(headless::inspect::toolbarChanges(), changes) << "all left as they were";
    // Disables one command, so the next refresh touches one button and the one after it none.
    enabledOf[240] = 0;
    RefreshToolbar_fc();
    EXPECT_EQ(headless::inspect::toolbarChanges(), changes + 1);
    EXPECT_FALSE(buttonsOf(toolbarOfFrame(hwndFrame__fc))[1].enabled);
    RefreshToolbar_fc();
    EXPECT_EQ(headless::inspect::toolbarChanges(), changes + 1);
}

TEST_F(ToolbarTest, PressingShowsAButtonCheckedAndReleasingUnchecksOnlyCheckButtons) {
    InitToolbar_fc(true);
    auto checked = [&](int32_t command) {
        for (const ToolButton& b : buttonsOf(toolbarOfFrame(hwndFrame__fc)))
            if (b.command == command) return b.checked;
        return false;
    };
    // Command 1310 has a check button and 201 a push button. Pressing checks both, but releasing
    // unchecks just the first.
    CheckToolButton_fc(true, ToolButtonOfCommand_fc(1310));
    CheckToolButton_fc(true, ToolButtonOfCommand_fc(201));
    EXPECT_TRUE(checked(1310));
    EXPECT_TRUE(checked(201));
    CheckToolButton_fc(false, ToolButtonOfCommand_fc(1310));
    CheckToolButton_fc(false, ToolButtonOfCommand_fc(201));
    EXPECT_FALSE(checked(1310));
    EXPECT_TRUE(checked(201)) << "a push button stays as it was";
    EXPECT_EQ(ToolButtonOfCommand_fc(99999), nullptr);
}

TEST_F(ToolbarTest, ASecondTipForAWindowReplacesTheFirst) {
    window_fc* w = open(200, 200, 1000, 1000, 2.0);
    rect first{10, 10, 20, 20}, second{50, 50, 60, 70};
    ShowTip_fc(w, &first, "first");
    TipId tip = w->tooltip;
    ASSERT_TRUE(isTip(tip));
    // The centre of 10 to 20 is 15, which zoom 2 turns into pixel 30.
    EXPECT_EQ(tipOf(tip)->shownAt, (Point{30, 30})) << "shown at once, at the centre in pixels";
    ShowTip_fc(w, &second, "second");
    // The window keeps one tip: the second call changes its text and rectangle, 50 to 60 becoming
    // 100 to 120 across and 50 to 70 becoming 100 to 140 down.
    EXPECT_EQ(w->tooltip, tip);
    EXPECT_EQ(tipOf(tip)->text, "second");
    EXPECT_EQ(tipOf(tip)->rect, (Rect{100, 100, 120, 140}));
    destroyTip(tip);
}

} // namespace
