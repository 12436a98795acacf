// Help, the about box, the web sites, the shell's open and the registry calls, on the
// headless platform with the key store in a temporary home.
#include "Win_Face/Help.h"

#include "Face/Messages.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/Registry.h"
#include "Win_Face/WinDisplay.h"
#include "support/EnvFixture.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <cstdlib>

using namespace platform;

namespace {

// Drives help, the about box, web sites and registry calls with the user's folders and the program
// folder pointed into a temporary directory. Handlers installed on the headless platform answer
// dialogs and boxes, while its lists of opened addresses and started commands show what would have
// reached the desktop. Those lists grow through a test, so checks go by position or by a count
// taken before the call. Refusing addresses forces the calls onto their fallbacks.
class HelpTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        // Both variables are set before any call that may use the key store, so the keys land in
        // the temporary folder and not in the user's own.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        ASSERT_TRUE(UseProgramResources_fc());
        SetDisplay_fc(&windowed);
        ShowMessages(true);
        ProgramFolder_fc = dir.path() + "/";
    }
    void TearDown() override {
        // The display pointer and the two paths are globals; left alone, they would carry this
        // test's destroyed display and temporary folder into the next test.
        SetDisplay_fc(nullptr);
        ProgramFolder_fc.clear();
        HelpFilePath_fc.clear();
        EnvFixture::TearDown();
    }
    // An empty value name addresses a key's default value, which is where file classes and their
    // commands are kept. A failed open leaves this helper but not the test that called it.
    void setClassDefault(const char* subkey, const char* text) {
        regkey_fc* key = nullptr;
        ASSERT_EQ(RegOpenForWrite_fc(HKEY_CLASSES_ROOT_fc, subkey, &key, nullptr), 0);
        RegSetString_fc(key, "", text);
        RegCloseKey_fc(key);
    }
    int warnings2447() {
        int n = 0;
        // Each hit moves the start one character on, so the same hit is not found again; the loop
        // ends when find answers npos.
        for (size_t at = 0; (at = windowed.messages.find("2447", at)) != std::string::npos; ++at) ++n;
        return n;
    }

    TempDir dir;
    ScopedPlatform platform;
    WinDisplay_fc windowed;
};

TEST_F(HelpTest, TheBookOpensAtContentsAndContextsAndAMissingOneWarnsEachTime) {
    std::string index = dir.file("help/index.html");
    FindHelpFile_fc(true);
    EXPECT_TRUE(HelpFilePath_fc.empty());
    // Without a book the warning comes on both calls, and the address is still handed to the
    // desktop, so these two calls account for the first two entries checked below.
    ShowHelp_fc(0);
    ShowHelp_fc(110);
    EXPECT_EQ(warnings2447(), 2); // warned every time, and still tried
    std::system(("mkdir -p " + dir.file("help")).c_str());
    WriteWholeFile(index, "<html></html>");
    // The search has to be repeated once the file exists, because the first one left
    // HelpFilePath_fc empty.
    FindHelpFile_fc(true);
    EXPECT_EQ(HelpFilePath_fc, index);
    // Clearing the collected text drops the two earlier warnings, so a count of 0 speaks for the
    // two calls that follow.
    windowed.Reset();
    ShowHelp_fc(0);
    ContextHelp_fc({}, 100);
    EXPECT_EQ(warnings2447(), 0);
    std::vector<std::string> opened = headless::inspect::openedAddresses();
    // Two addresses come from before the book existed and two from after. Context 0 opens the
    // plain page, while another context adds its number as an anchor, so 110 becomes "#ctx110".
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "file://" + index);
    EXPECT_EQ(opened[1], "file://" + index + "#ctx110");
    EXPECT_EQ(opened[3], "file://" + index + "#ctx100");

    headless::refuseAddresses(true);
    BoxSpec seen;
    headless::answerBox([&](const BoxSpec& spec) {
        seen = spec;
        return BoxAnswer::Ok;
    });
    ShowHelp_fc(0);
    EXPECT_EQ(seen.text, "Unable to activate help system");
    EXPECT_EQ(seen.caption, "Tarvek");
}

TEST_F(HelpTest, AboutPrintsTheBannerAndShowsTheBoxUntilOkay) {
    WindowId about;
    // The handler runs while AboutBox_fc is waiting, so the items are checked on the live dialog.
    // The id is kept outside the handler to show after the return that the window is gone.
    headless::answerDialog(ABOUT_DIALOG_fc, [&](WindowId dialog) {
        about = dialog;
        // The box and the banner name one version and one platform.
        EXPECT_EQ(itemText(dialog, 102), "Tarvek 2.06");
        EXPECT_EQ(itemText(dialog, 103), "for Linux");
        EXPECT_EQ(defaultButton(dialog), 1);
        EXPECT_TRUE(isWindow(dialog));
        // Item 1 is the default button; without this click the box would stay open and AboutBox_fc
        // would not return.
        clickItem(dialog, 1);
    });
    AboutBox_fc();
    EXPECT_NE(windowed.messages.find("Tarvek (CoGB) 2.06 Linux, "), std::string::npos) << windowed.messages;
    EXPECT_FALSE(isWindow(about)); // the box is gone once Okay was pressed
}

TEST_F(HelpTest, WebSitesFallBackToTheBrowserCommandOfHtmFiles) {
    VisitWebSite_fc(0);
    VisitWebSite_fc(1);
    EXPECT_EQ(headless::inspect::openedAddresses(), (std::vector<std::string>{WEB_SITE_fc, FILE_SITE_fc}));

    headless::refuseAddresses(true);
    struct Row {
        const char* name;
        const char* command; // NULL: none configured
        std::vector<std::string> started;
    };
    // Quotes keep a program path with a space in one piece. The address takes the place of %1, and
    // what follows the placeholder is not passed on, so "--x" is missing from the result. A
    // command without a placeholder gets the address as its last argument.
    const Row rows[] = {
        {"quoted placeholder", "\"/opt/web browser/run\" --new \"%1\" --x", {"/opt/web browser/run", "--new", "A"}},
        {"bare placeholder", "/usr/bin/browse %1", {"/usr/bin/browse", "A"}},
        {"no placeholder", "/usr/bin/browse -w", {"/usr/bin/browse", "-w", "A"}},
        {"none at all", nullptr, {}},
    };
    // The command is found in two steps: the default value of ".htm" names the class "htmlfile",
    // and the command is read from that class's shell\open\command key.
    setClassDefault(".htm", "htmlfile");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        size_t before = headless::inspect::started().size();
        if (row.command) setClassDefault("htmlfile\\shell\\open\\command", row.command);
        else setClassDefault(".htm", "");
        EXPECT_EQ(ShellOpen_fc("A"), !row.started.empty());
        std::vector<std::vector<std::string>> started = headless::inspect::started();
        if (row.started.empty()) {
            EXPECT_EQ(started.size(), before);
        } else {
            ASSERT_EQ(started.size(), before + 1);
            EXPECT_EQ(started.back(), row.started);
        }
    }
    headless::answerBox([](const BoxSpec& spec) {
        EXPECT_EQ(spec.text, "Unable to start default web browser");
        return BoxAnswer::Ok;
    });
    // Addresses are still refused and the last row left no command to find, so both ways to the
    // browser fail and the box above must appear.
    VisitWebSite_fc(0);
}

TEST_F(HelpTest, RegistryCallsOverTheKeyStore) {
    regkey_fc* key = nullptr;
    // Starting from true proves that opening a new key sets the flag to false; the reopening at
    // the end proves the opposite change.
    bool existed = true;
    EXPECT_EQ(RegOpenKey_fc(nullptr, "x", &key, true, &existed), -1);
    EXPECT_EQ(RegSetString_fc(nullptr, "v", "t"), -1);
    EXPECT_EQ(RegCloseKey_fc(nullptr), 0);
    ASSERT_EQ(RegOpenForWrite_fc(HKEY_CURRENT_USER_fc, "Software\\Pelzan\\Tarvek", &key, &existed), 0);
    EXPECT_FALSE(existed);
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(RegSetBinary_fc(key, "Toolbar", bytes, sizeof bytes), 0);
    // The buffer starts with text in it, so an empty string afterwards shows that the call wrote
    // one.
    char buffer[16] = "junk";
    EXPECT_EQ(RegGetString_fc(key, "Toolbar", buffer, sizeof buffer), 0); // a bytes value reads as ""
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(RegSetString_fc(key, "Name", "value"), 0);
    EXPECT_EQ(RegGetString_fc(key, "Name", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "value");
    // The value needs six bytes with its terminator and the buffer is given as four. The call
    // fails and leaves an empty string rather than the first three letters.
    EXPECT_EQ(RegGetString_fc(key, "Name", buffer, 4), REG_TOO_LONG_fc); // too long for the buffer: empty
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(RegSetString_fc(key, "Name", nullptr), 0); // NULL deletes
    EXPECT_EQ(RegGetString_fc(key, "Name", buffer, sizeof buffer), REG_NOT_FOUND_fc);
    char text[257];
    EXPECT_STRNE(SystemErrorText_fc(text, sizeof text), "");
    RegCloseKey_fc(key);
    // The key opens without being created, which shows that deleting its "Name" value left the key
    // itself in place.
    RegOpenKey_fc(HKEY_CURRENT_USER_fc, "Software\\Pelzan\\Tarvek", &key, false, &existed);
    EXPECT_TRUE(existed);
    RegCloseKey_fc(key);
    char out[260];
    EXPECT_EQ(RegDefaultValue_fc(HKEY_CLASSES_ROOT_fc, "no such key", out, sizeof out), -1);
}

} // namespace
