#include "Basic/FilePath.h"

#include <cstring>
#include <string>

#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

using FilePathTest = EnvFixture;

struct PathCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* withdot;
    const char* cut;
};

const PathCase PATH_CASES[] = {
    {"a/b/c.dne", "a/b/", "c.dne", "dne", ".dne", "a/b/c"},
    {"a\\b\\c.dne", "a\\b\\", "c.dne", "dne", ".dne", "a\\b\\c"},
    {"old/a\\b.c", "old/a\\", "b.c", "c", ".c", "old/a\\b"},
    {"dir.x/name", "dir.x/", "name", "", "", "dir.x/name"},
    {"dir.x\\name", "dir.x\\", "name", "", "", "dir.x\\name"},
    {"x.tar.gz", "", "x.tar.gz", "gz", ".gz", "x.tar"},
    {"c:file.txt", "", "c:file.txt", "txt", ".txt", "c:file"},
    {"name.", "", "name.", "", ".", "name"},
    {"noext", "", "noext", "", "", "noext"},
    {"/", "/", "", "", "", "/"},
    {"", "", "", "", "", ""},
};

TEST_F(FilePathTest, PartsOfPaths) {
    for (const PathCase& c : PATH_CASES) {
        SCOPED_TRACE(c.path);
        char* dir = dirpart_ut(c.path);
        EXPECT_STREQ(dir, c.dir);
        freemem_ut(dir);
        EXPECT_STREQ(namepart_ut(c.path), c.name);
        EXPECT_STREQ(extpart_ut(c.path), c.ext);
        EXPECT_STREQ(extwithdot_ut(c.path), c.withdot);
        // The pointers point into the path itself.
        const char* end = c.path + std::strlen(c.path);
        EXPECT_TRUE(extpart_ut(c.path) >= c.path && extpart_ut(c.path) <= end);
        std::string copy = c.path;
        EXPECT_EQ(cutext_ut(copy.data()), copy.data());
        EXPECT_STREQ(copy.c_str(), c.cut);
    }
}

TEST_F(FilePathTest, DirPartOfNullIsEmpty) {
    char* dir = dirpart_ut(nullptr);
    EXPECT_STREQ(dir, "");
    freemem_ut(dir);
}

TEST_F(FilePathTest, NamePartOfNullIsAnInternalError) {
    ExpectInternalErrors(1);
    EXPECT_EQ(namepart_ut(static_cast<const char*>(nullptr)), nullptr);
    ASSERT_EQ(CallsOf(DisplayKind_fc::InternalError).size(), 1u);
    EXPECT_NE(CallsOf(DisplayKind_fc::InternalError)[0].text.find("(filepname)"),
              std::string::npos);
}

struct AddExtCase {
    const char* path;
    const char* ext;
    const char* altext;
    const char* result;
};

TEST_F(FilePathTest, AddExtAppendsUnlessAlreadyThere) {
    const AddExtCase cases[] = {
        {"net", ".dne", ".dnet", "net.dne"},
        {"net.dne", ".dne", nullptr, "net.dne"},
        {"net.dnet", ".dne", ".dnet", "net.dnet"},
        {"net.DNE", ".dne", nullptr, "net.DNE.dne"},  // compared with case
        {"", ".txt", nullptr, ".txt"},
    };
    for (const AddExtCase& c : cases) {
        SCOPED_TRACE(c.path);
        char buf[32];
        std::strcpy(buf, c.path);
        EXPECT_EQ(addext_ut(buf, sizeof buf, c.ext, c.altext), buf);
        EXPECT_STREQ(buf, c.result);
    }
}

TEST_F(FilePathTest, AddExtNeverWritesPastTheCapacity) {
    char buf[8] = "ab";
    std::memset(buf + 3, '#', sizeof buf - 3);
    EXPECT_EQ(addext_ut(buf, 5, ".c", nullptr), buf);  // "ab.c" and its NUL fill 5 exactly
    EXPECT_STREQ(buf, "ab.c");
    EXPECT_EQ(buf[5], '#');

    char small[8] = "ab";
    std::memset(small + 3, '#', sizeof small - 3);
    EXPECT_EQ(addext_ut(small, 4, ".c", nullptr), nullptr);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(small[3], '#');
}

}  // namespace
