/*
 * Checks the length of a file, the test of a file name and the remembered folder, with real files
 * in a temporary directory. Failures come back as values: -1 for a length, a short reason for a
 * name.
 */
#include "Face/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

class FilesTest : public EnvFixture {
  protected:
    TempDir dir;
};

TEST_F(FilesTest, LengthOfRegularFiles) {
    WriteWholeFile(dir.file("empty"), "");
    // 70001 is above 65535, so a length cut to 16 bits would show.
    WriteWholeFile(dir.file("some"), std::string(70001, 'a'));
    EXPECT_EQ(FileLength_fc(dir.file("empty").c_str()), 0);
    EXPECT_EQ(FileLength_fc(dir.file("some").c_str()), 70001);
}

// Anything that is not a readable regular file is "can't be opened", without a report;
// a FIFO must neither block nor be read.
TEST_F(FilesTest, NoLengthForWhatIsNotAFile) {
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::string paths[] = {dir.file("missing"),        dir.path(), dir.file("fifo"),
                                 dir.file("missing/deeper"), "",         "/dev/null"};
    for (const std::string& path : paths)
        EXPECT_EQ(FileLength_fc(path.c_str()), -1) << path;
    EXPECT_EQ(FileLength_fc(nullptr), -1);
    EXPECT_EQ(lasterror_sy(env), nullptr);
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(FilesTest, CheckFileNameReasons) {
    char buf[32] = "untouched";
    EXPECT_EQ(checkfilename("net.dne", buf), nullptr);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(checkfilename(nullptr, buf), buf);
    EXPECT_STREQ(buf, "is NULL");
    EXPECT_EQ(checkfilename("", buf), buf);
    EXPECT_STREQ(buf, "is empty");

    EXPECT_EQ(checkfilename("x", nullptr), nullptr);
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        // Without a buffer the reason comes in memory that the caller must free; with one, the
        // buffer itself is returned.
        char* reason = checkfilename(name, nullptr);
        ASSERT_NE(reason, nullptr);
        EXPECT_STREQ(reason, name ? "is empty" : "is NULL");
        freemem_ut(reason);
    }
}

TEST_F(FilesTest, RememberedFolderStartsEmpty) {
    EXPECT_STREQ(LastFolder_fc(), "");
    SetLastFolder_fc("/home/me/nets");
    EXPECT_STREQ(LastFolder_fc(), "/home/me/nets");
    // Null resets the folder to an empty string, so readers still get a string.
    SetLastFolder_fc(nullptr);
    EXPECT_STREQ(LastFolder_fc(), "");
}

} // namespace
