// Registration in the key store and the bus service file, over a temporary XDG home.
#include "Platform/automation/LocalServer.h"

#include "Platform/KeyStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// Both XDG variables lead into the temporary folder, so the key store and the service file a test
// writes stay out of the user's own home.
class LocalServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The final 1 replaces a value inherited from the environment; with 0 an XDG_DATA_HOME
        // already set would win.
        setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        reg.product = "Tarvek";
        reg.appId = "{A}";
        reg.exeName = "Tarvek.EXE";
        reg.libraryId = "{L}";
        // The space in the path tells the two uses apart: the service file has to quote it, while
        // LocalServer32 keeps it bare.
        reg.program = "/opt/my tools/Tarvek";
        reg.busName = "org.tarvek.Tarvek";
        reg.classes = {{"Application", "{C1}"}, {"BNode", "{C2}"}};
    }
    // Failures come back as marker texts, so one comparison can tell a missing key from a key that
    // lacks the value. An empty name reads the key's unnamed value.
    std::string value(const std::string& path, const std::string& name = "") {
        Key key;
        std::string text;
        if (openKey(KeyRoot::Classes, path, false, false, key) != KeyStatus::Ok) return "<no key>";
        if (getText(key, name, text) != KeyStatus::Ok) return "<no value>";
        return text;
    }
    TempDir home;
    ServerRegistration reg;
};

TEST_F(LocalServerTest, RegistrationWritesTheClassKeysAndTheServiceFile) {
    std::string why;
    ASSERT_TRUE(registerServer(reg, &why)) << why;
    struct Row {
        const char* path;
        const char* name;
        const char* text;
    };
    // The names derive from the registration: product "Tarvek" and class "BNode" give the ProgID
    // "Tarvek.BNode.1" and, without the number, "Tarvek.BNode". The rows follow the links both
    // ways, from ProgID to class id and back.
    for (Row r : {Row{"AppID\\{A}", "", "Tarvek"}, Row{"AppID\\Tarvek.EXE", "AppID", "{A}"},
                  Row{"Tarvek.BNode.1", "", "BNode Class"}, Row{"Tarvek.BNode.1\\CLSID", "", "{C2}"},
                  Row{"Tarvek.BNode\\CurVer", "", "Tarvek.BNode.1"}, Row{"CLSID\\{C2}", "AppID", "{A}"},
                  Row{"CLSID\\{C2}", "BusName", "org.tarvek.Tarvek"},
                  Row{"CLSID\\{C2}\\ProgID", "", "Tarvek.BNode.1"},
                  Row{"CLSID\\{C2}\\VersionIndependentProgID", "", "Tarvek.BNode"},
                  Row{"CLSID\\{C1}\\LocalServer32", "", "/opt/my tools/Tarvek"},
                  Row{"CLSID\\{C1}\\TypeLib", "", "{L}"}})
        EXPECT_EQ(value(r.path, r.name), r.text) << r.path << " " << r.name;
    EXPECT_EQ(value("CLSID\\{C1}\\Programmable"), "<no value>"); // the key alone
    EXPECT_EQ(busNameOfClass("{C1}"), "org.tarvek.Tarvek");
    EXPECT_EQ(classNameOfClass("{C2}"), "BNode");
    EXPECT_EQ(ReadWholeFile(serviceFilePath(reg.busName)),
              "[D-BUS Service]\nName=org.tarvek.Tarvek\nExec=\"/opt/my tools/Tarvek\" -Embedding\n");

    // Registering again changes nothing: the files are not written anew.
    auto stamp = std::filesystem::last_write_time(keyFile(KeyRoot::Classes));
    // The time stamp was taken after the first registration, so a rewrite with the same content
    // could still show up here as a later time.
    ASSERT_TRUE(registerServer(reg, &why));
    EXPECT_EQ(std::filesystem::last_write_time(keyFile(KeyRoot::Classes)), stamp);

    ASSERT_TRUE(unregisterServer(reg, &why)) << why;
    // Keys of both classes, the ProgID branch and the AppID are sampled, since removing one branch
    // says nothing about the others.
    EXPECT_EQ(value("CLSID\\{C2}"), "<no key>");
    EXPECT_EQ(value("CLSID\\{C1}\\ProgID"), "<no key>");
    EXPECT_EQ(value("Tarvek.Application"), "<no key>");
    EXPECT_EQ(value("AppID\\{A}"), "<no key>");
    EXPECT_FALSE(std::filesystem::exists(serviceFilePath(reg.busName)));
}

TEST_F(LocalServerTest, ThePathIsQuotedAndAControlCharacterRefused) {
    std::string why;
    // Inside the quotes a quote and a backslash each get a backslash in front: /a"b\c becomes
    // "/a\"b\\c".
    EXPECT_EQ(serviceFileText("n", "/a\"b\\c", &why), "[D-BUS Service]\nName=n\nExec=\"/a\\\"b\\\\c\" -Embedding\n");
    // A line break would end the Exec line and let the rest of the path stand as a line of its
    // own, so registration has to fail before a service file exists.
    reg.program = "/tmp/evil\n[D-BUS Service]";
    EXPECT_FALSE(registerServer(reg, &why));
    EXPECT_NE(why.find("control character"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(serviceFilePath(reg.busName)));
}

TEST_F(LocalServerTest, AFailedWriteIsReported) {
    // With a plain file at the XDG_DATA_HOME path, no folder or file can be created beneath it,
    // which makes the write fail without touching permissions.
    WriteWholeFile(home.file("data"), "a file where the folder should be");
    std::string why;
    EXPECT_FALSE(registerServer(reg, &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
