// Finding text in a view's nodes: the fields a match names, Find Next's wrap-around and its
// start after nodes were deleted, Find with a changed text, Find All's counts and
// selection, and search texts cut on whole characters in messages.

#include <string>

#include "Basic/Error.h"
#include "Bn/api/Setters.h"
#include "ViewModel/ViewFind.h"
#include "ViewModel/VNSelect.h"
#include "ViewFixture.h"

namespace {

// Searches the names, titles, state names and comments of three nodes and checks what gets
// selected and what is said. The search text is global and outlives a view, so it is cleared
// before and after each test to keep one test's text from steering the next. The view itself
// remembers in findnext where the following search goes on. A test sets the text directly or
// through a scripted dialog, runs a find command, then reads the selection and the messages.
class ViewFindTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ShowMessages(true);
        view = NewView();
        a = Node(view, "alpha", 100, 100);
        b = Node(view, "beta", 300, 100);
        c = Node(view, "gamma", 500, 100);
        // The word gauge is put in two nodes, in different fields and different case, so that one
        // text can test field order, the names-only option and exact case.
        SetNodeTitle_bn(b, "Pressure gauge");
        SetNodeStateName_bn(c, 0, "Wet");
        SetNodeComment_bn(a, "reads the GAUGE daily");
        SetFindString_vn(nullptr);
    }
    void TearDown() override {
        SetFindString_vn(nullptr);
        ViewFixture::TearDown();
    }
    // Joins names in the order they were selected, not in net order, so expectations also fix the
    // order in which matches were added.
    std::string Selected() const {
        std::string out;
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            out += std::string(i ? "," : "") + view->selectnodes.items[i]->NodeName();
        return out;
    }
    // Looks through everything said since the test began, so a check that something was not said
    // has to come before the step that says it.
    bool Said(const std::string& text) const { return display.messages.find(text) != std::string::npos; }

    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ViewFindTest, AMatchNamesTheFirstFieldThatHoldsTheText) {
    struct Case {
        const bnode* node;
        const char* text;
        bool namesonly, exactcase;
        const char* field;  // none: nullptr
    };
    // With names only, the gauge in a's comment is passed over; with exact case, \"Gauge\" misses
    // b's title, which has it in lower case.
    const Case cases[] = {
        {a, "alp", false, false, "name"},       {b, "gauge", false, false, "title"},
        {c, "wet", false, false, "state-name"}, {a, "gauge", false, false, "comment"},
        {a, "gauge", true, false, nullptr},     {a, "GAUGE", false, true, "comment"},
        {b, "Gauge", false, true, nullptr},     {c, "zzz", false, false, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const char* field = FindTextInNode_vn(test.node, test.text, test.namesonly, test.exactcase);
        if (test.field)
            EXPECT_STREQ(field, test.field);
        else
            EXPECT_EQ(field, nullptr);
    }
}

TEST_F(ViewFindTest, FindNextWrapsRoundToTheOneMatchAfterSayingItRestarts) {
    display.ScriptTexts({"pressure"});
    FindCommand_vn(view);
    EXPECT_EQ(Selected(), "beta");
    EXPECT_TRUE(Said("\"pressure\" found in title of node beta.\n"));
    // The index just after the match: beta is at 1, so the next search begins at gamma, finds
    // nothing there and has to restart to reach beta again.
    EXPECT_EQ(view->findnext, 2);
    EXPECT_FALSE(Said("Restarting search from beginning"));
    FindNext_vn(view);
    EXPECT_TRUE(Said("Restarting search from beginning"));
    EXPECT_EQ(Selected(), "beta");

    // The same text goes on after the last match; a new one starts at the first node.
    display.ScriptTexts({"pressure", "a"});
    FindCommand_vn(view);
    EXPECT_EQ(Selected(), "beta");
    // Gamma also holds an \"a\" and lies at the remembered position, so getting alpha proves that
    // a changed text starts over.
    FindCommand_vn(view);
    EXPECT_EQ(Selected(), "alpha");

    display.ScriptTexts({"nowhere"});
    FindCommand_vn(view);
    ASSERT_FALSE(CallsOf(DisplayKind_fc::MessageBox).empty());
    EXPECT_EQ(CallsOf(DisplayKind_fc::MessageBox).back().text, "Cannot find any occurance of \"nowhere\"");
    // A failed search leaves the previous selection in place.
    EXPECT_EQ(Selected(), "alpha");
}

// Finding gamma at index 2 sets findnext to 3. Deleting beta leaves two nodes, so 3 lies past the
// end of the list and the search must begin at index 0; it finds gamma at 1 and stores 2.
TEST_F(ViewFindTest, FindNextAfterNodesWereDeletedStartsAtTheFirstNode) {
    SetFindString_vn("gamma");
    FindNext_vn(view);
    EXPECT_EQ(view->findnext, 3);
    // Finding gamma selected it, so without clearing first the deletion would take gamma along
    // with beta.
    view->ClearSelection();
    VNodeInView_vn(b, view)->Select();
    view->DeleteSelection();
    view->ClearSelection();
    ASSERT_EQ(view->nodes.count, 2);
    FindNext_vn(view);
    EXPECT_EQ(Selected(), "gamma");
    EXPECT_EQ(view->findnext, 2);
}

TEST_F(ViewFindTest, FindAllSelectsEveryMatchAndNamesEachFieldOnce) {
    VNodeInView_vn(c, view)->Select();
    SetFindString_vn("a");
    // Passing true keeps what is already selected: gamma stays first, is not added twice and still
    // counts among the 3 matches. Passing false, as below, replaces the selection.
    FindAll_vn(view, true, false);
    EXPECT_EQ(Selected(), "gamma,alpha,beta");
    EXPECT_TRUE(Said("3 matches of \"a\" to node's name.\n"));

    SetFindString_vn("gauge");
    FindAll_vn(view, false, false);
    EXPECT_EQ(Selected(), "alpha,beta");
    // Fields are named in the order the matches meet them: alpha's comment, then beta's title.
    EXPECT_TRUE(Said("2 matches of \"gauge\" to node's comment, title.\n"));

    display.ScriptTexts({"beta"});
    SelectMatching_vn(view, false, true);  // only among alpha and beta
    EXPECT_EQ(Selected(), "beta");
    // The text typed for selecting becomes the shared search text as well.
    EXPECT_STREQ(FindString_pz, "beta");
}

// The text is 121 bytes long. A plain cut at 120 would keep half of the last character, so the
// message must stop at 119.
TEST_F(ViewFindTest, ALongTextIsCutOnAWholeCharacterWhenNotFound) {
    std::string text(119, 'x');
    text += "\xc3\xa9";  // a two-byte character across the 120th byte
    SetFindString_vn(text.c_str());
    FindAll_vn(view, false, false);
    EXPECT_TRUE(Said("\"" + std::string(119, 'x') + "\" not found anywhere in net"));
    EXPECT_TRUE(view->selectnodes.empty());
}

}  // namespace
