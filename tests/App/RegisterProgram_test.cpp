// The registry set-up at start, over a temporary home: the rows it writes, the path-too-long
// box, that an unchanged version and path rewrite nothing, and the net-file class on the
// desktop at an interactive start only.
#include "App/RegisterProgram.h"

#include "Platform/KeyStore.h"
#include "Platform/automation/LocalServer.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"
#include "support/EnvFixture.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <cstdlib>

using namespace platform;

namespace {

class RegisterProgramTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        SetDisplay_fc(&windowed);
    }
    void TearDown() override {
        // The windowed member is destroyed after TearDown, so the global pointer has to let go of
        // it here or it would dangle into the next test.
        SetDisplay_fc(nullptr);
        ProgramFolder_fc.clear();
        EnvFixture::TearDown();
    }
    std::string text(KeyRoot root, const std::string& path, const std::string& name) {
        Key key;
        std::string value = "<none>";
        if (openKey(root, path, false, false, key) == KeyStatus::Ok) getText(key, name, value);
        return value;
    }

    // Declared first and so destroyed last: platform and windowed are gone before the folder they
    // work over.
    TempDir dir;
    ScopedPlatform platform;
    WinDisplay_fc windowed;
};

TEST_F(RegisterProgramTest, WritesEveryRowWithThePathQuotedOrPlain) {
    struct Row {
        const char* line;
        const char* quoted;
        const char* plain;
        const char* folder;
    };
    // The first path holds a space, so its quotes must survive in quoted and go in plain, and the
    // argument a.dne must drop out of both. The second has no space and stays bare throughout. The
    // folder keeps its closing slash.
    const Row rows[] = {
        {"\"/opt/my apps/Tarvek\" a.dne", "\"/opt/my apps/Tarvek\"", "/opt/my apps/Tarvek", "/opt/my apps/"},
        {"/usr/bin/Tarvek", "/usr/bin/Tarvek", "/usr/bin/Tarvek", "/usr/bin/"},
    };
    // Both rows run over the same keys, so the second pass also shows that a new path overwrites
    // the values of the first.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        RegisterProgram_fc(row.line);
        EXPECT_EQ(ProgramFolder_fc, row.folder);
        const std::string m = "SOFTWARE\\Pelzan\\Tarvek";
        EXPECT_EQ(text(KeyRoot::Machine, m + "\\CurrentVersion", ""), "2.06");
        EXPECT_EQ(text(KeyRoot::Machine, m + "\\2.06", "ExecPath"), row.quoted);
        EXPECT_EQ(text(KeyRoot::Machine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tarvek.exe", ""),
                  row.quoted);
        EXPECT_EQ(text(KeyRoot::Machine, "SOFTWARE\\Microsoft\\Windows\\Help", "Tarvek.hlp"), row.folder);
        EXPECT_EQ(text(KeyRoot::Classes, ".dne", ""), "DNetFile");
        EXPECT_EQ(text(KeyRoot::Classes, ".dnet", ""), "DNetFile");
        EXPECT_EQ(text(KeyRoot::Classes, "DNetFile", ""), "Belief or Decision Network");
        // The icon row takes the plain path even when it holds a space, giving /opt/my
        // apps/Tarvek,-22, while the two command rows below need the quotes to keep the path one
        // word.
        EXPECT_EQ(text(KeyRoot::Classes, "DNetFile\\DefaultIcon", ""), std::string(row.plain) + ",-22");
        EXPECT_EQ(text(KeyRoot::Classes, "DNetFile\\shell\\open\\command", ""), std::string(row.quoted) + " \"%1\"");
        EXPECT_EQ(text(KeyRoot::Classes, "DNetFile\\shell\\print\\command", ""),
                  std::string(row.quoted) + " /print \"%1\"");
        Key shellnew;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(openKey(KeyRoot::Classes, ".dne\\ShellNew", false, false, shellnew), KeyStatus::Ok);
        ASSERT_EQ(getBytes(shellnew, "Data", bytes), KeyStatus::Ok);
        const std::string expected = "// ~->[DNET-1]->~\r\nbnet Empty {};";
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected); // no terminator
    }
    EXPECT_EQ(headless::inspect::boxes().size(), 0u);
}

TEST_F(RegisterProgramTest, AnUnchangedVersionAndPathRewriteNothingAndSkipTheHelpPath) {
    RegisterProgram_fc("/usr/bin/Tarvek");
    Key help;
    ASSERT_EQ(openKey(KeyRoot::Machine, "SOFTWARE\\Microsoft\\Windows\\Help", false, false, help), KeyStatus::Ok);
    // Deleting one value is the probe: if the second call rewrote the rows, the value would be
    // back.
    ASSERT_EQ(deleteValue(Key{KeyRoot::Machine, help.path, true}, "Tarvek.hlp"), KeyStatus::Ok);
    RegisterProgram_fc("/usr/bin/Tarvek");
    EXPECT_EQ(text(KeyRoot::Machine, "SOFTWARE\\Microsoft\\Windows\\Help", "Tarvek.hlp"), "<none>");
    RegisterProgram_fc("/opt/other/Tarvek"); // a new path is a change: the help path comes back
    EXPECT_EQ(text(KeyRoot::Machine, "SOFTWARE\\Microsoft\\Windows\\Help", "Tarvek.hlp"), "/opt/other/");
}

TEST_F(RegisterProgramTest, ACommandLineOf518CharactersWritesNothing) {
    headless::answerBox([](const BoxSpec& spec) {
        EXPECT_NE(spec.text.find("is too long"), std::string::npos);
        EXPECT_EQ(spec.caption, "Tarvek");
        return BoxAnswer::Ok;
    });
    // The program path and its space are 16 characters, so 502 more make 518, the shortest length
    // refused here; one fewer is accepted below.
    RegisterProgram_fc("/usr/bin/Tarvek " + std::string(502, 'a'));
    EXPECT_EQ(text(KeyRoot::Classes, ".dne", ""), "<none>");
    RegisterProgram_fc("/usr/bin/Tarvek " + std::string(501, 'a')); // 517 characters: written
    EXPECT_EQ(text(KeyRoot::Classes, ".dne", ""), "DNetFile");
}

TEST_F(RegisterProgramTest, AnInteractiveStartPutsTheClassOnTheDesktopAndAnAutomationStartDoesNot) {
    // Built from the path of the running test program, not from the command line registered below.
    const platform::DesktopClass cls = NetFileDesktopClass_fc(runningProgramPath());
    StartedByCom_fc = true;
    RegisterProgram_fc("/usr/bin/Tarvek");
    // Reset before the check, so that the next call counts as an interactive start and later tests
    // don't inherit the flag.
    StartedByCom_fc = false;
    EXPECT_FALSE(desktopClassInstalled(cls));
    // The same command line as before: the class must be installed although the path has not
    // changed since the last call.
    RegisterProgram_fc("/usr/bin/Tarvek");
    EXPECT_TRUE(desktopClassInstalled(cls));
    EXPECT_FALSE(cls.documentIconPng.empty()) << "the document icon comes with the program";
    EXPECT_EQ(headless::inspect::boxes().size(), 0u);
    std::string why;
    // Passing false takes the class away again, and why carries the reason into the failure
    // message.
    EXPECT_TRUE(RegisterDesktopClass_fc(false, &why)) << why;
    EXPECT_FALSE(desktopClassInstalled(cls));
}

} // namespace
