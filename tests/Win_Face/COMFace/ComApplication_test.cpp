// Application's members through the dispatch: the reads with their trace lines and no
// messages, the settings and their refusals, the frame minimised and restored (never
// hidden), the user's presence, and both routes of Quit.
#include "Basic/SpecialVals.h"
#include "NetModel/Net.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/Environ.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComMemberKit.h"
#include "Win_Face/FaceState.h"
#include "support/ComMembersFixture.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

namespace pf = platform;
using pf::Get;
using pf::Kind;
using pf::Method;
using pf::ObjectRef;
using pf::Put;
namespace result = platform::result;

namespace {

// The delimiter, the missing data character and the face state are globals shared by the tests, so
// the fixture's main duty is to put them back after each one.
class ComApplicationTest : public ComMembersFixture {
  protected:
    void TearDown() override {
        // Assigned directly rather than through put, because the checked settings depend on each
        // other: with a missing data character of 0 in force, a put of tab would be refused. The
        // two values are those that the test of the reads expects to find.
        CaseFileDelimChar_pz = '\t';
        MissingDataChar_pz = '*';
        ResetFaceState_fc();
        ComMembersFixture::TearDown();
    }
    static uint32_t code(int32_t report) { return static_cast<uint32_t>(ComResultOfReport_fc(report)); }
    uint32_t put(const char* member, pf::Value v) { return static_cast<uint32_t>(call(app, member, Put, {v})); }
};

TEST_F(ComApplicationTest, ReadsGiveTheProgramsValuesWithOneTraceLineAndNoMessage) {
    struct Case {
        const char* member;
        uint8_t kind;
        const char* trace; // none for the special values
        pf::Value expected;
    };
    const Case cases[] = {
        {"Version", Get, "Application.get_Version", pf::Value::int32(206)},
        {"VersionString", Get, "Application.get_VersionString", pf::Value::utf8("2.06 Linux, Tarvek (CoGB)")},
        {"UndefDbl", Method, nullptr, pf::Value::real8(UNDEF_DBL)},
        {"Infinity", Method, nullptr, pf::Value::real8(INFINITY_DBL)},
        {"ArgumentChecking", Get, "Application.get_ArgumentChecking", pf::Value::int32(RegularCheck)},
        {"CaseFileDelimChar", Get, "Application.get_CaseFileDelimChar", pf::Value::utf8("\t")},
        {"MissingDataChar", Get, "Application.get_MissingDataChar", pf::Value::byte(42)},
        {"UserControl", Get, "Application.get_UserControl", pf::Value::boolean(true)},
    };
    // Reading the trace also empties it, so this drops lines left from the set-up and each row
    // below sees just its own.
    traces();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        pf::Value v = get(app, c.member, c.kind);
        EXPECT_EQ(v.kind, c.expected.kind);
        EXPECT_EQ(v.integer, c.expected.integer);
        EXPECT_EQ(v.real, c.expected.real); // the sentinels bit for bit
        EXPECT_EQ(pf::toUtf8(v.text), pf::toUtf8(c.expected.text));
        EXPECT_EQ(traces(), c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    }
    EXPECT_EQ(display.messages, "");
    // The getters must leave the settings as they were; the tab and star are checked in the
    // globals themselves, not through another read.
    EXPECT_EQ(CaseFileDelimChar_pz, '\t');
    EXPECT_EQ(MissingDataChar_pz, '*');
}

TEST_F(ComApplicationTest, SettingsAreCheckedByTheProgrammingInterfaceAndRefusalsChangeNothing) {
    struct Case {
        const char* member;
        pf::Value value;
        uint32_t code;
        const char* readback; // the delimiter after the call, or NULL
        int32_t level;        // the checking level after the call
    };
    // The rows run in order and build on each other: comma is accepted, so the refused semicolon
    // after it must still read back as a comma, and after space the three refusals must still read
    // a space. Likewise 22 is refused while CompleteCheck stays in force from the row before.
    // Moving a row changes what its neighbours should expect.
    const Case cases[] = {
        {"CaseFileDelimChar", pf::Value::utf8("comma"), 0, ",", RegularCheck},
        {"CaseFileDelimChar", pf::Value::utf8("semicolon"), code(-5574), ",", RegularCheck},
        {"CaseFileDelimChar", pf::Value::utf8("space"), 0, " ", RegularCheck},
        {"CaseFileDelimChar", pf::Value::utf8(";"), code(-5574), " ", RegularCheck},
        {"CaseFileDelimChar", pf::Value::utf8(""), code(-5574), " ", RegularCheck},
        {"CaseFileDelimChar", pf::Value::wide(pf::WideText::null()), code(-5574), " ", RegularCheck},
        {"CaseFileDelimChar", pf::Value::utf8("tab"), 0, "\t", RegularCheck},
        {"ArgumentChecking", pf::Value::int32(27), code(-5529), nullptr, RegularCheck},
        {"ArgumentChecking", pf::Value::int32(CompleteCheck), 0, nullptr, CompleteCheck},
        {"ArgumentChecking", pf::Value::int32(22), code(-5529), nullptr, CompleteCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + pf::toUtf8(c.value.text) + std::to_string(c.value.integer));
        traces();
        uint32_t got = put(c.member, c.value);
        EXPECT_EQ(got, c.code);
        std::string prefix = std::string("Application.put_") + c.member + ": ";
        if (c.code) {
            EXPECT_EQ(description().rfind(prefix, 0), 0u);
        }
        // Taken before the reads below, which would add lines of their own. A refused put is
        // traced just like an accepted one.
        EXPECT_EQ(traces(), std::vector<std::string>{"Application.put_" + std::string(c.member)});
        if (c.readback) {
            EXPECT_EQ(pf::toUtf8(get(app, "CaseFileDelimChar").text), c.readback);
        }
        EXPECT_EQ(get(app, "ArgumentChecking").integer, c.level);
    }
    // The accepted row left CompleteCheck in force on env; this puts the usual level back.
    ArgumentChecking_pz(RegularCheck, env);
}

// The two settings limit each other: 0 as the missing data character is refused under tab but
// accepted under comma, and tab is refused while the character is 0. The test starts with tab,
// switches to comma to make 0 legal, and then finds the way back to tab closed.
TEST_F(ComApplicationTest, TheMissingDataCharacterAndTheDelimiterKeepFilesReadable) {
    EXPECT_EQ(put("MissingDataChar", pf::Value::int16('?')), 0u);
    EXPECT_EQ(get(app, "MissingDataChar").integer, '?');
    EXPECT_EQ(put("MissingDataChar", pf::Value::int16('x')), code(-5576));
    EXPECT_EQ(put("MissingDataChar", pf::Value::int16(0)), code(-5577)); // absent needs a comma
    EXPECT_EQ(get(app, "MissingDataChar").integer, '?');
    EXPECT_EQ(put("CaseFileDelimChar", pf::Value::utf8("comma")), 0u);
    EXPECT_EQ(put("MissingDataChar", pf::Value::int16(0)), 0u);
    EXPECT_EQ(put("CaseFileDelimChar", pf::Value::utf8("tab")), code(-5575)); // TAB needs a character
    EXPECT_EQ(pf::toUtf8(get(app, "CaseFileDelimChar").text), ",");
    // Cut to eight bits, 300 would become 44, which is the comma now in use as the delimiter;
    // instead an overflow is reported and the 0 set above stays.
    EXPECT_EQ(put("MissingDataChar", pf::Value::int16(300)), static_cast<uint32_t>(result::Overflow)); // never cut
    EXPECT_EQ(get(app, "MissingDataChar").integer, 0);
}

TEST_F(ComApplicationTest, FileNamedGivesAStreamerAndNewBNetANamedNet) {
    ObjectRef stream = made(app, "FileNamed", {pf::Value::utf8("/some/file.dne")});
    ASSERT_TRUE(stream);
    auto* spec = static_cast<StreamerObj_fc*>(stream.get())->filespec.get<filespec>();
    ASSERT_NE(spec, nullptr);
    ObjectRef net = made(app, "NewBNet", {pf::Value::utf8("Weather")});
    EXPECT_EQ(pf::toUtf8(get(net, "Name").text), "Weather");
    EXPECT_EQ(traces().back(), "BNet.get_Name");
    // A name the programming interface refuses, or one another net holds: the new untitled
    // net goes again, so that failed calls leave no nets behind.
    for (const char* name : {"9 lives", "Weather"}) {
        // Declared inside the loop so that it starts empty for both names, and an object found in
        // it could only come from this call.
        pf::Value refused;
        EXPECT_TRUE(pf::failed(call(app, "NewBNet", Method, {pf::Value::utf8(name)}, &refused))) << name;
        EXPECT_EQ(description().rfind("Application.NewBNet: ", 0), 0u);
        EXPECT_FALSE(refused.object);
        // The last entry is expected to be that of the refused net, with a handle that finds no
        // bnet any more. Were the entry itself taken out, the last one would be the live Weather
        // net and this would fail.
        EXPECT_FALSE(AutomationNets_fc().back().get<bnet>()) << name;
    }
    EXPECT_EQ(pf::toUtf8(get(net, "Name").text), "Weather");
}

TEST_F(ComApplicationTest, AStreamerReadsTheNetOfItsFile) {
    ObjectRef stream = made(app, "FileNamed", {pf::Value::utf8(TARVEK_FIXTURES_DIR "/nets/asia.dne")});
    traces();
    ObjectRef net = made(stream, "ReadBNet", {pf::Value::int16(0)});
    ASSERT_TRUE(net) << description();
    EXPECT_EQ(traces(), std::vector<std::string>{"Streamer.ReadBNet"});
    ObjectRef nodes = get(net, "Nodes").object;
    EXPECT_EQ(get(nodes, "Count").integer, 8);
    ObjectRef first = get(nodes, "Item", Get, {pf::Value::int32(0)}).object;
    EXPECT_EQ(pf::toUtf8(get(first, "Name").text), "smoking"); // in file order

    // A file that is not there: the reader's report, and no object.
    ObjectRef missing = made(app, "FileNamed", {pf::Value::utf8(logdir.file("none.dne"))});
    // FileNamed accepts a path with no file behind it; the failure comes when ReadBNet tries to
    // read.
    pf::Value none;
    EXPECT_TRUE(pf::failed(call(missing, "ReadBNet", Method, {pf::Value::int16(0)}, &none)));
    EXPECT_EQ(description(), "Streamer.ReadBNet: File '" + logdir.file("none.dne") + "' does not exist");
    EXPECT_FALSE(none.object);
}

// ---- The frame

class ComFrameTest : public ComApplicationTest {
  protected:
    // Visible and Quit work on the window in hwndFrame__fc, so a top-level one is made and shown
    // before each test.
    void SetUp() override {
        ComApplicationTest::SetUp();
        pf::registerWindowClass({"Frame", pf::defaultHandling, false, 0});
        hwndFrame__fc = pf::createWindow({pf::WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
        pf::showWindow(hwndFrame__fc, pf::ShowState::Normal);
    }
    // The commands posted to the frame, taken from the queue.
    std::vector<int32_t> posted() {
        std::vector<int32_t> ids;
        // The range from Command to Command leaves other messages in the queue, and the final true
        // removes what is found, so a second call returns just the commands posted since the
        // first.
        for (pf::Message m; pf::peekQueue(m, hwndFrame__fc, pf::Msg::Command, pf::Msg::Command, true);)
            ids.push_back(m.as<pf::CommandP>().id);
        return ids;
    }
    // A member, so it is built before SetUp makes the window and destroyed after TearDown.
    ScopedPlatform scope;
};

TEST_F(ComFrameTest, VisibleHidesAndRestoresTheFrameAndReadsAMinimisedFrameAsNotVisible) {
    EXPECT_EQ(get(app, "Visible").integer, -1);
    EXPECT_EQ(put("Visible", pf::Value::boolean(false)), 0u);
    EXPECT_EQ(pf::showStateOf(hwndFrame__fc), pf::ShowState::Hidden);
    EXPECT_EQ(get(app, "Visible").integer, 0);
    EXPECT_EQ(put("Visible", pf::Value::int16(5)), 0u); // any non-zero value is true
    EXPECT_EQ(pf::showStateOf(hwndFrame__fc), pf::ShowState::Normal);
    EXPECT_EQ(get(app, "Visible").integer, -1);
    pf::showWindow(hwndFrame__fc, pf::ShowState::Minimised); // as a program started by a client is
    // Hidden and minimised both read as 0, so a client can't tell them apart by this member.
    EXPECT_EQ(get(app, "Visible").integer, 0);
}

TEST_F(ComFrameTest, UserControlTurnsTrueAtTheFirstInputInAServerStartedByAutomation) {
    StartedByCom_fc = true;
    // The answer comes from two flags: a program not started by automation reads true, as the test
    // of the reads shows, and one that was reads false until UserActed_fc is set.
    EXPECT_EQ(get(app, "UserControl").integer, 0);
    UserActed_fc = true;
    EXPECT_EQ(get(app, "UserControl").integer, -1);
}

TEST_F(ComFrameTest, QuitOfAProgramAUserWorksAtGoesAsTheirExitElseEndsTheLoop) {
    traces();
    // A user at work, nothing unsaved: Exit still goes to the frame, which asks what their
    // own Exit asks (edits not applied in dialogs too) and then ends the program.
    EXPECT_EQ(get(app, "Quit", Method).kind, Kind::Empty);
    // The command is only queued here, and the test runs no message loop, so nothing has ended
    // yet.
    EXPECT_FALSE(QuitRequested_fc);
    EXPECT_EQ(posted(), std::vector<int32_t>{295});
    EXPECT_EQ(traces(), std::vector<std::string>{"Application.Quit"});

    // A user with an unsaved net: the same.
    ObjectRef net = made(app, "NewBNet", {pf::Value::utf8("N")});
    made(net, "NewNode", {pf::Value::utf8("A"), pf::Value::int32(2), pf::Value::int32(0)});
    // Without this check the second case could silently repeat the first one with no unsaved
    // change.
    ASSERT_TRUE(static_cast<BNetObj_fc*>(net.get())->net.get<bnet>()->IsModified());
    get(app, "Quit", Method);
    EXPECT_FALSE(QuitRequested_fc);
    EXPECT_EQ(posted(), std::vector<int32_t>{295});

    // Only programs at work: the program ends as asked.
    StartedByCom_fc = true;
    UserActed_fc = false;
    get(app, "Quit", Method);
    // The changed net is still there, yet nothing is posted to the frame: on this route unsaved
    // work doesn't hold up the end.
    EXPECT_TRUE(QuitRequested_fc);
    EXPECT_EQ(posted(), std::vector<int32_t>{});
}

} // namespace
