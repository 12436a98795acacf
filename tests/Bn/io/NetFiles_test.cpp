// Saving and reading whole nets: a save replaces its file in one rename or leaves it as
// it was, byte for byte, whatever fails; a corrupt net never replaces its own file; the
// save question names the net; a read gives an unmodified net, from memory or through a
// file channel alike.

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Strings.h"
#include "Bn/api/NetFileApi.h"
#include "Bn/api/Setters.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "Face/Files.h"
#include "support/NetText.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

namespace {

const std::string ASIA = std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne";

std::string folderof(const std::string& path) { return path.substr(0, path.rfind('/')); }

class NetFilesTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        renamefile_ut = std::rename;
        for (bnet* net : nets_) FreeNetWithViews_bn(net);
        StartedEnvFixture::TearDown();
    }
    bnet* ReadFile(const std::string& path, int32_t mode = READ_WITH_VIEWS) {
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        bnet* net = ReadNetFile_bn(file, mode);
        freefilespec_ut(file);
        if (net) nets_.push_back(net);
        return net;
    }
    void Write(bnet* net, const std::string& path) {
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        WriteNetFile_bn(net, file);
        freefilespec_ut(file);
    }
    // A saved copy of asia in the folder, read back: the net names its file.
    bnet* SavedNet(const std::string& name = "asia.dne") {
        const std::string path = dir_.file(name);
        WriteWholeFile(path, ReadWholeFile(ASIA));
        return ReadFile(path);
    }
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // The names in the folder (the test's own by default) that start with "Err".
    std::vector<std::string> ErrFiles(const std::string& path = std::string()) const {
        std::vector<std::string> names;
        DIR* folder = opendir(path.empty() ? dir_.path().c_str() : path.c_str());
        if (!folder) return names;
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name).rfind("Err", 0) == 0) names.push_back(entry->d_name);
        closedir(folder);
        return names;
    }
    // Runs the save in a child process whose files may not grow past `limit` bytes; true
    // when the child saw the save raise an error.
    bool SaveWithFileLimit(bnet* net, const std::string& path, rlim_t limit, bool capped) {
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit small{limit, limit};
            setrlimit(RLIMIT_FSIZE, &small);
            if (capped) env->numconsidered = env->maxmessages;  // no further report is kept
            const int64_t before = errorsraised_sy();
            Write(net, path);
            _exit(errorsraised_sy() > before ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempDir dir_;
    std::vector<bnet*> nets_;
};

TEST_F(NetFilesTest, ASavedNetReadsBackUnmodified) {
    bnet* net = ReadFile(ASIA);
    ASSERT_NE(net, nullptr);
    EXPECT_STREQ(net->filename, ASIA.c_str());
    EXPECT_FALSE(net->IsModified());
    net->curstamp += 1;
    const std::string path = dir_.file("copy.dne");
    Write(net, path);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_STREQ(net->filename, path.c_str());
    EXPECT_FALSE(net->IsModified());
    EXPECT_TRUE(ErrFiles().empty());
    bnet* back = ReadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NetText(back, env), NetText(net, env));
}

TEST_F(NetFilesTest, SavingOverItsOwnFileReplacesItInOneRename) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    const std::string path = net->filename;
    chmod(path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    net->title = newstr_ut("Chest clinic");
    Write(net, path);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(ReadWholeFile(path).find("title = \"Chest clinic\";"), std::string::npos);
    EXPECT_TRUE(ErrFiles().empty());
}

TEST_F(NetFilesTest, ALinkToTheFileStaysALink) {
    bnet* net = SavedNet("real.dne");
    ASSERT_NE(net, nullptr);
    const std::string link = dir_.file("link.dne");
    ASSERT_EQ(symlink(net->filename, link.c_str()), 0);
    net->title = newstr_ut("Through the link");
    Write(net, link);
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadWholeFile(dir_.file("real.dne")).find("Through the link"), std::string::npos);
    EXPECT_TRUE(ErrFiles().empty());
}

// The file may not grow enough to hold the net: the old file stays byte for byte and no
// new file is left, saving over the net's own file or another one, even once the reports
// past the caps are no longer kept.
TEST_F(NetFilesTest, AWriteThatFailsLeavesTheOldFileAsItWas) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    const std::string own = net->filename;
    const std::string other = dir_.file("other.dne");
    WriteWholeFile(other, "// ~->[DNET-1]->~\n\nbnet Other {};\n");
    net->title = newstr_ut("Changed");
    for (const std::string& target : {own, other})
        for (bool capped : {false, true}) {
            SCOPED_TRACE(target + (capped ? ", reports capped" : ""));
            const std::string old = ReadWholeFile(target);
            EXPECT_TRUE(SaveWithFileLimit(net, target, 200, capped));
            EXPECT_EQ(ReadWholeFile(target), old);
            EXPECT_TRUE(ErrFiles().empty());
        }
}

// The old file stands and the report says why; no copy is left for the user to find.
TEST_F(NetFilesTest, AFailedRenameLeavesTheOldFileAlone) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    const std::string path = net->filename;
    const std::string old = ReadWholeFile(path);
    renamefile_ut = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    net->title = newstr_ut("New version");
    net->curstamp += 1;
    Write(net, path);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2584});
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_TRUE(ErrFiles().empty());
    EXPECT_TRUE(net->IsModified());
}

TEST_F(NetFilesTest, ACorruptNetRefusesItsOwnFileButWritesAnother) {
    bnet* net = SavedNet("own.dne");
    ASSERT_NE(net, nullptr);
    const std::string own = net->filename;
    const std::string old = ReadWholeFile(own);
    // Another path to the same file counts as the net's own file.
    const std::string alias = dir_.path() + "/./own.dne";
    for (const std::string& target : {own, alias}) {
        env->rootgroup->clearmembers();
        net->locked = 7;  // the check reports it (and repairs it)
        Write(net, target);
        EXPECT_EQ(Numbers(), (std::vector<int32_t>{-1403, 0}));
        EXPECT_EQ(ReadWholeFile(own), old);
    }
    net->locked = 7;
    const std::string other = dir_.file("other.dne");
    Write(net, other);
    EXPECT_NE(ReadWholeFile(other).find("bnet"), std::string::npos);
    EXPECT_STREQ(net->filename, other.c_str());
}

TEST_F(NetFilesTest, ANewFileInAMissingFolderIsNotMade) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    const std::string before = net->filename;
    Write(net, dir_.file("missing/asia.dne"));
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{-2187, -2013}));
    EXPECT_STREQ(net->filename, before.c_str());
}

// A save through a symbolic link goes to the file the last link names, and makes it when
// it is not there yet (the link points into a folder that is): the links stay links. Links
// that go round in a loop are refused, and nothing is made.
TEST_F(NetFilesTest, ASaveThroughADanglingLinkMakesItsTargetAndALoopIsRefused) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
    const std::string first = dir_.file("first.dne"), second = dir_.file("second.dne");
    ASSERT_EQ(symlink("second.dne", first.c_str()), 0);
    ASSERT_EQ(symlink("sub/target.dne", second.c_str()), 0);
    Write(net, first);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    struct stat info;
    for (const std::string& link : {first, second}) {
        ASSERT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    }
    EXPECT_NE(ReadWholeFile(dir_.file("sub/target.dne")).find("bnet asia"), std::string::npos);
    EXPECT_STREQ(net->filename, first.c_str());

    const std::string a = dir_.file("a.dne"), b = dir_.file("b.dne");
    ASSERT_EQ(symlink("b.dne", a.c_str()), 0);
    ASSERT_EQ(symlink("a.dne", b.c_str()), 0);
    env->rootgroup->clearmembers();
    Write(net, a);
    ASSERT_EQ(Numbers(), std::vector<int32_t>{-1032});
    EXPECT_EQ(env->rootgroup->members[0]->text,
              "can't save a net to '" + a + "', because its symbolic links go round in a loop");
    ASSERT_EQ(lstat(a.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(ErrFiles().empty());
    EXPECT_STREQ(net->filename, first.c_str());
}

// Saves onto a small file system of the test's own, in a child process with a mount
// namespace of its own (skipped where none can be made): a full one and one mounted
// read-only. The reports name the user's file, never the new file the save writes first,
// and keep their reason, even for a path far longer than a report's text.
TEST_F(NetFilesTest, SavesOntoAFullOrReadOnlyFileSystemSayWhyAndNameTheUsersFile) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    const std::string mountpoint = dir_.file("small");
    ASSERT_EQ(mkdir(mountpoint.c_str(), 0755), 0);
    // A path of some 3,000 bytes: folders with names of 200 characters.
    std::string deep = mountpoint;
    for (int i = 0; i < 14; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i));
    const std::string full = deep + "/asia.dne", readonly = mountpoint + "/asia.dne";
    const struct {
        const char* what;
        unsigned long flags;
        std::string target;
        int32_t number;
        std::string text;
    } cases[] = {
        {"full", 0, full, -2470,
         "disk error writing to file '" + full.substr(0, 100) + "..." + full.substr(full.size() - 197) +
             "' (is disk full or write protected?)"},
        {"read-only", MS_RDONLY, readonly, -2013,
         "couldn't create new file '" + readonly + "' (" + std::strerror(EROFS) + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(2);
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(2);
            if (mount("tmpfs", mountpoint.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(2);
            // The folders, then a file that takes the rest of the room.
            for (size_t slash = deep.find('/', mountpoint.size() + 1); slash != std::string::npos;
                 slash = deep.find('/', slash + 1))
                mkdir(deep.substr(0, slash).c_str(), 0755);
            mkdir(deep.c_str(), 0755);
            const std::string filler = mountpoint + "/filler";
            FILE* fill = std::fopen(filler.c_str(), "wb");
            while (fill && std::fputc('x', fill) != EOF && std::fflush(fill) == 0) {}
            if (fill) std::fclose(fill);
            if (c.flags && mount(nullptr, mountpoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(2);
            env->rootgroup->clearmembers();
            Write(net, c.target);
            const rept* first = env->rootgroup->nummembers > 0 ? env->rootgroup->members[0] : nullptr;
            const bool right = first && first->number == c.number && first->text == c.text;
            if (!right) std::fprintf(stderr, "got %d %s\n", first ? first->number : 0, first ? first->text : "");
            _exit(right && ErrFiles(folderof(c.target)).empty() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no file system of the test's own can be mounted here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(NetFilesTest, AnUntitledNetIsSavedThroughTheQuestion) {
    bnet* net = ReadFile(ASIA);
    ASSERT_NE(net, nullptr);
    freemem_ut(net->filename);
    net->filename = nullptr;
    freemem_ut(net->name);
    net->name = newstr_ut("Untitled_3");
    const std::string path = dir_.file("My Net.dne");

    // Without user interaction nobody answers.
    SaveNetFile_bn(net, nullptr, false);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_TRUE(display.files.empty());

    ShowMessages(true);
    display.ScriptTexts({nullptr});
    SaveNetFile_bn(net, nullptr, false);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    ASSERT_EQ(display.files.size(), 1u);
    EXPECT_EQ(display.files[0].name, "Untitled_3.dne");
    EXPECT_STREQ(net->name, "Untitled_3");
    EXPECT_EQ(net->filename, nullptr);

    display.ScriptTexts({path.c_str()});
    std::string used;
    SaveNetFile_bn(net, &used, false);
    EXPECT_EQ(used, path);
    EXPECT_STREQ(net->name, "My_Net");
    EXPECT_STREQ(net->filename, path.c_str());
    EXPECT_NE(ReadWholeFile(path).find("bnet My_Net {"), std::string::npos);
    // Saved under a name of its own, the next save asks nothing.
    SaveNetFile_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), 2u);
}

// The engine's save asks nothing of its own: with the person there to answer and no views,
// a net that names its file is saved over it, and the interface writes another, with no
// question and no dialog.
TEST_F(NetFilesTest, TheEngineSaveAsksNothing) {
    bnet* net = SavedNet();
    ASSERT_NE(net, nullptr);
    ShowMessages(true);
    SetNetTitle_bn(net, "Saved without a word");
    SaveNetFile_bn(net, nullptr, false);
    filespec* other = newfilespec_ut(newstr_ut(dir_.file("other.dne").c_str()), env);
    WriteNet_bn(net, other);
    freefilespec_ut(other);
    EXPECT_EQ(display.calls.size(), 0u);
    EXPECT_TRUE(display.files.empty());
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_NE(ReadWholeFile(dir_.file("asia.dne")).find("Saved without a word"), std::string::npos);
    EXPECT_NE(ReadWholeFile(dir_.file("other.dne")).find("Saved without a word"), std::string::npos);
    EXPECT_FALSE(net->IsModified());
}

// A net named after a foreign file asks before its first save replaces a file of that name,
// and, with someone to ask, before any first save.
TEST_F(NetFilesTest, AnUnconfirmedFileNameAsksWhenTheFileExists) {
    bnet* net = ReadFile(ASIA);
    ASSERT_NE(net, nullptr);
    const std::string path = dir_.file("imported.dne");
    freemem_ut(net->filename);
    net->filename = newstr_ut(path.c_str());
    net->filenameunconfirmed = true;
    SaveNetFile_bn(net, nullptr, false);  // no such file yet: saved as named
    EXPECT_TRUE(display.files.empty());
    EXPECT_FALSE(net->filenameunconfirmed);

    net->filenameunconfirmed = true;
    ShowMessages(true);
    display.ScriptTexts({nullptr});
    const std::string old = ReadWholeFile(path);
    net->title = newstr_ut("Not this time");
    SaveNetFile_bn(net, nullptr, false);
    EXPECT_EQ(display.files.size(), 1u);
    EXPECT_EQ(ReadWholeFile(path), old);

    // Where someone can be asked, the first save shows where it goes even with no file there.
    const std::string fresh = dir_.file("fresh.dne");
    freemem_ut(net->filename);
    net->filename = newstr_ut(fresh.c_str());
    display.ScriptTexts({nullptr});
    SaveNetFile_bn(net, nullptr, false);
    ASSERT_EQ(display.files.size(), 2u);
    EXPECT_EQ(display.files[1].name, fresh);
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "saved though the question was cancelled";
}

// Comment lines after `text` that take it past the size read into memory.
std::string PastMemoryRead(const std::string& text) {
    std::string padded = text;
    while (padded.size() < NET_MEMORY_READ_LIMIT_bn) padded += "// " + std::string(76, 'x') + "\n";
    return padded;
}

TEST_F(NetFilesTest, ALargeFileReadsThroughAChannelToTheSameNet) {
    const std::string text = ReadWholeFile(ASIA);
    const std::string large = dir_.file("large.dne");
    WriteWholeFile(large, PastMemoryRead(text));
    ASSERT_GE(FileLength_fc(large.c_str()), NET_MEMORY_READ_LIMIT_bn);
    bnet* fromfile = ReadFile(large);
    bnet* frommemory = ReadFile(ASIA);
    ASSERT_NE(fromfile, nullptr);
    ASSERT_NE(frommemory, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(NetText(fromfile, env), NetText(frommemory, env));
    EXPECT_FALSE(fromfile->IsModified());
}

// A NUL byte is one more byte of the file, whether the file is small enough to be read into
// memory or not: the same reports and the same net either way.
TEST_F(NetFilesTest, ANulByteReadsTheSameWhateverTheFileSize) {
    const std::string asia = ReadWholeFile(ASIA);
    const size_t secondnode = asia.find("node ", asia.find("node ") + 1);
    for (const size_t at : {secondnode, asia.find("probs", secondnode) + 4}) {
        std::string text = asia;
        text.insert(at, 1, '\0');
        const std::string small = dir_.file("nul.dne"), large = dir_.file("nullarge.dne");
        WriteWholeFile(small, text);
        WriteWholeFile(large, PastMemoryRead(text));
        env->rootgroup->clearmembers();
        bnet* fromsmall = ReadFile(small);
        const std::vector<int32_t> smallnumbers = Numbers();
        env->rootgroup->clearmembers();
        bnet* fromlarge = ReadFile(large);
        EXPECT_EQ(smallnumbers, Numbers()) << at;
        ASSERT_EQ(fromsmall != nullptr, fromlarge != nullptr) << at;
        if (fromsmall) {
            EXPECT_EQ(NetText(fromsmall, env), NetText(fromlarge, env)) << at;
        }
    }
}

// A NUL byte between two nodes is passed over as a blank: the node after it keeps its
// whole name and comes through, where the byte took the first letter of its "node".
TEST_F(NetFilesTest, ANulByteBetweenTwoNodesLosesNeither) {
    std::string text =
        "// ~->[DNET-1]->~\n\nbnet between {\n"
        "node A {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); probs = (0.3, 0.7);};\n";
    text += '\0';
    text += "\nnode B {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (A); "
            "probs = ((0.9, 0.1), (0.2, 0.8));};\n};\n";
    const std::string path = dir_.file("between.dne");
    WriteWholeFile(path, text);
    bnet* net = ReadFile(path);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    ASSERT_NE(net, nullptr);
    EXPECT_NE(NetText(net, env).find("node B"), std::string::npos) << NetText(net, env);
}

// A NUL byte among a table's punctuation is a blank there too, and one inside a quoted
// text is passed over: each file reads as it does without the byte, whether read from
// memory or through a channel.
TEST_F(NetFilesTest, ANulByteInATableOrAQuotedTextReadsAsWithoutIt) {
    const std::string head = "// ~->[DNET-1]->~\n\nbnet tables {\n"
                             "node A {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); "
                             "probs = (0.3, 0.7);};\n";
    const std::string plain = head + "node B {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (A); "
                                     "title = \"two words\"; probs = ((0.9, 0.1), (0.2, 0.8));};\n};\n";
    const std::string nul(1, '\0');
    struct Case {
        const char* where;
        std::string from, to;
    };
    const Case cases[] = {
        {"after probs =", "probs = ((0.9", "probs =" + nul + "((0.9"},
        {"after (", "((0.9", "(" + nul + "(0.9"},
        {"between rows", "0.1), (0.2", "0.1)," + nul + "(0.2"},
        {"before ,", "0.9, 0.1", "0.9" + nul + ", 0.1"},
        {"before )", "0.8));", "0.8" + nul + "));"},
        {"inside a quoted text", "\"two words\"", "\"two" + nul + " words\""},
    };
    bnet* expected = ReadFile([&] {
        const std::string path = dir_.file("plain.dne");
        WriteWholeFile(path, plain);
        return path;
    }());
    ASSERT_NE(expected, nullptr);
    const std::string want = NetText(expected, env);
    for (const Case& c : cases) {
        std::string text = plain;
        text.replace(text.find(c.from), c.from.size(), c.to);
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(c.where) + (large ? ", through a channel" : ", from memory"));
            const std::string path = dir_.file(large ? "large.dne" : "small.dne");
            WriteWholeFile(path, large ? PastMemoryRead(text) : text);
            bnet* net = ReadFile(path);
            EXPECT_EQ(Numbers(), std::vector<int32_t>{});
            ASSERT_NE(net, nullptr);
            EXPECT_EQ(NetText(net, env), want);
        }
    }
}

// A UTF-8 byte-order mark, which some editors write before the text, is passed over.
TEST_F(NetFilesTest, AByteOrderMarkIsPassedOver) {
    const std::string path = dir_.file("marked.dne");
    WriteWholeFile(path, "\xEF\xBB\xBF" + ReadWholeFile(ASIA));
    bnet* marked = ReadFile(path);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    bnet* plain = ReadFile(ASIA);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(NetText(marked, env), NetText(plain, env));
}

TEST_F(NetFilesTest, TheInterfaceChecksItsArguments) {
    bnet* net = ReadFile(ASIA);
    ASSERT_NE(net, nullptr);
    filespec* file = newfilespec_ut(newstr_ut(dir_.file("api.dne").c_str()), env);
    WriteNet_bn(nullptr, file);
    WriteNet_bn(net, nullptr);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{-5104, -5103}));
    WriteNet_bn(net, file);
    EXPECT_EQ(Numbers().size(), 2u);
    EXPECT_NE(ReadWholeFile(file->name).find("bnet"), std::string::npos);
    freefilespec_ut(file);
}

TEST_F(NetFilesTest, ANetWithoutViewsIsFreed) {
    bnet* net = ReadFile(ASIA, READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    nets_.clear();
    EXPECT_TRUE(FreeNetWithViews_bn(net));
}

}  // namespace
