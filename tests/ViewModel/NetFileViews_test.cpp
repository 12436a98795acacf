// Whole nets with their views: every shared net read for windows gets one default view
// whose nodes the view check places, saves with it, and reads back to the same net (its
// tables to their written digits) and view; a net keeps its views when one refuses to close;
// a node title too wide for the drawing saves a file that reads back, and a save whose file
// would not read back leaves the file it was to replace as it was, every time.

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/OutChan.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeViewsApi.h"
#include "Bn/api/Setters.h"
#include "Bn/io/NetWrite.h"
#include "NetModel/NodeQueries.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewFixture.h"
#include "support/NetText.h"
#include "support/SharedNetTwins.h"
#include "support/TempDir.h"

namespace {

// The nets of the shared folder, else the copies among the fixtures.
std::vector<std::string> NetFiles() {
    std::vector<std::string> paths;
    for (const std::string& folder : {std::string(TARVEK_NETS_DIR), std::string(TARVEK_FIXTURES_DIR) + "/nets"}) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".dne") paths.push_back(folder + "/" + name);
        }
        closedir(dir);
        if (!paths.empty()) break;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The places of a view's nodes, in drawing order, with the view's own settings.
std::string Places(const vnet* view) {
    std::string text = std::string(view->name) + " " + std::to_string(view->nodes.count) + "\n";
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        const vnode* vnd = view->nodes.items[i];
        text += std::string(vnd->NodeName()) + " " + std::to_string(vnd->center.x) + "," +
                std::to_string(vnd->center.y) + " h" + std::to_string(vnd->height) + "\n";
    }
    return text;
}

// Nets read and written in a folder of the test's own, freed at its end.
class NetFileViewsBase : public ViewFixture {
  protected:
    void TearDown() override {
        for (bnet* net : read_)
            if (net->type == BNET_TYPE) FreeNetWithViews_bn(net);
        ViewFixture::TearDown();
    }
    bnet* ReadFile(const std::string& path, int32_t mode) {
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        bnet* net = ReadNetFile_bn(file, mode);
        freefilespec_ut(file);
        if (net) read_.push_back(net);
        return net;
    }
    static vnet* OnlyView(const bnet* net) {
        EXPECT_TRUE(net->visnet && net->visnet->count == 1);
        return net->visnet && net->visnet->count > 0 ? net->visnet->items[0] : nullptr;
    }
    int32_t Errors() const {
        int32_t count = 0;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            count += env->rootgroup->members[i]->severity >= ERROR_SEV;
        return count;
    }

    // Saves the net to the file named and gives what was written, the date left out ("" when
    // the save failed).
    std::string Save(bnet* net, const std::string& name) {
        const std::string path = dir_.file(name);
        env->rootgroup->clearmembers();
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        WriteNetFile_bn(net, file);
        freefilespec_ut(file);
        const rept* error = lasterror_sy(env);
        EXPECT_EQ(Errors(), 0) << (error && error->text ? error->text : "");
        return Errors() == 0 ? WithoutCreationLine(ReadWholeFile(path)) : std::string();
    }
    // Saves the net, opens what was saved and saves that: the two files agree.
    void ExpectSameSaves(bnet* net) {
        const std::string first = Save(net, "first.dne");
        ASSERT_FALSE(first.empty());
        bnet* again = ReadFile(dir_.file("first.dne"), READ_FOR_WINDOWS);
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(Errors(), 0);
        const std::string second = Save(again, "second.dne");
        ASSERT_FALSE(second.empty());
        if (first == second) return;
        // The first line that differs, to see what drifted.
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        const size_t line = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
        ADD_FAILURE() << "first save:  " << first.substr(line, first.find('\n', at) - line)
                      << "\nsecond save: " << second.substr(line, second.find('\n', at) - line);
    }

    TempDir dir_;
    std::vector<bnet*> read_;
};

class NetFileViewsTest : public NetFileViewsBase, public ::testing::WithParamInterface<std::string> {};

TEST_P(NetFileViewsTest, ReadsForWindowsSavesAndReadsBack) {
    bnet* net = ReadFile(GetParam(), READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(Errors(), 0);
    vnet* view = OnlyView(net);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->filehasvis);
    EXPECT_FALSE(net->IsModified());
    EXPECT_EQ(view->savedstamp, view->curstamp);
    ASSERT_EQ(view->nodes.count, net->nodes.count);
    // Every node placed by the check, each in a place of its own.
    std::set<std::pair<int32_t, int32_t>> places;
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        const vnode* vnd = view->nodes.items[i];
        EXPECT_NE(vnd->center.x, -1) << vnd->NodeName();
        places.insert({vnd->center.x, vnd->center.y});
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(view->nodes.count));

    const std::string path = dir_.file("saved.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    WriteNetFile_bn(net, file);  // no user interaction: the display information goes in
    freefilespec_ut(file);
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(view->filehasvis);
    EXPECT_FALSE(net->IsModified());

    bnet* back = ReadFile(path, READ_FOR_WINDOWS);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Errors(), 0);
    vnet* backview = OnlyView(back);
    ASSERT_NE(backview, nullptr);
    EXPECT_TRUE(backview->filehasvis);
    EXPECT_EQ(Places(backview), Places(view));
    ExpectSameNet(back, net);
}

INSTANTIATE_TEST_SUITE_P(SharedNets, NetFileViewsTest, ::testing::ValuesIn(NetFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             return name.substr(0, name.size() - 4);
                         });

// A net to open: a file and its type (0 a text net file, else the foreign reader's type).
struct KeptNet {
    std::string path;
    int32_t type = 0;
    std::string name;  // of the test
};

void PrintTo(const KeptNet& kept, std::ostream* os) { *os << kept.path; }

void AddFolder(std::vector<KeptNet>* nets, const std::string& folder, const std::string& prefix,
               int32_t type) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string test = prefix + name;
        for (char& c : test)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        nets->push_back({folder + "/" + name, type, test});
    }
}

// The nets of the fixtures, and the kept inputs of the fuzz targets that read nets: text
// nets, and foreign ones whose first byte chooses the reader.
std::vector<KeptNet> KeptNets() {
    std::vector<KeptNet> nets;
    const std::string fixtures = std::string(TARVEK_FIXTURES_DIR) + "/nets";
    for (const std::string name : {"alarm", "asia", "hailfinder", "insurance", "pigs"}) {
        nets.push_back({fixtures + "/" + name + ".dne", 0, name + "_dne"});
        nets.push_back({fixtures + "/" + name + ".net", HUGIN_FILETYPE, name + "_net"});
    }
    const std::string fuzz = std::string(TARVEK_FIXTURES_DIR) + "/../../fuzz";
    for (const char* folder : {"corpus/netread", "regressions/netread", "regressions/netviews"})
        AddFolder(&nets, fuzz + "/" + folder, "text_", 0);
    for (const char* folder : {"corpus/foreign", "regressions/foreign"}) AddFolder(&nets, fuzz + "/" + folder, "foreign_", -1);
    return nets;
}

class OpenSaveTwiceTest : public NetFileViewsBase, public ::testing::WithParamInterface<KeptNet> {
  protected:
    // The kept net opened as the program opens it: NULL when it does not open cleanly.
    bnet* Open(const KeptNet& kept) {
        std::string bytes = ReadWholeFile(kept.path);
        int32_t type = kept.type;
        if (type < 0) {
            if (bytes.empty()) return nullptr;
            type = XML_FILETYPE + static_cast<uint8_t>(bytes[0]) % (ERGO_FILETYPE - XML_FILETYPE + 1);
            bytes.erase(0, 1);
        } else if (kept.path.find("/fuzz/") != std::string::npos) {
            bytes = bytes.substr(0, bytes.find('\0'));  // as the fuzz target reads it
        }
        const std::string path = dir_.file(type ? "opened.foreign" : "opened.dne");
        WriteWholeFile(path, bytes);
        env->rootgroup->clearmembers();
        bnet* net = nullptr;
        if (type) {
            net = ReadForeignNet_bn(path.c_str(), type);
            if (net) read_.push_back(net);
        } else {
            net = ReadFile(path, READ_FOR_WINDOWS);
        }
        return net && Errors() == 0 ? net : nullptr;
    }
};

// Opened and saved with no edit, twice over, a net gives the same file both times but
// for the date: nothing the open repairs or places drifts from one save to the next.
TEST_P(OpenSaveTwiceTest, GivesTheSameFileBothTimes) {
    bnet* net = Open(GetParam());
    if (!net) return;  // it does not read cleanly
    const std::string probe = dir_.file("probe.dne");
    filespec* file = newfilespec_ut(newstr_ut(probe.c_str()), env);
    WriteNetFile_bn(net, file);
    freefilespec_ut(file);
    if (Errors() > 0) GTEST_SKIP() << "its save is refused: " << lasterror_sy(env)->text;
    ExpectSameSaves(net);
}

INSTANTIATE_TEST_SUITE_P(KeptNets, OpenSaveTwiceTest,
                         ::testing::ValuesIn(KeptNets()),
                         [](const ::testing::TestParamInfo<KeptNet>& info) { return info.param.name; });

using NetFileModesTest = NetFileViewsTest;

// A row that misses 1 by less than the printing of its entries explains is kept as written
// by the open and by the save's quiet repair alike: dividing it out at each save moved its
// last digits every time.
TEST_F(NetFileModesTest, ARowThatMissesOneByALittleSavesTheSameTwice) {
    const std::string path = dir_.file("rows.dne");
    WriteWholeFile(path, "// ~->[DNET-1]->~\n\nbnet rows {\n"
                         "node A {kind = NATURE; discrete = TRUE; states = (x, y, z); parents = ();\n"
                         "\tprobs = (0.009599837, 0.3, 0.690399);};\n};\n");
    bnet* net = ReadFile(path, READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(Errors(), 0);
    ExpectSameSaves(net);
    const std::string second = ReadWholeFile(dir_.file("second.dne"));
    EXPECT_NE(second.find("(0.009599837, 0.3,        0.690399)"), std::string::npos) << second;
}

// A node the file placed near the drawing's corner, its box reaching past the edge, opens
// where the file put it and is saved there again: moved in at the open, it crept a unit
// at every open and save.
TEST_F(NetFileModesTest, ANodePlacedByTheFileStaysWhereTheFilePutIt) {
    const std::string path = dir_.file("corner.dne");
    WriteWholeFile(path, "// ~->[DNET-1]->~\n\nbnet N {\nvisual V1 {};\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n"
                         "\tstates = (a0, a1);\n\tparents = ();\n\tvisual V1 {center = (8, 8); size = (30, 20);};\n\t};\n};\n");
    bnet* net = ReadFile(path, READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(Errors(), 0);
    const vnode* vnd = OnlyView(net)->nodes.items[0];
    EXPECT_EQ(vnd->center.x, 8);
    EXPECT_EQ(vnd->center.y, 8);
    ExpectSameSaves(net);
    EXPECT_NE(ReadWholeFile(dir_.file("second.dne")).find("center = (8, 8);"), std::string::npos);
}

TEST_F(NetFileModesTest, ModesGiveTheModelTheFileViewsOrADefaultView) {
    const std::string path = dir_.file("views.dne");
    WriteWholeFile(path, "// ~->[DNET-1]->~\n\nbnet N {\nvisual V1 {};\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n"
                         "\tstates = (a0, a1);\n\tparents = ();\n\tvisual V1 {center = (100, 100);};\n\t};\n};\n");
    const std::string bare = dir_.file("bare.dne");
    WriteWholeFile(bare, "// ~->[DNET-1]->~\n\nbnet N {\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n"
                         "\tstates = (a0, a1);\n\tparents = ();\n\t};\n};\n");
    struct Case {
        const std::string* path;
        int32_t mode;
        int32_t views;
        bool filehasvis;
    };
    for (const Case& c : {Case{&path, READ_MODEL_ONLY, 0, false}, Case{&path, READ_WITH_VIEWS, 1, true},
                          Case{&path, READ_FOR_WINDOWS, 1, true}, Case{&bare, READ_WITH_VIEWS, 0, false},
                          Case{&bare, READ_FOR_WINDOWS, 1, false}}) {
        SCOPED_TRACE(*c.path + " mode " + std::to_string(c.mode));
        bnet* net = ReadFile(*c.path, c.mode);
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->visnet ? net->visnet->count : 0, c.views);
        if (c.views == 0) continue;
        EXPECT_EQ(net->visnet->items[0]->filehasvis, c.filehasvis);
        EXPECT_EQ(net->visnet->items[0]->nodes.count, 1);
        EXPECT_FALSE(net->IsModified());
    }
}

// A net opened with its views takes hostile counts and places from its file without an
// overflow or an exit: a state count no node could hold is refused with its report, and
// the largest counts of listed states and the extreme centres lay out inside the drawing.
TEST_F(NetFileModesTest, HostileCountsAndPlacesOpenWithTheirViews) {
    const struct {
        const char* numstates;
        const char* viewmax;
        const char* nodemax;
        const char* center;
        int32_t report;  // 0 none expected
    } cases[] = {
        {"2000000000", "50", "-1", "(100, 100)", -1185},
        {"3", "2147483647", "-1", "(100, 100)", 0},
        {"3", "50", "2147483647", "(100, 100)", 0},
        {"3", "50", "-1", "(2147483647, -2147483648)", 0},
        {"3", "50", "-1", "(-2147483648, 2147483647)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.numstates) + " " + c.viewmax + " " + c.nodemax + " " + c.center);
        const std::string path = dir_.file("hostile.dne");
        WriteWholeFile(path, std::string("// ~->[DNET-1]->~\n\nbnet N {\nvisual V1 {\n\tdefdispform = BELIEFBARS;\n"
                                         "\tNodeMaxNumEntries = ") + c.viewmax + ";\n\t};\nnode A {\n\tkind = NATURE;\n"
                                         "\tdiscrete = TRUE;\n\tnumstates = " + c.numstates + ";\n\tparents = ();\n"
                                         "\tvisual V1 {center = " + c.center + "; MaxNumEntries = " + c.nodemax + ";};\n\t};\n};\n");
        env->rootgroup->clearmembers();
        bnet* net = ReadFile(path, READ_FOR_WINDOWS);
        ASSERT_NE(net, nullptr);
        bool reported = false;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            reported = reported || env->rootgroup->members[i]->number == c.report;
        EXPECT_EQ(reported, c.report != 0);
        vnet* view = OnlyView(net);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->nodes.count, 1);
        const vnode* vnd = view->nodes.items[0];
        EXPECT_LE(vnd->real->var.numstates, 10000);
        EXPECT_TRUE(vnd->bounds.within(view->drawingbnds));
        // The refused count leaves a node the check repairs; the others show all their states.
        if (c.report != 0) continue;
        ASSERT_EQ(vnd->parts.count, 1);
        const auto* bars = dynamic_cast<const BeliefBarsPart*>(vnd->parts.items[0]);
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(bars->rows, vnd->real->var.numstates);
    }
}

TEST_F(NetFileModesTest, ANetWhoseViewWillNotCloseIsKept) {
    vnet* view = NewView();
    vnet* second = AddView(view, "Second");
    bnet* net = view->rlnet;
    second->numdialogs = 1;  // a dialog that stays open
    env->rootgroup->clearmembers();
    EXPECT_FALSE(FreeNetWithViews_bn(net));
    EXPECT_EQ(net->type, BNET_TYPE);
    ASSERT_EQ(net->visnet->count, 1);
    EXPECT_EQ(net->visnet->items[0], second);
    ASSERT_EQ(env->rootgroup->nummembers, 1);
    EXPECT_EQ(env->rootgroup->members[0]->number, -2576);
    second->numdialogs = 0;
    nets_.clear();
    EXPECT_TRUE(FreeNetWithViews_bn(net));
}

// A label wider than the drawing: the node's size stays within the drawing, where the view
// check (and so the next read) wants it, and each save reads back; the view is one that a
// user's session gives the net, its nodes sized by their drawers.
TEST_F(NetFileModesTest, ALongTitleSavesAFileThatReadsBack) {
    bnet* net = ReadFile(std::string(TARVEK_NETS_DIR) + "/asia.dne", READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    vnet* view = OnlyView(net);
    ASSERT_NE(view, nullptr);
    bnode* smoking = FindNodeNamed_bn("smoking", net);
    ASSERT_NE(smoking, nullptr);
    std::string title;
    for (int i = 0; i < 7; ++i) title += "Smoking history of the patient ";
    const std::string path = dir_.file("asia.dne");
    for (int32_t form : {LABELBOX_NODEDISP, BELIEFBARS_NODEDISP}) {
        view->defdispform = form;
        SetNodeTitle_bn(smoking, title.c_str());
        vnode* vnd = VNodeInView_vn(smoking, view);
        ASSERT_NE(vnd, nullptr);
        vnd->Resize();
        EXPECT_LE(vnd->size.x, view->drawingbnds.right - view->drawingbnds.left);
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE("form " + std::to_string(form) + ", save " + std::to_string(save));
            env->rootgroup->clearmembers();
            filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
            WriteNetFile_bn(net, file);
            freefilespec_ut(file);
            EXPECT_EQ(Errors(), 0);
            bnet* back = ReadFile(path, READ_WITH_VIEWS);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(Errors(), 0);
            EXPECT_STREQ(FindNodeNamed_bn("smoking", back)->title, title.c_str());
        }
    }
}

// The stub link of a deleted parent stays inside the drawing when its node is moved to
// the drawing's top edge, and a joint put outside all the same is put back by the save's
// check: the net saves over its own file each time.
TEST_F(NetFileModesTest, AStubLinkOutsideTheDrawingNeverStopsASave) {
    const std::string path = dir_.file("asia.dne");
    WriteWholeFile(path, ReadWholeFile(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne"));
    bnet* net = ReadFile(path, READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    vnet* view = OnlyView(net);
    ASSERT_NE(view, nullptr);
    bnode* lung = FindNodeNamed_bn("lung_cancer", net);
    DeleteNode_bn(FindNodeNamed_bn("smoking", net));
    SetNodeCenter_bn(lung, nullptr, 272, 0);
    vnode* vnd = VNodeInView_vn(lung, view);
    ASSERT_TRUE(vnd->IsDisconn(0));
    const vnlink* stub = vnd->Link(0);
    ASSERT_NE(stub, nullptr);
    for (int32_t j = 0; j <= stub->numsegs; ++j)
        EXPECT_TRUE(stub->path[j].y >= view->drawingbnds.top && stub->path[j].x >= view->drawingbnds.left)
            << "joint " << j << " at " << stub->path[j].x << "," << stub->path[j].y;

    auto saves = [&](const char* what) {
        SCOPED_TRACE(what);
        env->rootgroup->clearmembers();
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        WriteNetFile_bn(net, file);
        freefilespec_ut(file);
        EXPECT_EQ(Errors(), 0) << (lasterror_sy(env) ? lasterror_sy(env)->text : "");
        EXPECT_FALSE(net->IsModified());
    };
    saves("stub moved to the edge");
    vnd->links[0]->path[0].y = -35;
    net->curstamp += 1;
    saves("joint outside");
    EXPECT_GE(vnd->Link(0)->path[0].y, 0);
}

// The title written as a text the reader refuses, as a writer that disagreed with its
// reader would: the save is refused each time, the good file keeps every byte and no new
// file is left beside it.
TEST_F(NetFileModesTest, ASaveThatWouldNotReadBackLeavesTheOldFile) {
    bnet* net = ReadFile(std::string(TARVEK_NETS_DIR) + "/asia.dne", READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    const std::string path = dir_.file("good.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    WriteNetFile_bn(net, file);
    EXPECT_EQ(Errors(), 0);
    const std::string good = ReadWholeFile(path);
    SetNodeTitle_bn(FindNodeNamed_bn("smoking", net), "Smoker");
    struct BadTitleWriter {
        NodeFieldWriter_bn saved = NodeFieldWriters_bn[TITLE_FIELD];
        BadTitleWriter() { NodeFieldWriters_bn[TITLE_FIELD] = [](const bnode*, const NetWriteState_bn&) { outprintf_sy("%s", "(unclosed"); }; }
        ~BadTitleWriter() { NodeFieldWriters_bn[TITLE_FIELD] = saved; }
    } badtitle;
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        env->rootgroup->clearmembers();
        WriteNetFile_bn(net, file);
        const rept* refusal = lasterror_sy(env);
        EXPECT_EQ(refusal ? refusal->number : 0, -2014);
        EXPECT_EQ(ReadWholeFile(path), good);
        EXPECT_TRUE(net->IsModified());
        std::vector<std::string> names;
        DIR* folder = opendir(dir_.file("").c_str());
        while (dirent* entry = folder ? readdir(folder) : nullptr)
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        if (folder) closedir(folder);
        EXPECT_EQ(names, std::vector<std::string>{"good.dne"});
    }
    freefilespec_ut(file);
}

// The names in a folder, but for "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A person who answers every question No, noting what the save's folder held meanwhile.
class FolderWatchingDisplay : public NoDisplay_fc {
  public:
    explicit FolderWatchingDisplay(std::string folder) : folder_(std::move(folder)) {}
    bool YesNo(const char*, const char*, bool) override {
        seen.push_back(FolderNames(folder_));
        return false;
    }
    std::vector<std::vector<std::string>> seen;

  private:
    std::string folder_;
};

// The save asks whether to include the display information before it makes its new file,
// so that a program ended at the question leaves nothing in the folder; a No holds for that
// save alone.
TEST_F(NetFileModesTest, TheDisplayQuestionComesBeforeTheNewFile) {
    bnet* net = ReadFile(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne", READ_FOR_WINDOWS);
    ASSERT_NE(net, nullptr);
    ShowMessages(true);
    FolderWatchingDisplay person(dir_.file(""));
    SetDisplay_fc(&person);
    std::string path = dir_.file("asia.dne");
    SaveNetFile_vn(net, &path, false);
    SaveNetFile_vn(net, &path, false);
    SetDisplay_fc(&display);
    EXPECT_EQ(Errors(), 0);
    const std::vector<std::vector<std::string>> expected{{}, {"asia.dne"}};
    EXPECT_EQ(person.seen, expected);
    EXPECT_EQ(ReadWholeFile(path).find("visual"), std::string::npos);
    EXPECT_FALSE(OnlyView(net)->filehasvis);
}

}  // namespace
