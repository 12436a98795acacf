// The view's reports: no destination writes nothing and opens nothing, the report file
// question asks before overwriting unless appending, the texts of List of Selected in
// each layout, and the refusals of reports that need beliefs or a compiled net.

#include <string>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/io/ReportChannel.h"
#include "NetModel/Net.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewReports.h"
#include "ViewFixture.h"
#include "support/TempDir.h"

namespace {

// Runs report commands on a small net and checks the text, the report file and the last error.
// Where a report goes and how it is laid out comes from the global ReportSettings_bn, so each test
// starts from default settings and the earlier ones are put back afterwards. Option commands
// change those settings, and the report commands that follow read them.
class ViewReportsTest : public ViewFixture {
  protected:
    // a -> b -> c, and c's second parent disconnected.
    void SetUp() override {
        ViewFixture::SetUp();
        ShowMessages(true);
        saved = ReportSettings_bn;
        ReportSettings_bn = ReportSettingsRec_bn();
        view = NewView();
        a = Node(view, "a", 100, 100);
        b = Node(view, "b", 100, 250);
        c = Node(view, "c", 100, 400);
        AddParent_bn(a, b);
        AddParent_bn(b, c);
        AddParent_bn(a, c);
        // Slot 1 is a, since b was added to c first. Switching it to a null parent keeps the slot,
        // so c still has two links, the second without a parent node.
        SwitchParent_bn(c, 1, nullptr, nullptr);
    }
    void TearDown() override {
        ReportSettings_bn = saved;
        ViewFixture::TearDown();
    }
    vnode* V(bnode* node) const { return VNodeInView_vn(node, view); }
    std::string Listed(bool horizontal, bool tabs) const {
        CharBuf out;
        ListOfSelectedText_vn(view, horizontal, tabs, &out);
        return out.c_str();
    }
    // Gives 0 when no error has been reported, so a test can tell a refusal from silence.
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    ReportSettingsRec_bn saved;
    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ViewReportsTest, AReportWithEveryDestinationOffWritesNothing) {
    // In the default settings messages are the one destination switched on, so this leaves none.
    ReportSettings_bn.tomessages = false;
    EXPECT_FALSE(ReportHasDestination_vn());
    for (int32_t command : {2100, 2110, 2120, 2124, 2130, 2140, 2160, 2170, 2180}) {
        SCOPED_TRACE(command);
        // The commands still return true, as handled, though nothing is written; false is kept for
        // numbers such as 2200, which is an option and not a report.
        EXPECT_TRUE(ReportCommand_vn(view, command));
    }
    EXPECT_EQ(display.messages, "");
    EXPECT_EQ(lasterror(), 0);  // not even the refusals of 2140 and 2180
    EXPECT_FALSE(ReportCommand_vn(view, 2200));
}

TEST_F(ViewReportsTest, TheReportFileIsAskedForAndWrittenOrAppended) {
    TempDir dir;
    const std::string path = dir.file("report.txt");
    display.ScriptTexts({path.c_str()});
    EXPECT_TRUE(ReportOptionCommand_vn(env, 2220));
    ASSERT_FALSE(display.files.empty());
    // Appending is off by default, so choosing a file may replace one and the dialog must ask.
    EXPECT_TRUE(display.files.back().confirmoverwrite);
    EXPECT_EQ(ReportSettings_bn.reportfile, path);
    EXPECT_TRUE(ReportOptionChecked_vn(2220));

    ReportSettings_bn.tomessages = false;
    // With no spacing, consecutive reports touch, which is why the appended text below reads
    // \"ca\" where one ends and the next begins.
    ReportSettings_bn.spacing = 0;
    view->SelectAll();
    ReportCommand_vn(view, 2160);
    // The second run replaces the first, so the file holds a single list. After Append to File is
    // switched on, two more runs add to it and make three.
    ReportCommand_vn(view, 2160);
    EXPECT_EQ(ReadWholeFile(path), "a\nb\nc");
    ReportOptionCommand_vn(env, 2260);  // Append to File
    ReportCommand_vn(view, 2160);
    ReportCommand_vn(view, 2160);
    EXPECT_EQ(ReadWholeFile(path), "a\nb\nca\nb\nca\nb\nc");

    // Cancelling the file dialog clears the report file and its check. Appending is now on, so the
    // dialog no longer asks about overwriting.
    display.ScriptTexts({nullptr});
    ReportOptionCommand_vn(env, 2220);
    EXPECT_FALSE(display.files.back().confirmoverwrite);
    EXPECT_EQ(ReportSettings_bn.reportfile, "");
    EXPECT_FALSE(ReportOptionChecked_vn(2220));
}

TEST_F(ViewReportsTest, ListOfSelectedFollowsTheLayoutOptions) {
    view->ClearSelection();
    // Selected in reverse on purpose: the list comes out as a, c and does not follow the order of
    // selection.
    V(c)->Select();
    V(a)->Select();
    EXPECT_EQ(Listed(false, false), "a\nc");
    EXPECT_EQ(Listed(true, false), "a c");
    EXPECT_EQ(Listed(true, true), "a\tc");

    view->ClearSelection();
    SelectLink_vn(V(b), 0);
    SelectLink_vn(V(c), 0);
    SelectLink_vn(V(c), 1);
    // The disconnected link is listed by its input name in place of a parent; a null name counts
    // as empty text here.
    const std::string input = V(c)->LinkName(1) ? V(c)->LinkName(1) : "";
    EXPECT_EQ(Listed(false, false), "a -> b\nb -> c\nc (" + input + ")\n");
    // In the horizontal layout a link that starts where the last one ended is joined to it, so a
    // -> b and b -> c become one chain. The disconnected link begins a new item, after a comma or
    // a tab.
    EXPECT_EQ(Listed(true, false), "a -> b -> c, c (" + input + ")\n");
    EXPECT_EQ(Listed(true, true), "a -> b -> c\tc (" + input + ")\n");
}

// The first two reports refuse by leaving an error number, checked straight after each command
// because only the last error is read. The other two have nothing to list and say so in the
// messages.
TEST_F(ViewReportsTest, ReportsThatNeedUpdatedBeliefsOrACompiledNetRefuse) {
    ReportCommand_vn(view, 2140);
    EXPECT_EQ(lasterror(), -2383);
    ReportCommand_vn(view, 2180);
    EXPECT_EQ(lasterror(), -2396);
    ReportCommand_vn(view, 2124);
    EXPECT_NE(display.messages.find("Net '" + std::string(view->rlnet->name) + "' has no groups defined.\n"),
              std::string::npos);
    ReportCommand_vn(view, 2110);
    EXPECT_NE(display.messages.find("No nodes have equations.\n"), std::string::npos);
}

// Pairs a command with the setting it flips, held as a pointer to member so that one loop can read
// any of the flags.
struct OptionCase {
    int32_t command;
    bool ReportSettingsRec_bn::*field;
};

TEST_F(ViewReportsTest, EachOptionCommandTogglesItsOptionAndItsCheck) {
    const OptionCase cases[] = {{2200, &ReportSettingsRec_bn::tomessages}, {2210, &ReportSettingsRec_bn::toclipboard},
                                {2230, &ReportSettingsRec_bn::labels},     {2240, &ReportSettingsRec_bn::transposed},
                                {2250, &ReportSettingsRec_bn::tabs},       {2260, &ReportSettingsRec_bn::appendfile}};
    for (const OptionCase& test : cases) {
        SCOPED_TRACE(test.command);
        // The starting value is read, not assumed, because messages start on while others start
        // off.
        const bool before = ReportSettings_bn.*test.field;
        EXPECT_EQ(ReportOptionChecked_vn(test.command), before);
        EXPECT_TRUE(ReportOptionCommand_vn(env, test.command));
        EXPECT_EQ(ReportSettings_bn.*test.field, !before);
        EXPECT_EQ(ReportOptionChecked_vn(test.command), !before);
    }
}

}  // namespace
