#include "Basic/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Face/Files.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

class FileTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initparse_sy(true);
        initfiles_ut(true, env);
    }
    void TearDown() override {
        initfiles_ut(false, env);
        closeinchan_sy(&inchan_sy);
        initparse_sy(false);
        EnvFixture::TearDown();
    }

    std::vector<int32_t> ReportNumbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }

    std::string Write(const std::string& name, const std::string& contents) {
        std::string path = dir.file(name);
        WriteWholeFile(path, contents);
        return path;
    }

    static bool Exists(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }

    TempDir dir;
};

// ---- File types ----

TEST_F(FileTest, StartEntersTypeNamesAndTheFileSpecType) {
    EXPECT_STREQ(filetypenames_ut[UNKNOWN_FILETYPE], "UNKNOWN");
    EXPECT_STREQ(filetypenames_ut[DNET_FILETYPE], "DNET");
    EXPECT_STREQ(filetypenames_ut[DSC_FILETYPE], "Bayes Net Interchange Format");
    EXPECT_STREQ(filetypenames_ut[ERGO_FILETYPE], "ERGO");
    EXPECT_STREQ(typename_sy(FILESPEC_TYPE), "filespec");
    EXPECT_EQ(typesizes_sy[FILESPEC_TYPE], static_cast<int32_t>(sizeof(filespec)));
}

TEST_F(FileTest, KnownExtensionsDecideWithoutOpening) {
    struct Case {
        const char* name;
        int32_t type;
    };
    const Case cases[] = {
        {"a.txt", TEXT_FILETYPE},  {"a.TEXT", TEXT_FILETYPE}, {"a.cas", CASE_FILETYPE},
        {"a.Cases", CASE_FILETYPE}, {"a.case", CASE_FILETYPE}, {"net.DNE", DNET_FILETYPE},
        {"a.dnet", DNET_FILETYPE}, {"a.xml", XML_FILETYPE},   {"a.dsc", DSC_FILETYPE},
        {"a.net", HUGIN_FILETYPE}, {"a.dxp", DXP_FILETYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t type = -1;
        filevers_ut = 7;
        // None of these files exists: the extension alone decides.
        EXPECT_EQ(filetype_ut(dir.file(c.name).c_str(), &type, nullptr), 0);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(filevers_ut, 1);
    }
    EXPECT_TRUE(ReportNumbers().empty());
}

struct ContentCase {
    const char* label;
    std::string text;
    int32_t type;
    int32_t version;
    std::vector<int32_t> reports;
};

TEST_F(FileTest, UnlistedExtensionsAreClassifiedByContent) {
    const ContentCase cases[] = {
        {"net marker", "// ~->[DNET-1]->~\n\nbnet x {};", DNET_FILETYPE, 1, {}},
        {"case marker", "// ~->[CASE-12]->~\nIDnum A\n", CASE_FILETYPE, 12, {}},
        {"version 0", "// ~->[DNET-0]->~\n", DNET_FILETYPE, 0, {-2041}},
        {"version with tail", "// ~->[DNET-1x]->~\n", DNET_FILETYPE, 0, {-2041}},
        {"empty version", "// ~->[DNET-]->~\n", DNET_FILETYPE, 0, {-2041}},
        {"unknown type word", "// ~->[BNET-2]->~\n", UNKNOWN_FILETYPE, 2, {-2042}},
        {"type word compared with case", "// ~->[dnet-1]->~\n", UNKNOWN_FILETYPE, 1, {-2042}},
        {"marker without dash", "// ~->[DNET1]->~ network\n", UNKNOWN_FILETYPE, 0, {}},
        {"marker never closed", "// ~->[DNET-1\n network", DSC_FILETYPE, 0, {}},
        {"xml", "<?xml version=\"1.0\"?>\n<network/>", XML_FILETYPE, 0, {}},
        {"network word", "belief network \"x\" {\n", DSC_FILETYPE, 0, {}},
        {"network inside a word", "subnetworks here\n", UNKNOWN_FILETYPE, 0, {}},
        {"ergo CR LF", "12\r\n3\t0.5\n", ERGO_FILETYPE, 0, {-2319}},
        {"ergo LF LF", "7\n\n10\tx", ERGO_FILETYPE, 0, {-2319}},
        {"ergo one line end", "12\n3\t0.5\n", UNKNOWN_FILETYPE, 0, {}},
        {"ergo three line ends", "12\r\n\n3\t", UNKNOWN_FILETYPE, 0, {}},
        {"ergo not at start", " 12\r\n3\t", UNKNOWN_FILETYPE, 0, {}},
        {"ergo no tab", "12\r\n3 ", UNKNOWN_FILETYPE, 0, {}},
        {"marker past 256", std::string(300, ' ') + "~->[DNET-1]->~", UNKNOWN_FILETYPE, 0, {}},
        {"empty file", "", UNKNOWN_FILETYPE, 0, {}},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = Write("in.dat", c.text);
        int32_t type = -1;
        int32_t before = env->rootgroup->nummembers;
        EXPECT_EQ(filetype_ut(path.c_str(), &type, nullptr), 0);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(filevers_ut, c.version);
        std::vector<int32_t> reports = ReportNumbers();
        EXPECT_EQ(std::vector<int32_t>(reports.begin() + before, reports.end()), c.reports);
        EXPECT_EQ(inchan_sy, nullptr);
    }
}

TEST_F(FileTest, DetectionMessagesNameTheFile) {
    std::string path = Write("in.dat", "// ~->[XNET-0]->~\n");
    int32_t type = 0;
    filetype_ut(path.c_str(), &type, nullptr);
    ASSERT_EQ(env->rootgroup->nummembers, 2);
    EXPECT_EQ(env->rootgroup->members[0]->text,
              "file '" + path + "' has an illegal version number (=0)");
    EXPECT_EQ(env->rootgroup->members[1]->text, "file '" + path + "' is of an unknown type ('XNET')");
}

TEST_F(FileTest, StreamHandedOutAtItsStart) {
    const std::string contents = "// ~->[DNET-1]->~\nbnet x {};\n";
    for (const char* name : {"out.dne", "out.dat"}) {
        SCOPED_TRACE(name);
        std::string path = Write(name, contents);
        int32_t type = 0;
        FILE* file = nullptr;
        ASSERT_EQ(filetype_ut(path.c_str(), &type, &file), 0);
        EXPECT_EQ(type, DNET_FILETYPE);
        ASSERT_NE(file, nullptr);
        std::string got(contents.size() + 8, '\0');
        got.resize(std::fread(got.data(), 1, got.size(), file));
        EXPECT_EQ(got, contents);
        std::fclose(file);
    }
}

TEST_F(FileTest, MissingFileFailsAndKeepsTheCurrentChannel) {
    inchanrec_sy* current = openinchan_sy("text", nullptr, FROM_STRING);
    int32_t type = -1;
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(filetype_ut(dir.file("none.dat").c_str(), &type, &file), -1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(type, UNKNOWN_FILETYPE);
    EXPECT_EQ(ReportNumbers(), std::vector<int32_t>{-1096});
    EXPECT_EQ(inchan_sy, current);
}

TEST_F(FileTest, ContentClassificationPutsTheChannelBack) {
    openinchan_sy("12345678belief network x", nullptr, FROM_STRING);
    for (int i = 0; i < 8; ++i) nextchar_sy();
    int32_t type = 0;
    int32_t version = 0;
    filetypebycontent_ut(&type, &version);
    EXPECT_EQ(type, DSC_FILETYPE);
    EXPECT_EQ(nextchar_sy(), 'b');
}

// ---- File specs ----

TEST_F(FileTest, NewFileSpecIsUnlistedAndClosed) {
    filespec* fs = newfilespec_ut(newstr_ut("/some/folder/net.dne"), env);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(TYPEOF(fs), FILESPEC_TYPE);
    EXPECT_STREQ(fs->namepart, "net.dne");
    EXPECT_EQ(fs->index, -1);
    EXPECT_EQ(fs->filenum, -1);
    EXPECT_EQ(fs->nextcaseposn, 0);
    EXPECT_FALSE(fs->isopen());
    EXPECT_EQ(fs->close(), 0);
    EXPECT_EQ(env->numfilespecs, 0);
    freefilespec_ut(fs);
    EXPECT_EQ(env->numfilespecs, 0);
    freefilespec_ut(nullptr);
}

TEST_F(FileTest, NullNameStandsForTheLastFolder) {
    filespec* fs = newfilespec_ut(nullptr, env);
    EXPECT_STREQ(fs->name, "");
    freefilespec_ut(fs);
    SetLastFolder_fc("/nets/");
    fs = newfilespec_ut(nullptr, env);
    EXPECT_STREQ(fs->name, "/nets/");
    EXPECT_STREQ(fs->namepart, "");
    freefilespec_ut(fs);
}

// An empty name is bad input from outside, not a broken check.
TEST_F(FileTest, AnEmptyNameIsReportedAsABadFileName) {
    EXPECT_EQ(newfilespec_ut(newstr_ut(""), env), nullptr);
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5537);
    EXPECT_EQ(report->severity, ERROR_SEV);
    EXPECT_STREQ(report->text, "bad file name passed; it is empty");
}

TEST_F(FileTest, FreeingMovesTheLastIntoThePlace) {
    filespec* specs[3];
    for (int i = 0; i < 3; ++i) {
        specs[i] = newfilespec_ut(newstr_ut(("f" + std::to_string(i)).c_str()), env);
        listfilespec_ut(specs[i]);
        EXPECT_EQ(specs[i]->index, i);
    }
    freefilespec_ut(specs[0]);
    ASSERT_EQ(env->numfilespecs, 2);
    EXPECT_EQ(env->filespecs[0], specs[2]);
    EXPECT_EQ(specs[2]->index, 0);
    EXPECT_EQ(env->filespecs[1], specs[1]);
    EXPECT_EQ(specs[1]->index, 1);
    freefilespec_ut(specs[1]);  // the last one just leaves
    ASSERT_EQ(env->numfilespecs, 1);
    EXPECT_EQ(env->filespecs[0], specs[2]);
    // The rest goes with the module's end (the sanitizer would see a leak).
}

TEST_F(FileTest, ListGrowsAndEndFreesEveryListedSpec) {
    for (int i = 0; i < 100; ++i) {
        filespec* fs = newfilespec_ut(newstr_ut("f"), env);
        listfilespec_ut(fs);
    }
    EXPECT_EQ(env->numfilespecs, 100);
    EXPECT_GE(env->capfilespecs, 100);
    initfiles_ut(false, env);
    EXPECT_EQ(env->numfilespecs, 0);
    EXPECT_EQ(env->filespecs, nullptr);
}

TEST_F(FileTest, WrongTagIsNotFreed) {
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    filespec* fs = newfilespec_ut(newstr_ut("f"), env);
    fs->type = BNET_TYPE;
    freefilespec_ut(fs);  // even when told to proceed
    fs->type = FILESPEC_TYPE;
    freefilespec_ut(fs);
}

TEST_F(FileTest, OpenFileSpecs) {
    std::string path = Write("cases.cas", "IDnum A\n1 x\n");
    filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env);
    EXPECT_EQ(filespecexists_ut(fs, false), FILE_READABLE);

    fs->chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    ASSERT_NE(fs->chan, nullptr);
    EXPECT_TRUE(fs->isopen());
    std::remove(path.c_str());
    EXPECT_EQ(filespecexists_ut(fs, false), FILE_READABLE);  // the channel stands for the file
    EXPECT_EQ(fs->close(), 0);
    EXPECT_EQ(fs->chan, nullptr);
    EXPECT_EQ(inchan_sy, nullptr);
    EXPECT_FALSE(fs->isopen());
    EXPECT_EQ(filespecexists_ut(fs, false), FILE_MISSING);

    fs->filenum = 0;
    EXPECT_TRUE(fs->isopen());
    EXPECT_EQ(filespecexists_ut(fs, false), FILE_READABLE);
    freefilespec_ut(fs);

    filespec* unnamed = newfilespec_ut(nullptr, env);
    EXPECT_EQ(filespecexists_ut(unnamed, true), FOLDER_MISSING);
    freefilespec_ut(unnamed);
}

// ---- Files ----

TEST_F(FileTest, FileExistsCodes) {
    std::string readable = Write("here.txt", "x");
    mkdir(dir.file("folder").c_str(), 0700);
    struct Case {
        std::string path;
        int32_t code;
    };
    const Case cases[] = {
        {dir.file("missing/x.txt"), FOLDER_MISSING},
        {dir.file("missing/deeper/x.txt"), FOLDER_MISSING},
        {readable + "/x.txt", FOLDER_MISSING},  // the folder part is a file
        {dir.file("free.txt"), FILE_MISSING},
        {readable, FILE_READABLE},
        {dir.file("folder"), FILE_DENIED},
        {dir.file("folder/"), FILE_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 12345;
        EXPECT_EQ(fileexists_ut(c.path.c_str(), false), c.code);
        EXPECT_EQ(errno, 12345);
    }
    EXPECT_FALSE(Exists(dir.file("free.txt")));
}

TEST_F(FileTest, TryCreateMakesAnEmptyFileAndNeverTruncates) {
    std::string path = dir.file("new.txt");
    EXPECT_EQ(fileexists_ut(path.c_str(), true), FILE_MISSING);
    ASSERT_TRUE(Exists(path));
    EXPECT_EQ(ReadWholeFile(path), "");
    EXPECT_EQ(fileexists_ut(dir.file("missing/x").c_str(), true), FOLDER_MISSING);

    std::string kept = Write("kept.txt", "contents");
    EXPECT_EQ(fileexists_ut(kept.c_str(), true), FILE_READABLE);
    EXPECT_EQ(ReadWholeFile(kept), "contents");

    // A link planted under the name is never followed to create its target.
    std::string target = dir.file("target.txt");
    std::string link = dir.file("link.txt");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(fileexists_ut(link.c_str(), true), FILE_READABLE);
    EXPECT_FALSE(Exists(target));
}

TEST_F(FileTest, UnreadableFileIsDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::string path = Write("secret.txt", "x");
    chmod(path.c_str(), 0);
    EXPECT_EQ(fileexists_ut(path.c_str(), false), FILE_DENIED);

    std::string locked = dir.file("locked");
    mkdir(locked.c_str(), 0500);
    EXPECT_EQ(fileexists_ut((locked + "/x").c_str(), true), FILE_CREATE_FAILED);
    EXPECT_EQ(uniquefilename_ut((locked + "/").c_str(), "u", ".txt"), nullptr);
    EXPECT_TRUE(ReportNumbers().empty());
    chmod(locked.c_str(), 0700);
}

TEST_F(FileTest, ReplaceFileRenamesOverTheOld) {
    std::string path = Write("net.dne", "old");
    std::string newpath = Write("net.tmp", "new");
    EXPECT_EQ(replacefile_ut(newpath.c_str(), path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_FALSE(Exists(newpath));

    // No old file is no failure.
    std::string fresh = dir.file("fresh.dne");
    Write("fresh.tmp", "first");
    EXPECT_EQ(replacefile_ut(dir.file("fresh.tmp").c_str(), fresh.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(fresh), "first");
    EXPECT_TRUE(ReportNumbers().empty());
}

TEST_F(FileTest, FailedReplaceLeavesBothFiles) {
    // A folder that holds a file can't be renamed over.
    std::string path = dir.file("busy");
    mkdir(path.c_str(), 0700);
    Write("busy/inside", "old");
    std::string newpath = Write("busy.tmp", "new");
    EXPECT_EQ(replacefile_ut(newpath.c_str(), path.c_str()), -1);
    EXPECT_EQ(ReadWholeFile(path + "/inside"), "old");
    EXPECT_EQ(ReadWholeFile(newpath), "new");
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{-2018});
    EXPECT_EQ(env->rootgroup->members[0]->text,
              "couldn't update file '" + path + "', new version saved as '" + newpath + "'");

    // A new version that is missing leaves the old file too.
    std::string old = Write("old.dne", "old");
    EXPECT_EQ(replacefile_ut(dir.file("gone.tmp").c_str(), old.c_str()), -1);
    EXPECT_EQ(ReadWholeFile(old), "old");
}

TEST_F(FileTest, FileSizeKeepsThePosition) {
    std::string path = Write("size.bin", std::string(1000, 'x'));
    FILE* file = std::fopen(path.c_str(), "rb");
    std::fseek(file, 10, SEEK_SET);
    EXPECT_EQ(filesize_ut(file), 1000);
    EXPECT_EQ(std::ftell(file), 10);
    std::fclose(file);
    EXPECT_EQ(filesize_ut(nullptr), -1);

    // Beyond 32 bits (a sparse file takes no room).
    std::string big = dir.file("big.bin");
    int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    const int64_t bigsize = (int64_t{5} << 30) + 3;
    if (fd < 0 || ftruncate(fd, bigsize) != 0) GTEST_SKIP() << "no room for a sparse file";
    close(fd);
    file = std::fopen(big.c_str(), "rb");
    EXPECT_EQ(filesize_ut(file), bigsize);
    std::fclose(file);
}

TEST_F(FileTest, ReadFileLimits) {
    const std::string hundred(100, 'a');
    std::string path = Write("hundred.txt", hundred);
    mkdir(dir.file("folder").c_str(), 0700);
    struct Case {
        std::string path;
        int64_t maxlen;
        bool read;
    };
    const Case cases[] = {
        {path, 100, false},
        {path, 101, true},
        {path, 0, true},
        {dir.file("missing.txt"), 0, false},
        {dir.file("folder"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.maxlen));
        char* text = readfile_ut(c.path.c_str(), c.maxlen);
        EXPECT_EQ(text != nullptr, c.read);
        if (text) {
            EXPECT_EQ(text, hundred);
        }
        freemem_ut(text);
    }

    std::string withnul = Write("nul.bin", std::string("a\0b", 3));
    char* text = readfile_ut(withnul.c_str(), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, 4), std::string("a\0b\0", 4));
    freemem_ut(text);
}

TEST_F(FileTest, ReadFileIntoEndsWhatItRead) {
    std::string path = Write("ten.txt", "0123456789");
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(readfileinto_ut(path.c_str(), buf, 4), 0);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(buf[5], '#');  // n + 1 bytes, no more

    EXPECT_EQ(readfileinto_ut(path.c_str(), buf, 15), 0);
    EXPECT_STREQ(buf, "0123456789");
    EXPECT_EQ(readfileinto_ut(path.c_str(), buf, 0), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(ReportNumbers().empty());

    std::strcpy(buf, "stale");
    EXPECT_EQ(readfileinto_ut(dir.file("missing").c_str(), buf, 4), -1);
    EXPECT_STREQ(buf, "");
    mkdir(dir.file("folder").c_str(), 0700);
    std::strcpy(buf, "stale");
    EXPECT_EQ(readfileinto_ut(dir.file("folder").c_str(), buf, 4), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(ReportNumbers(), (std::vector<int32_t>{-2244, -2485}));
}

TEST_F(FileTest, ReadFileIntoRefusesANegativeCountWhateverTheAnswer) {
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    std::string path = Write("ten.txt", "0123456789");
    char buf[4] = "abc";
    EXPECT_EQ(readfileinto_ut(path.c_str(), buf, -1), -1);
    EXPECT_STREQ(buf, "abc");
}

TEST_F(FileTest, UniqueFileNameCreatesAFreshFile) {
    std::string prefix = dir.path() + "/";
    char* name = uniquefilename_ut(prefix.c_str(), "net", ".tmp");
    ASSERT_NE(name, nullptr);
    std::string got = name;
    freemem_ut(name);
    ASSERT_EQ(got.size(), prefix.size() + 3 + 4 + 4);
    EXPECT_EQ(got.substr(0, prefix.size() + 3), prefix + "net");
    for (size_t i = prefix.size() + 3; i < prefix.size() + 7; ++i) EXPECT_TRUE(isdigit(got[i]));
    EXPECT_EQ(got.substr(got.size() - 4), ".tmp");
    EXPECT_TRUE(Exists(got));
    EXPECT_EQ(ReadWholeFile(got), "");
}

TEST_F(FileTest, UniqueFileNameInAMissingFolder) {
    std::string missing = dir.file("missing") + "/";
    EXPECT_EQ(uniquefilename_ut(missing.c_str(), "u", ".txt"), nullptr);
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{-2187});
    EXPECT_EQ(env->rootgroup->members[0]->text, "directory '" + missing + "' doesn't exist");
}

TEST_F(FileTest, UniqueFileNameGivesUpQuietlyWhenEveryNameIsTaken) {
    std::string prefix = dir.path() + "/";
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "u%.4d", i);
        Write(name, "taken");
    }
    EXPECT_EQ(uniquefilename_ut(prefix.c_str(), "u", ""), nullptr);
    EXPECT_TRUE(ReportNumbers().empty());
    EXPECT_EQ(ReadWholeFile(prefix + "u0042"), "taken");
}

}  // namespace
