// The key store's files: round trips, defaults, deletion, damage and two writers.
#include "Platform/KeyStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Writes values through the key store's calls and reads them back, checking the status of the
// calls as well as the data. SetUp points the configuration and data directories into a temporary
// directory before a key is opened, so the tests can also look at the files on disk or plant one
// of their own. User keys live in config/tarvek/user.keys and class keys in
// data/tarvek/machine.keys. The last test forks, and two processes write to the same file at once.
class KeyStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last argument, 1, replaces a value already in the environment, so a run never
        // touches the directories of the person running it.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    Key open(KeyRoot root, const std::string& path) {
        Key key;
        // EXPECT is needed here because ASSERT returns without a value and would not compile in a
        // function that returns a Key.
        EXPECT_EQ(openKey(root, path, true, true, key), KeyStatus::Ok);
        return key;
    }
    TempDir dir;
};

TEST_F(KeyStoreTest, TextBytesAndTheDefaultValueRoundTripInTheUsersOwnFile) {
    Key key = open(KeyRoot::Classes, ".dne\\ShellNew");
    // Quotes, a backslash and a line break are the characters a quoted, line-based file must
    // escape to get back unchanged.
    const std::string awkward = "say \"hi\"\\ and\r\nmore";
    const std::vector<uint8_t> bytes = {0, 1, 0xfe, '\n', '"'};
    ASSERT_EQ(setText(key, "", "DNetFile"), KeyStatus::Ok);
    ASSERT_EQ(setText(key, "odd", awkward), KeyStatus::Ok);
    ASSERT_EQ(setBytes(key, "Data", bytes), KeyStatus::Ok);

    std::string text;
    std::vector<uint8_t> back;
    EXPECT_EQ(getText(key, "", text), KeyStatus::Ok);
    EXPECT_EQ(text, "DNetFile");
    EXPECT_EQ(getText(key, "odd", text), KeyStatus::Ok);
    EXPECT_EQ(text, awkward);
    EXPECT_EQ(getBytes(key, "Data", back), KeyStatus::Ok);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(getText(key, "Data", text), KeyStatus::WrongType);
    // The limit of 4 is below the 19 characters stored.
    EXPECT_EQ(getText(key, "odd", text, 4), KeyStatus::TooLong);

    struct stat st{};
    ASSERT_EQ(stat(dir.file("data/tarvek/machine.keys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeyStoreTest, MissingKeysValuesAndFilesAreNotFound) {
    Key key;
    // Starts as true so that the check below proves the call wrote false.
    bool existed = true;
    EXPECT_EQ(openKey(KeyRoot::User, "nothing", false, false, key, &existed), KeyStatus::NotFound);
    EXPECT_FALSE(existed);
    key = open(KeyRoot::User, "Tarvek\\2.06");
    std::string text;
    EXPECT_EQ(getText(key, "ExecPath", text), KeyStatus::NotFound);
    ASSERT_EQ(setText(key, "ExecPath", "/bin/x"), KeyStatus::Ok);
    EXPECT_EQ(deleteValue(key, "ExecPath"), KeyStatus::Ok);
    EXPECT_EQ(getText(key, "ExecPath", text), KeyStatus::NotFound);
    EXPECT_EQ(deleteValue(key, "ExecPath"), KeyStatus::NotFound);
    Key readOnly;
    ASSERT_EQ(openKey(KeyRoot::User, "Tarvek\\2.06", false, false, readOnly, &existed), KeyStatus::Ok);
    EXPECT_TRUE(existed);
    EXPECT_EQ(setText(readOnly, "x", "y"), KeyStatus::AccessDenied);
}

TEST_F(KeyStoreTest, ADamagedLineIsSkippedAndTheRestRead) {
    mkdir(dir.file("config").c_str(), 0700);
    mkdir(dir.file("config/tarvek").c_str(), 0700);
    // "b" lacks its closing quote and "c" holds a digit that is not hexadecimal, so both read as
    // missing. "d" ends in a carriage return and still gives 0x41 0x42, which is "AB".
    WriteWholeFile(dir.file("config/tarvek/user.keys"),
                   "[k]\n\"a\"=text:\"one\"\n\"b\"=text:\"unclosed\n\"c\"=bytes:4g\n\"d\"=bytes:4142\r\n");
    Key key;
    ASSERT_EQ(openKey(KeyRoot::User, "k", false, false, key), KeyStatus::Ok);
    std::string text;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(getText(key, "a", text), KeyStatus::Ok);
    EXPECT_EQ(getText(key, "b", text), KeyStatus::NotFound);
    EXPECT_EQ(getBytes(key, "c", bytes), KeyStatus::NotFound);
    EXPECT_EQ(getBytes(key, "d", bytes), KeyStatus::Ok);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'A', 'B'}));
}

TEST_F(KeyStoreTest, TwoWritersOfDifferentKeysLoseNeitherChange) {
    constexpr int rounds = 40;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Opened after the fork, so both processes hold a key of their own and run the same loop on
    // one file.
    Key key = open(KeyRoot::User, child == 0 ? "child" : "parent");
    for (int i = 0; i < rounds; ++i) setText(key, "v" + std::to_string(i), std::to_string(i));
    // _exit skips destructors and the rest of the test run, which belong to the parent.
    if (child == 0) _exit(0);
    int status = 0;
    // The parent reads only once the child has finished writing.
    waitpid(child, &status, 0);
    for (const char* path : {"child", "parent"}) {
        Key k;
        ASSERT_EQ(openKey(KeyRoot::User, path, false, false, k), KeyStatus::Ok) << path;
        std::string text;
        for (int i = 0; i < rounds; ++i) EXPECT_EQ(getText(k, "v" + std::to_string(i), text), KeyStatus::Ok) << path << i;
    }
}

} // namespace
