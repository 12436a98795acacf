// The program's nets where its parts meet, with real net windows on the headless platform:
// File > Open of foreign nets, the exchange's text calls and links on the nets of the
// windows, the nets clients make or read through automation, and the view's placement of a
// new node in the window's middle.
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/Strings.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/api/Setters.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Net_Edit/NetWindowFixture.h"
#include "ViewModel/Layout.h"
#include "Platform/Window.h"
#include "Platform/exchange/Exchange.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/FC_Misc/OpenNets.h"
#include "Bn/api/CompileApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pf = platform;

namespace {

constexpr int64_t WAIT = 60000;

std::string FixtureNet(const char* name) { return std::string(TARVEK_FIXTURES_DIR) + "/nets/" + name; }

// A net "Plain" of two nature nodes without visual blocks: its view shows labeled boxes.
const char* PLAIN_NET_TEXT = R"(// ~->[DNET-1]->~
bnet Plain {
autoupdate = TRUE;
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.25, 0.75);};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); probs = ((0.5, 0.5), (0.1, 0.9));};
};
)";

class JoinedNetsTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        StartRecordHandles_fc();
        pf::registerClassObject(comids_fc::CLSID_Application, "Application", CreateApplication_fc);
        ASSERT_EQ(pf::createLocal(comids_fc::CLSID_Application, "", app), pf::result::Ok);
    }
    void TearDown() override {
        StopDdeServer_fc();
        app.reset();
        pf::revokeAllClassObjects();
        display.Reset();
        for (int i = 0; i < 16; ++i) display.ScriptAnswers({DisplayAnswer_fc::Discard});
        FreeAutomationNets_fc();
        ProgramFolder_fc.clear();
        NetWindowFixture::TearDown();
    }

    void Command(int32_t kind) {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = kind;
        DoUserCommand_fc(&ev);
        drain();
    }
    // File > Open's path for a file.
    int32_t Open(const std::string& path) {
        filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env_sy);
        int32_t result = OpenDocumentFile_fc(fs, 1);
        freefilespec_ut(fs);
        drain();
        return result;
    }
    std::string Write(const char* name, const std::string& text) {
        const std::string path = dir_.file(name);
        WriteWholeFile(path, text);
        return path;
    }
    static bool HasWindow(const bnet* net) {
        return net && net->visnet && net->visnet->count > 0 && net->visnet->items[0]->Window &&
               net->visnet->items[0]->Window->hwnd;
    }
    static bool IsOpen(const bnet* net) {
        const std::vector<bnet*>& nets = ProgramNets_fc();
        return std::find(nets.begin(), nets.end(), net) != nets.end();
    }
    // A conversation on the running exchange service.
    pf::ConversationId Connect(const std::string& topic) {
        if (!DdeServerRunning_fc()) StartDdeServer_fc();
        return pf::connectTo(PRODUCT_NAME_pz, topic);
    }
    std::string Ask(pf::ConversationId c, const std::string& item) {
        std::optional<std::string> answer = pf::request(c, item, WAIT);
        drain();
        return answer ? *answer : "<none>";
    }
    pf::Value Call(const pf::ObjectRef& o, const char* member, uint8_t kind, std::vector<pf::Value> args,
               pf::ResultCode* code = nullptr) {
        pf::Value out;
        pf::clearErrorRecord();
        pf::ResultCode got = o->table().invokeNamed(*o.get(), member, kind, args, out);
        if (code) *code = got;
        else EXPECT_EQ(got, pf::result::Ok) << member;
        drain();
        return out;
    }
    // The numbers of the reports the call added to the root group.
    template <typename Call> std::vector<int32_t> ReportsOf(Call&& call) {
        const int32_t before = env->rootgroup->nummembers;
        call();
        std::vector<int32_t> numbers;
        for (int32_t i = before; i < env->rootgroup->nummembers; ++i) numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    static bnet* NetOf(const pf::Value& v) {
        return v.object ? static_cast<BNetObj_fc*>(v.object.get())->net.get<bnet>() : nullptr;
    }

    pf::ObjectRef app;
};

// ---- File > Open

TEST_F(JoinedNetsTest, OpenReadsForeignNetsIntoWindowsWhereTheirReaderPlacesTheNodes) {
    struct Kind {
        const char* file;
        int32_t type;
        const char* text;
    } kinds[] = {
        {"two.net", HUGIN_FILETYPE,
         "net { node_size = (50 50); }\nnode A { position = (0 0); states = (\"x\" \"y\"); }\n"
         "node B { position = (100 50); states = (\"x\" \"y\"); }\n"},
        {"two.dsc", DSC_FILETYPE,
         "network X {\nnode A { type : discrete [ 2 ] = { \"x\", \"y\" }; position = (100, 100); }\n"
         "node B { type : discrete [ 2 ] = { \"x\", \"y\" }; position = (300, 160); }\n}"},
    };
    for (const Kind& k : kinds) {
        const std::string path = Write(k.file, k.text);
        std::vector<int32_t> reports = ReportsOf([&] { EXPECT_EQ(Open(path), 0) << k.file; });
        EXPECT_TRUE(std::find(reports.begin(), reports.end(), -2150) == reports.end()) << k.file;
        ASSERT_FALSE(ProgramNets_fc().empty()) << k.file;
        bnet* net = ProgramNets_fc().back();
        ASSERT_TRUE(HasWindow(net)) << k.file;
        // Just opened: nothing to save.
        EXPECT_FALSE(net->IsModified()) << k.file;
        EXPECT_EQ(net->visnet->items[0]->curstamp, net->visnet->items[0]->savedstamp) << k.file;
        // The same positions as the reader gives the file's view without a window.
        bnet* twin = ReadForeignNet_bn(path.c_str(), k.type);
        ASSERT_NE(twin, nullptr);
        coord at[2], want[2];
        for (int i = 0; i < 2; ++i) {
            const char* name = i ? "B" : "A";
            NodeCenterInView_vn(FindNodeNamed_bn(name, net), net->visnet->items[0], &at[i].x, &at[i].y);
            NodeCenterInView_vn(FindNodeNamed_bn(name, twin), twin->visnet->items[0], &want[i].x, &want[i].y);
            EXPECT_EQ(at[i].x, want[i].x) << k.file << " " << name;
            EXPECT_EQ(at[i].y, want[i].y) << k.file << " " << name;
        }
        EXPECT_GT(at[1].x - at[0].x, 100) << k.file; // apart as in the file, not piled up
        FreeNetWithViews_bn(twin);
    }
}

TEST_F(JoinedNetsTest, OpeningByKindAndOpenCopies) {
    ShowMessages(true);
    EXPECT_EQ(Open(Write("cases.cas", "IDnum\tA\n1\ta\n")), -4000);
    EXPECT_NE(display.CallsOf(DisplayKind_fc::MessageBox).at(0).text.find("case file"), std::string::npos);
    EXPECT_TRUE(ProgramNets_fc().empty());

    EXPECT_EQ(Open(FixtureNet("asia.dne")), 0);
    ScriptAnswers({DisplayAnswer_fc::No, DisplayAnswer_fc::Yes});
    EXPECT_EQ(Open(FixtureNet("asia.dne")), 0); // no: a second copy
    EXPECT_EQ(Open(FixtureNet("asia.dne")), 0); // yes: brought forward
    std::vector<DisplayCall_fc> asked = CallsOf(DisplayKind_fc::YesNo);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Bring forward existing window for file " + FixtureNet("asia.dne") + "?");
    EXPECT_EQ(ProgramNets_fc().size(), 2u);
}

// Bringing the open file forward makes its window the active one, and shows it again when
// it was minimised (as choosing it from the Window menu does).
TEST_F(JoinedNetsTest, AFileBroughtForwardIsActivatedAndRestored) {
    ASSERT_EQ(Open(FixtureNet("asia.dne")), 0);
    bnet* asia = ProgramNets_fc().back();
    ASSERT_TRUE(HasWindow(asia));
    const pf::WindowId asiaWindow = asia->visnet->items[0]->Window->hwnd;
    ASSERT_EQ(Open(Write("plain.dne", PLAIN_NET_TEXT)), 0);
    ASSERT_NE(pf::activeChild(hwndClient__fc), asiaWindow);
    pf::showWindow(asiaWindow, pf::ShowState::Minimised);
    drain();
    ASSERT_EQ(pf::showStateOf(asiaWindow), pf::ShowState::Minimised);

    ScriptAnswers({DisplayAnswer_fc::Yes});
    EXPECT_EQ(Open(FixtureNet("asia.dne")), 0);
    EXPECT_EQ(pf::activeChild(hwndClient__fc), asiaWindow);
    EXPECT_EQ(pf::showStateOf(asiaWindow), pf::ShowState::Normal);
    EXPECT_EQ(ProgramNets_fc().size(), 2u);
}

TEST_F(JoinedNetsTest, ThePaletteOpensOnceAndAMissingOneIsReported) {
    ShowMessages(true);
    TempDir dir;
    ProgramFolder_fc = dir.path() + "/";
    Command(934);
    std::vector<DisplayCall_fc> boxes = CallsOf(DisplayKind_fc::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].number, -2547);
    WriteWholeFile(dir.file("Palette.dne"), ReadWholeFile(FixtureNet("asia.dne")));
    Command(934);
    Command(934);
    EXPECT_EQ(ProgramNets_fc().size(), 1u);
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 0);
}

// ---- The exchange on the nets of the windows

TEST_F(JoinedNetsTest, TextCallsCompileInTheViewReadWithOrWithoutWindowsAndFreeWithTheWindows) {
    bnet* plain = ReadWithWindows(PLAIN_NET_TEXT, "plain.dne");
    ASSERT_TRUE(HasWindow(plain));
    vnet* view = plain->visnet->items[0];
    ASSERT_NE(view->defdispform, BELIEFBARS_NODEDISP);
    pf::ConversationId api = Connect("API_Text");
    ASSERT_NE(api, 0u);

    // Compiled as the view's Compile command compiles: the view turns to belief bars.
    EXPECT_EQ(Ask(api, "CompileNet_bn (NetNamed_bn (\"Plain\"));"), "");
    EXPECT_GT(plain->JuncStep, 0);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
    EXPECT_EQ(Ask(api, "GetNodeBeliefs_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"Plain\")));"), "0.25, 0.75");

    // The flag of ReadNet_bn says whether the net gets its windows.
    const std::string asia = FixtureNet("asia.dne"), other = Write("other.dne", PLAIN_NET_TEXT);
    for (auto [path, windows] : {std::pair{asia, true}, std::pair{other, false}}) {
        const size_t before = ProgramNets_fc().size();
        std::string call = "ReadNet_bn (NewFileStream_ns (\"" + path + "\", env), " + (windows ? "true" : "false") + ");";
        EXPECT_EQ(Ask(api, call), "") << path;
        ASSERT_EQ(ProgramNets_fc().size(), before + 1) << path;
        EXPECT_EQ(HasWindow(ProgramNets_fc().back()), windows) << path;
    }
    // Only a net in a window is found by its name: "Plain" is the windowed one.
    EXPECT_EQ(FindNetByName_fc("Plain", nullptr, false), plain);

    // Freeing a net closes its windows first; the call returns.
    const size_t windows = FaceWindows_fc.size();
    EXPECT_EQ(Ask(api, "FreeNet_bn (NetNamed_bn (\"Plain\"));"), "");
    EXPECT_FALSE(IsOpen(plain));
    EXPECT_EQ(FaceWindows_fc.size(), windows - 1);
    EXPECT_EQ(FindNetByName_fc("Plain", nullptr, false), nullptr);
}

TEST_F(JoinedNetsTest, ALinkToAnOpenUncompiledNetCompilesItAndGetsBeliefs) {
    bnet* plain = ReadWithWindows(PLAIN_NET_TEXT, "plain.dne");
    ASSERT_LE(plain->JuncStep, 0);
    pf::ConversationId cell = Connect("Plain");
    ASSERT_NE(cell, 0u);
    EXPECT_GT(plain->JuncStep, 0);
    EXPECT_EQ(Ask(cell, "BEL(A,a1)"), "0.75");
    EXPECT_EQ(Ask(cell, "BEL(B,#0)"), "0.2"); // 0.25 x 0.5 + 0.75 x 0.1
}

TEST_F(JoinedNetsTest, NoExchangeCallAsksTheUserAnything) {
    ShowMessages(true); // a user at the program, who would be asked
    pf::ConversationId api = Connect("API_Text");
    ASSERT_NE(api, 0u);
    // alarm's nodes have no positions: placing them asks whether to start fresh.
    const std::string alarm = FixtureNet("alarm.dne");
    EXPECT_EQ(Ask(api, "ReadNet_bn (NewFileStream_ns (\"" + alarm + "\", env), true);"), "");
    ASSERT_FALSE(ProgramNets_fc().empty());
    bnet* net = ProgramNets_fc().back();
    EXPECT_TRUE(HasWindow(net));
    // Closing a changed net would ask to save it; a refused call would show a box.
    SetNetComment_bn(net, "changed");
    EXPECT_EQ(Ask(api, "FreeNet_bn (NetNamed_bn (\"alarm\"));"), "");
    EXPECT_FALSE(IsOpen(net));
    // A call that fails is answered as not processed, with no box.
    EXPECT_EQ(Ask(api, "EnterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"Nope\")), 1);"), "<none>");
    for (DisplayKind_fc kind : {DisplayKind_fc::YesNo, DisplayKind_fc::Changes, DisplayKind_fc::MessageBox,
                                DisplayKind_fc::InternalError, DisplayKind_fc::Text, DisplayKind_fc::File})
        EXPECT_TRUE(CallsOf(kind).empty()) << static_cast<int>(kind);
    // Outside a client's call the user is asked again.
    AskYesNo_fc(false, "Still there?");
    EXPECT_EQ(CallsOf(DisplayKind_fc::YesNo).size(), 1u);
}

TEST_F(JoinedNetsTest, NetsAreFoundInWindowOrderAndAnyOfTheirWindowsCounts) {
    bnet* first = ReadWithWindows(PLAIN_NET_TEXT, "first.dne");
    bnet* second = ReadWithWindows(PLAIN_NET_TEXT, "second.dne");
    ASSERT_TRUE(HasWindow(first) && HasWindow(second));
    std::vector<int32_t> reports = ReportsOf([&] { EXPECT_EQ(FindNetByName_fc("Plain", nullptr, true), first); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2339});
    EXPECT_EQ(FindNetByName_fc(nullptr, dir_.file("SECOND.DNE").c_str(), true), second);
    // Once the first net's window closes, the name finds the second net alone.
    CloseWindowCommand_fc(first->visnet->items[0]->Window);
    drain();
    reports = ReportsOf([&] { EXPECT_EQ(FindNetByName_fc("Plain", nullptr, true), second); });
    EXPECT_TRUE(reports.empty());
}

// ---- Automation

TEST_F(JoinedNetsTest, ClientsNetsGetWindowsWhenTheyAskForThem) {
    bnet* made = NetOf(Call(app, "NewBNet", pf::Method, {pf::Value::utf8("Made")}));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(HasWindow(made));
    EXPECT_EQ(FindNetByName_fc("Made", nullptr, false), made);

    pf::ObjectRef file = Call(app, "FileNamed", pf::Method, {pf::Value::utf8(FixtureNet("asia.dne"))}).object;
    ASSERT_TRUE(file);
    for (int16_t display : {int16_t{2}, int16_t{1}}) {
        bnet* read = NetOf(Call(file, "ReadBNet", pf::Method, {pf::Value::int16(display)}));
        ASSERT_NE(read, nullptr) << display;
        EXPECT_EQ(HasWindow(read), display == 2) << display;
    }
}

TEST_F(JoinedNetsTest, ANewNetCannotTakeTheNameOfAnOpenNet) {
    bnet* plain = ReadWithWindows(PLAIN_NET_TEXT, "plain.dne");
    ASSERT_NE(plain, nullptr);
    pf::ResultCode code = pf::result::Ok;
    const size_t before = FaceWindows_fc.size();
    pf::Value out = Call(app, "NewBNet", pf::Method, {pf::Value::utf8("Plain")}, &code);
    EXPECT_EQ(code, ComResultOfReport_fc(-3002));
    EXPECT_FALSE(out.object);
    EXPECT_EQ(FaceWindows_fc.size(), before); // the untitled net made for it goes with its window
    EXPECT_EQ(FindNetByName_fc("Plain", nullptr, false), plain);
}

// ---- The view

TEST_F(JoinedNetsTest, ANewNodeOfModeThreeGoesToTheMiddleOfWhatTheWindowShows) {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    const rect shown = view->Window->visible;
    ASSERT_GT(shown.right, shown.left);
    coord at = NewNodePosition_vn(view, 3, 5, 7, 0, 1);
    EXPECT_EQ(at.x, (shown.left + shown.right) / 2);
    EXPECT_EQ(at.y, (shown.top + shown.bottom) / 2);
}

} // namespace
