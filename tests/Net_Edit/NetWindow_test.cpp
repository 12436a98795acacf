// Net windows without a display: opening where the views were, titles, zooms and their
// limits, pages, Go Back, the Pages prompts, closing with its save question, and the
// description editor beside the window.

#include <cmath>
#include <filesystem>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NewNodes.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/CommandNumbers.h"
#include "Face/Display.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "NetWindowFixture.h"
#include "App/CommandRunner.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/TextEditors.h"

namespace {

// Drives net windows through commands and direct view calls on the headless platform, then checks
// the view, its window, the drawing and the scripted dialogs. Input to a test runs one way: a
// command event or a view method changes the view, posted messages are drained, and only then are
// window sizes and titles read. Dialog answers have to be scripted before the call that asks for
// them, since nothing waits for a user. Closing the last view of a net frees the net as well, so
// view and net pointers are dead after such a close. The description tests build on the same
// helpers and add the text editor that hangs on a view.
class NetWindowTest : public NetWindowFixture {
  protected:
    // The window's client becomes width x height pixels.
    void SizeClient(vnet* view, int32_t width, int32_t height) {
        // The window is sized by its outer measure, so the inset and extra of the metrics are
        // added to the client size wanted. The client size is checked only after the drain,
        // because the size messages have to be delivered first.
        const windowmetrics_fc& m = WindowMetrics__fc;
        SetWindowSize_fc(view->Window, width + m.inset.x + m.extra.x, height + m.inset.y + m.extra.y);
        drain();
        ASSERT_EQ(view->Window->client.x, width);
        ASSERT_EQ(view->Window->client.y, height);
    }
    // A 9 x 9 node whose bounds start at (left, top).
    vnode* IconAt(vnet* view, const char* name, int32_t left, int32_t top) {
        // The centre of a 9 x 9 icon lies 4 in from its left and top: left 801 gives centre 805
        // and bounds from 801 to 810. The move comes after the change of form, so the bounds
        // checked are those of the icon and not of the form the node was made with.
        bnode* node = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, left + 4, top + 4);
        vnode* vnd = VNodeInView_vn(node, view);
        vnd->SetDispForm(ICON_NODEDISP);
        vnd->MoveToPoint(left + 4, top + 4);
        EXPECT_EQ(vnd->bounds.left, left);
        EXPECT_EQ(vnd->bounds.top, top);
        return vnd;
    }
    void Command(vnet* view, int32_t kind) {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = kind;
        // The window names the view the command is meant for. After a close command the view may
        // be gone when this returns, so callers keep what they need beforehand.
        ev.window = view->Window;
        DoUserCommand_fc(&ev);
        drain();
    }
    // Read from the platform window, not from the view, so a title that was worked out but never
    // set on the window would show.
    std::string Title(const vnet* view) { return platform::titleOf(view->Window->hwnd); }
};

TEST_F(NetWindowTest, NewNetworkOpensUntitledOne) {
    // The counter outlives a single net, so it is set back for the title to be Untitled-1 whatever
    // ran before in this process.
    ResetUntitledCounter_vn();
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    EXPECT_EQ(view->Window->owner, view);
    EXPECT_EQ(Title(view), "Untitled-1");
    EXPECT_EQ(ProgramNets_fc().size(), 1u);
    // The view's own commands reach it through the routing, its menu states too.
    int32_t enabled = 0, checked = -1;
    const char* text = nullptr;
    char buffer[64];
    // The outputs start at values other than those expected (0 and -1 against 1 and 0), so a
    // command that reached no handler would fail the checks.
    CommandStatus_fc(cmd::HideLinks, &enabled, &checked, &text, buffer);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(checked, 0);
    Command(view, cmd::HideLinks);
    EXPECT_TRUE(view->hidelinks);
    // Set to the opposite of the expected 0, so the check proves that the call wrote it.
    enabled = 1;
    CommandStatus_fc(cmd::Compile, &enabled, &checked, &text, buffer);
    EXPECT_EQ(enabled, 0);  // no nodes to compile
}

TEST_F(NetWindowTest, ZoomsStayWithinTheirLimits) {
    ShowMessages(true);
    vnet* view = NewNetWindow();
    SizeClient(view, 800, 600);
    // With a client 800 wide the lower limit is 800 / 16383, about 0.0488; it depends on the
    // window's size, so the client is sized first.
    EXPECT_DOUBLE_EQ(view->MinMagnification(), 800.0 / 16383);
    // One step multiplies by the square root of 2, so two steps from 1.0 give 2.0.
    view->ZoomIn();
    view->ZoomIn();
    EXPECT_NEAR(view->magnification, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(view->Window->zoom, view->magnification);
    // 2.0 goes to 2.83 and then 4.0; the third step is held at the upper limit.
    for (int i = 0; i < 3; ++i)
        view->ZoomIn();
    EXPECT_EQ(view->magnification, 4.0);
    view->ZoomNormal();
    view->ZoomIn();
    // Going back swaps the current and the previous magnification: from 1.414 to 1.0, and a second
    // call returns to 1.414 instead of going further into the past.
    view->ZoomBack();
    EXPECT_EQ(view->magnification, 1.0);
    view->ZoomBack();
    EXPECT_NEAR(view->magnification, std::sqrt(2.0), 1e-9);
    // From 1.414 the limit of about 0.0488 is reached on the tenth step, so the last two show that
    // it holds.
    for (int i = 0; i < 12; ++i)
        view->ZoomOut();
    EXPECT_DOUBLE_EQ(view->magnification, 800.0 / 16383);
    // Zoomed out, the drawing grows to what the window shows.
    EXPECT_GE(view->drawingbnds.right, view->Window->visible.right - view->Window->visible.left);
    // The limit is 4.88 %, which the message gives as a whole number.
    EXPECT_NE(display.messages.find("Zooming out to magnification 5 %."), std::string::npos);
}

TEST_F(NetWindowTest, ZoomToFitTakesThe95PercentOfTheTighterSide) {
    vnet* view = NewNetWindow();
    // The drawing is made large enough beforehand to hold the far node, whose bounds end at 2100
    // by 1100.
    view->SetDrawingSize(3000, 2000);
    SizeClient(view, 500, 400);
    IconAt(view, "a", 100, 100);
    IconAt(view, "b", 2091, 1091);
    rect box{};
    view->NodesBounds(&box);
    ASSERT_EQ(box.right - box.left, 2000);
    ASSERT_EQ(box.bottom - box.top, 1000);
    view->ZoomToFit();
    // The width asks for 500 / 2000 = 0.25 and the height for 400 / 1000 = 0.4; the smaller wins
    // and 95 % of it is 0.2375.
    EXPECT_DOUBLE_EQ(view->magnification, 500.0 / 2000 * 0.95);
    // Fitting again changes nothing and only centres.
    view->ZoomToFit();
    // The previous magnification is still the 1.0 from before the first fit. Had the second fit
    // recorded itself, it would be 0.2375 and going back would lead nowhere.
    EXPECT_DOUBLE_EQ(view->prevmagnification, 1.0);
}

TEST_F(NetWindowTest, PageCountsAndOrigins) {
    vnet* view = NewNetWindow();
    view->pagesize = coord{540, 720};
    struct Case {
        rect box;
        int32_t across, down, page;
        coord origin;
    };
    // Counts round up: 1080 / 540 is 2 pages, but one unit more makes 3. Pages are numbered from
    // 1, so with 3 down, page 4 is column (4 - 1) / 3 = 1 and row 0, at (540, 0), while page 3 is
    // column 0 and row 2, at (0, 1440). Origins are offset by the box's own corner, as the last
    // case shows.
    const Case cases[] = {
        {{0, 0, 1080, 720}, 2, 1, 2, {540, 0}},
        {{0, 0, 1081, 720}, 3, 1, 3, {1080, 0}},
        {{0, 0, 1080, 2160}, 2, 3, 4, {540, 0}},  // pages run down each column first
        {{0, 0, 1080, 2160}, 2, 3, 3, {0, 1440}},
        {{100, 50, 640, 770}, 1, 1, 1, {100, 50}},
    };
    for (const Case& k : cases) {
        int32_t across = 0, down = 0;
        view->PageCount(k.box, &across, &down);
        EXPECT_EQ(across, k.across);
        EXPECT_EQ(down, k.down);
        const coord origin = view->PageOrigin(k.page, k.box);
        EXPECT_EQ(origin.x, k.origin.x) << k.page;
        EXPECT_EQ(origin.y, k.origin.y) << k.page;
    }
}

TEST_F(NetWindowTest, TitlesShowClashesDisplayNamesAndChanges) {
    // Both files hold a net of the same name, and their file names differ only in case and
    // extension, which still counts as a clash.
    const std::string text = "// ~->[DNET-1]->~\n\nbnet twin {\nnode A {kind = NATURE; discrete = TRUE; states = (a, b); parents = ();};\n};\n";
    std::filesystem::create_directories(dir_.file("one"));
    std::filesystem::create_directories(dir_.file("two"));
    bnet* first = ReadWithWindows(text, "one/twin.dne");
    bnet* second = ReadWithWindows(text, "two/Twin.DNET");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    vnet* a = first->visnet->items[0];
    vnet* b = second->visnet->items[0];
    EXPECT_EQ(Title(a), "twin");
    // The name is taken when the second net opens, so it shows its path without the extension. The
    // first keeps its short title until that is next renewed, as the change at the end of the test
    // does.
    EXPECT_EQ(Title(b), dir_.file("two/Twin"));
    b->dispname = newstr_ut("Second");
    // Setting the display name alone leaves the window's title as it was; it has to be renewed.
    b->RenewTitle();
    EXPECT_EQ(Title(b), dir_.file("two/Twin") + "-Second");
    NewNodeLike_bn(first, PrototypeNode_vn(1), "B", 200, 200);
    EXPECT_EQ(Title(a), dir_.file("one/twin") + " *");
}

TEST_F(NetWindowTest, PagesPromptsRefuseTooFewPages) {
    vnet* view = NewNetWindow();
    view->pagesize = coord{540, 720};
    IconAt(view, "a", 801, 100);  // its right edge at 810: 1.5 pages wide
    ShowMessages(true);
    // The 1 is refused because 810 / 540 is 1.5 pages, the width is asked again and gets 3, and
    // the last 1 answers the height. That makes three prompts and one message box.
    display.ScriptTexts({"1", "3", "1"});
    view->SetPages();
    const std::vector<DisplayCall_fc> boxes = CallsOf(DisplayKind_fc::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Objects extend 1.500000 pages wide, so can't be narrower than that"), std::string::npos);
    EXPECT_EQ(view->drawingbnds.right, 3 * 540);
    EXPECT_EQ(view->drawingbnds.bottom, 720);
    EXPECT_EQ(view->Window->doc.x, 3 * 540);
    // Cancelling the second prompt changes nothing.
    display.ScriptTexts({"2", nullptr});
    view->SetPages();
    EXPECT_EQ(view->drawingbnds.right, 3 * 540);
    const std::vector<DisplayCall_fc> asks = CallsOf(DisplayKind_fc::Text);
    // Three prompts from the first call and two from the second.
    ASSERT_GE(asks.size(), 5u);
    EXPECT_NE(asks[0].text.find("Enter number of pages wide"), std::string::npos);
    EXPECT_NE(asks[2].text.find("Enter number of pages tall"), std::string::npos);
}

TEST_F(NetWindowTest, GoBackRingWrapsBothWays) {
    vnet* view = NewNetWindow();
    view->SetDrawingSize(3000, 3000);
    // The ring has 6 places and the first point goes to place 1, so the sixth (1200) lands in
    // place 0 and the seventh (1400) overwrites the first point in place 1.
    for (int32_t i = 1; i <= 7; ++i)
        view->NoteGoBackPoint(i * 200, 0);
    view->NoteGoBackPoint(1450, 50);  // within 100 of the newest: not kept
    EXPECT_EQ(view->gobacknewest, 1);
    EXPECT_EQ(view->gobackring[1].x, 1400);
    EXPECT_EQ(view->gobackring[0].x, 1200);
    // Stepping starts at the point before the newest and walks down the places 0, 5, 4, 3, 2, then
    // 1, where it meets the newest again and goes round once more.
    const int32_t expected[] = {1200, 1000, 800, 600, 400, 1400, 1200};
    for (int32_t x : expected)
        EXPECT_EQ(view->StepGoBack().x, x);
    // The steps above ended on 1200, so this goes on to 1000 and centres the window there; the
    // tolerance of 1 covers rounding of the visible area.
    view->GoBack();
    const rect& visible = view->Window->visible;
    EXPECT_NEAR((visible.left + visible.right) / 2, 1000, 1);
}

TEST_F(NetWindowTest, ClosingAModifiedNetAsksAndKeepsTheWorkUnlessTold) {
    ResetUntitledCounter_vn();
    vnet* view = NewNetWindow();
    bnet* net = view->rlnet;
    NewNodeLike_bn(net, PrototypeNode_vn(1), "A", 100, 100);
    ShowMessages(true);
    struct Case {
        const char* name;
        DisplayAnswer_fc answer;
        std::vector<const char*> files;  // the Save As dialog's answers
    };
    // Its folders are never made, so the save fails. The string has to outlive the cases, which
    // keep only a pointer to its text.
    const std::string unwritable = dir_.file("missing/folder/net.dne");
    const Case kept[] = {
        {"cancelled", DisplayAnswer_fc::Cancel, {}},
        {"save as cancelled", DisplayAnswer_fc::Save, {nullptr}},
        {"save failed", DisplayAnswer_fc::Save, {unwritable.c_str()}},
    };
    for (const Case& k : kept) {
        // Clears the calls of the case before, so that exactly one save question is counted for
        // each. The same window serves every case, since none of them may close it.
        display.Reset();
        display.ScriptAnswers({k.answer});
        // A null answer stands for a cancelled Save As dialog.
        for (const char* f : k.files)
            display.ScriptTexts({f});
        Command(view, cmd::Close);
        EXPECT_EQ(abortstate_ut, USER_ABORT) << k.name;
        ASSERT_EQ(ProgramNets_fc().size(), 1u) << k.name;
        ASSERT_NE(view->Window, nullptr) << k.name;
        const std::vector<DisplayCall_fc> asked = CallsOf(DisplayKind_fc::Changes);
        ASSERT_EQ(asked.size(), 1u) << k.name;
        EXPECT_EQ(asked[0].text, "Save changes to Tarvek document 'Untitled-1' before closing?") << k.name;
    }
    display.Reset();
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    // The first argument chooses the wording for quitting instead of closing; a cancel keeps the
    // window here too.
    view->CloseWindow(true, true);
    ASSERT_EQ(CallsOf(DisplayKind_fc::Changes).size(), 1u);
    EXPECT_EQ(CallsOf(DisplayKind_fc::Changes)[0].text, "Save changes to Tarvek document 'Untitled-1' before quitting?");
    display.ScriptAnswers({DisplayAnswer_fc::Discard});
    Command(view, cmd::Close);
    EXPECT_TRUE(ProgramNets_fc().empty());
    EXPECT_EQ(CurrentDocument_fc, nullptr);
    EXPECT_TRUE(MyWindows__fc.empty());
}

TEST_F(NetWindowTest, SavingBeforeClosingWritesTheNetThenCloses) {
    vnet* view = NewNetWindow();
    NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), "A", 100, 100);
    ShowMessages(true);
    const std::string path = dir_.file("saved.dne");
    // An untitled net has no file yet, so the answer to save leads on to the Save As dialog, which
    // takes the scripted path.
    display.ScriptAnswers({DisplayAnswer_fc::Save});
    display.ScriptTexts({path.c_str()});
    Command(view, cmd::Close);
    EXPECT_NE(abortstate_ut, USER_ABORT);
    EXPECT_TRUE(ProgramNets_fc().empty());
    EXPECT_NE(ReadWholeFile(path).find("node A"), std::string::npos);
}

TEST_F(NetWindowTest, ANetFileOpensAWindowPerViewWhereItWas) {
    const std::string text =
        "// ~->[DNET-1]->~\n\nbnet views {\n"
        "visual V1 {\n\twindowposn = (30, 40, 530, 440);\n\tscrollposn = (12, 20);\n\tmagnification = 1.5;\n"
        "\tdrawingbounds = (2000, 1500);\n\t};\n"
        "visual V2 {\n\twindowposn = (300, 200, 700, 500);\n\tmagnification = 0.5;\n\t};\n"
        "node A {kind = NATURE; discrete = TRUE; states = (a, b); parents = ();\n"
        "\tvisual V1 {center = (100, 100);};\n\tvisual V2 {center = (200, 100);};\n\t};\n};\n";
    bnet* net = ReadWithWindows(text, "views.dne");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->visnet->count, 2);
    EXPECT_EQ(MyWindows__fc.size(), 2u);
    struct Case {
        rect frame;
        double zoom;
    };
    const Case cases[] = {{{30, 40, 530, 440}, 1.5}, {{300, 200, 700, 500}, 0.5}};
    for (int32_t v = 0; v < 2; ++v) {
        const window_fc* win = net->visnet->items[v]->Window;
        ASSERT_NE(win, nullptr);
        rect frame{};
        GetWindowFrame_fc(win, &frame);
        EXPECT_EQ(frame.left, cases[v].frame.left) << v;
        EXPECT_EQ(frame.top, cases[v].frame.top) << v;
        EXPECT_EQ(frame.right, cases[v].frame.right) << v;
        EXPECT_EQ(frame.bottom, cases[v].frame.bottom) << v;
        EXPECT_EQ(win->zoom, cases[v].zoom) << v;
    }
    const window_fc* first = net->visnet->items[0]->Window;
    // The scroll position is taken as it stands in the file, not scaled by the magnification of
    // 1.5.
    EXPECT_EQ(first->visible.left, 12);
    EXPECT_EQ(first->visible.top, 20);
    EXPECT_EQ(first->doc.x, 2000);
    // Closing one window leaves the net with the other view; closing that frees it.
    vnet* second = net->visnet->items[1];
    // The second view is fetched before this close, because the list then shrinks and its index
    // changes. After the second close the net is freed and is not touched again.
    Command(net->visnet->items[0], cmd::Close);
    ASSERT_EQ(ProgramNets_fc().size(), 1u);
    ASSERT_EQ(net->visnet->count, 1);
    Command(second, cmd::Close);
    EXPECT_TRUE(ProgramNets_fc().empty());
}

class DescriptionTest : public NetWindowTest {
  protected:
    void SetUp() override {
        // The base comes first: the editors are set up on top of the started system and its
        // windows.
        NetWindowTest::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
        ASSERT_TRUE(InitTextEditors_fc(true));
    }
    // A net with a description, its view's window and description editor where `visual` says.
    vnet* ReadDescribed(const std::string& visual = "") {
        // The extra text is put inside the view's block as it is, so callers write whole fields
        // with their semicolons.
        const std::string text = "// ~->[DNET-1]->~\n\nbnet described {\ncomment = \"Old words.\";\nvisual V1 {" + visual +
                                 "};\nnode A {kind = NATURE; discrete = TRUE; states = (a, b); parents = ();\n"
                                 "\tvisual V1 {center = (100, 100);};};\n};\n";
        bnet* net = ReadWithWindows(text, "described.dne");
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // reported here and passed on as null.
        EXPECT_NE(net, nullptr);
        drain();
        return net ? net->visnet->items[0] : nullptr;
    }
    static texteditor_fc* Editor(const vnet* view) {
        // The view keeps the editor's window, and the editor itself is that window's owner. Null
        // means that no editor is open.
        return view->CommentEditor ? static_cast<texteditor_fc*>(view->CommentEditor->owner) : nullptr;
    }
    static void Type(texteditor_fc* editor, const char* text) {
        // The empty selection at the start makes the text go in front: "New. " typed into "Old
        // words." gives "New. Old words."
        editor->control->select(0, 0);
        editor->control->replaceSelection(text, true, true);
    }
};

TEST_F(DescriptionTest, TheEditorHoldsTheDescriptionAndItsCloseGivesTheTextBack) {
    vnet* view = ReadDescribed();
    Command(view, cmd::DescriptionOfNet);
    texteditor_fc* editor = Editor(view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(platform::titleOf(view->CommentEditor->hwnd), "Description of net described");
    EXPECT_EQ(editor->control->text(), "Old words.");
    view->ShowDescription();  // brought to the front, not made again
    EXPECT_EQ(Editor(view), editor);
    EXPECT_EQ(MyWindows__fc.size(), 2u);
    EXPECT_FALSE(view->NetModified());
    Type(editor, "New. ");
    EXPECT_TRUE(view->NetModified()) << "typed text counts before it reaches the net";
    EXPECT_EQ(platform::titleOf(view->Window->hwnd), view->Title());
    EXPECT_TRUE(view->Title().ends_with(" *")) << view->Title();
    view->CommentShowing = true;  // as a save made while it is open leaves it
    ASSERT_TRUE(CloseEditor_fc(editor));
    EXPECT_FALSE(view->CommentShowing) << "closed by the user, it does not open with the view again";
    EXPECT_EQ(view->CommentEditor, nullptr);
    // The typed text reaches the net's comment when the editor closes, and the net stays modified
    // because it is still unsaved.
    EXPECT_STREQ(view->rlnet->comment, "New. Old words.");
    EXPECT_TRUE(view->NetModified());
    EXPECT_NE(view->CommentWindowPosn.left, -1);
}

TEST_F(DescriptionTest, ClosingAsksWhileTheEditorIsOpenAndASaveKeepsItsText) {
    vnet* view = ReadDescribed();
    view->ShowDescription();
    Type(Editor(view), "Typed. ");
    ShowMessages(true);
    display.Reset();
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    view->CloseWindow(false, true);
    EXPECT_EQ(CallsOf(DisplayKind_fc::Changes).size(), 1u);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    ASSERT_NE(view->Window, nullptr);
    ASSERT_NE(Editor(view), nullptr) << "a cancelled close keeps the editor and its text";
    // The cancel left the abort state set; it is cleared so that the second close does not start
    // with it.
    abortstate_ut = 0;
    const std::string path = dir_.file("described.dne");
    // No file name is scripted: the net was read from this path and is saved back to it.
    display.ScriptAnswers({DisplayAnswer_fc::Save});
    view->CloseWindow(false, true);
    EXPECT_TRUE(ProgramNets_fc().empty());
    EXPECT_TRUE(MyWindows__fc.empty()) << "the editor goes with its window";
    const std::string saved = ReadWholeFile(path);
    EXPECT_NE(saved.find("Typed. Old words."), std::string::npos) << saved;
    // The editor was still open at the save, so the file records that it should show again.
    EXPECT_NE(saved.find("CommentShowing = TRUE"), std::string::npos) << saved;
}

TEST_F(DescriptionTest, AShowingEditorOpensAfterTheWindowOnlyWhenItLiesInside) {
    struct Case {
        const char* editorframe;
        bool editoronTop;
    };
    // The net window covers (0, 0) to (600, 500). An editor inside it would be hidden behind it
    // and so has to come to the front; one starting at 700 is visible beside it, and the net
    // window stays active.
    const Case cases[] = {{"(50, 50, 300, 200)", true}, {"(700, 0, 950, 300)", false}};
    for (const Case& k : cases) {
        vnet* view = ReadDescribed(std::string("windowposn = (0, 0, 600, 500); CommentShowing = TRUE; CommentWindowPosn = ") +
                                   k.editorframe + ";");
        ASSERT_NE(Editor(view), nullptr) << k.editorframe;
        // The flag is used up by opening the editor.
        EXPECT_FALSE(view->CommentShowing);
        const platform::WindowId top = platform::activeChild(hwndClient__fc);
        EXPECT_EQ(top == view->CommentEditor->hwnd, k.editoronTop) << k.editorframe;
        EXPECT_EQ(top == view->Window->hwnd, !k.editoronTop) << k.editorframe;
        // Closes both windows so that the next case starts with none and its active child is one
        // of its own.
        view->CloseWindow(false, true);
        EXPECT_TRUE(MyWindows__fc.empty());
    }
}

}  // namespace
