// A program's document types on the desktop, under a private data folder: the desktop
// entry's Exec lines for paths that need quoting, the mime package, and that installing and
// removing touch only the files of the class.
#include "Platform/DesktopFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

using namespace platform;

namespace {

// Each test builds a DesktopClass with Class, passes it to the text builders or to the install and
// remove calls, and compares the resulting text or files with literals. Before each test the
// fixture points XDG_DATA_HOME at a folder inside its own TempDir, and afterwards it puts the
// environment back, so the installed files are looked for under that folder. The variable belongs
// to the whole process, so these tests cannot share a process with threads that read it.
class DesktopFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied into a string at once, because the pointer from getenv may no longer hold after
        // the setenv below.
        saved = old ? old : "";
        // A variable that was unset and one that was set but empty both leave `saved` empty; this
        // flag lets TearDown tell them apart.
        hadData = old != nullptr;
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    void TearDown() override {
        if (hadData) setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    static DesktopClass Class(const std::string& program) {
        DesktopClass cls;
        cls.id = "Tarvek";
        cls.name = "Tarvek";
        cls.comment = "Belief or Decision Network";
        cls.program = program;
        cls.printOption = "/print";
        cls.types = {{"application/x-tarvek-dne", "*.dne"}, {"application/x-tarvek-dnet", "*.dnet"}};
        cls.programIconPng = "program icon";
        cls.documentIconPng = "document icon";
        return cls;
    }
    // The value of the first line of the entry that begins with `key`.
    static std::string Line(const std::string& text, const std::string& key) {
        // The leading newline ties the key to the start of a line, so a key on the very first line
        // is not found. With several matches the earliest wins, which for Exec= is the main
        // entry's and not the print action's.
        const size_t at = text.find("\n" + key);
        if (at == std::string::npos) return "<none>";
        const size_t from = at + 1 + key.size();
        return text.substr(from, text.find('\n', from) - from);
    }

    TempDir dir;
    std::string saved;
    bool hadData = false;
};

TEST_F(DesktopFilesTest, ExecQuotesThePathAsTheDesktopReadsIt) {
    // Traced for one backslash in the path: quoting makes it two, the file's escaping makes it
    // four, and the C++ literal spells those as eight. A '"' becomes a backslash and '"', then two
    // backslashes and '"'.
    struct Row {
        const char* program;
        const char* exec;
    };
    // Inside the quotes '"', '`', '$' and '\' take a backslash, which the file's own
    // escaping doubles; '%' is doubled.
    const Row rows[] = {
        {"/usr/bin/Tarvek", "\"/usr/bin/Tarvek\""},
        {"/opt/my apps/Tarvek", "\"/opt/my apps/Tarvek\""},
        {"/opt/a\"b/Tarvek", "\"/opt/a\\\\\"b/Tarvek\""},
        {"/opt/$HOME`x`/Tarvek", "\"/opt/\\\\$HOME\\\\`x\\\\`/Tarvek\""},
        {"/opt/a\\b/100%/Tarvek", "\"/opt/a\\\\\\\\b/100%%/Tarvek\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        const std::string text = desktopEntryText(Class(row.program));
        EXPECT_EQ(Line(text, "Exec="), std::string(row.exec) + " %f");
        // Comparing the offset with the length of the two literal lines (34) proves that Exec
        // follows directly after the action's header and name.
        EXPECT_EQ(text.substr(text.find("[Desktop Action print]")).find("Exec=" + std::string(row.exec) + " /print %f"),
                  std::string("[Desktop Action print]\nName=Print\n").size());
    }
    const std::string text = desktopEntryText(Class("/usr/bin/Tarvek"));
    // The types keep the order of `types`, and the last one also ends with a semicolon.
    EXPECT_EQ(Line(text, "MimeType="), "application/x-tarvek-dne;application/x-tarvek-dnet;");
    EXPECT_EQ(Line(text, "Icon="), "tarvek");
    EXPECT_EQ(Line(text, "Actions="), "print;");
    EXPECT_EQ(desktopEntryText(Class("/opt/new\nline/Tarvek")), "") << "a line break cannot stand in an entry";
    // The null second argument checks that a refused install copes without a place for its reason.
    EXPECT_FALSE(installDesktopClass(Class("/opt/new\nline/Tarvek"), nullptr));
}

TEST_F(DesktopFilesTest, EachExtensionIsATypeWithItsGlobAndTheDocumentIcon) {
    DesktopClass cls = Class("/usr/bin/Tarvek");
    cls.comment = "Nets & <cases>";
    const std::string xml = mimePackageText(cls);
    // One search across all the lines also fixes their order and indentation. The slash of the
    // type becomes a dash in the icon name.
    EXPECT_NE(xml.find("<mime-type type=\"application/x-tarvek-dnet\">\n    <comment>Nets &amp; &lt;cases&gt;</comment>\n"
                       "    <icon name=\"application-x-tarvek-dnet\"/>\n    <glob pattern=\"*.dnet\"/>\n  </mime-type>"),
              std::string::npos)
        << xml;
}

TEST_F(DesktopFilesTest, InstallingAndRemovingTouchOnlyTheClasssFiles) {
    const DesktopClass cls = Class("/usr/bin/Tarvek");
    const std::string data = dir.file("data");
    // Only the applications folder is made here; installing has to create the mime and icon
    // folders itself.
    std::filesystem::create_directories(data + "/applications");
    // A neighbour's entry in the same folder, which must come through both installing and removing
    // unchanged.
    WriteWholeFile(data + "/applications/other.desktop", "[Desktop Entry]\n");
    EXPECT_FALSE(desktopClassInstalled(cls));

    std::string why;
    ASSERT_TRUE(installDesktopClass(cls, &why)) << why;
    EXPECT_TRUE(desktopClassInstalled(cls));
    EXPECT_EQ(ReadWholeFile(data + "/applications/Tarvek.desktop"), desktopEntryText(cls));
    EXPECT_EQ(ReadWholeFile(data + "/mime/packages/tarvek.xml"), mimePackageText(cls));
    EXPECT_EQ(ReadWholeFile(data + "/icons/hicolor/32x32/apps/tarvek.png"), "program icon");
    EXPECT_EQ(ReadWholeFile(data + "/icons/hicolor/32x32/mimetypes/application-x-tarvek-dne.png"), "document icon");
    EXPECT_EQ(ReadWholeFile(data + "/icons/hicolor/32x32/mimetypes/application-x-tarvek-dnet.png"), "document icon");
    // The id is the same and only the program path differs, so the check has to look at more than
    // whether the files exist.
    EXPECT_FALSE(desktopClassInstalled(Class("/opt/moved/Tarvek"))) << "a moved program installs again";

    ASSERT_TRUE(removeDesktopClass(cls, &why)) << why;
    EXPECT_FALSE(desktopClassInstalled(cls));
    for (const char* gone : {"/applications/Tarvek.desktop", "/mime/packages/tarvek.xml", "/icons/hicolor/32x32/apps/tarvek.png",
                             "/icons/hicolor/32x32/mimetypes/application-x-tarvek-dne.png"})
        EXPECT_FALSE(std::filesystem::exists(data + gone)) << gone;
    EXPECT_EQ(ReadWholeFile(data + "/applications/other.desktop"), "[Desktop Entry]\n");
    EXPECT_TRUE(removeDesktopClass(cls, &why)) << "removing what is not there is no fault";
}

} // namespace
