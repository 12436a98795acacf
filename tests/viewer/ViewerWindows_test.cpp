/*
 * Drives the viewer's main window and its net windows through menu clicks, toolbar keys, node
 * clicks, drops and resizes, then checks what a user would meet: marks, pictures, frames, message
 * boxes and log lines. The tests share the fixture's main window, and kit collects the boxes, file
 * requests and print jobs. Where earlier steps may have left boxes behind, kit.boxes is cleared
 * before the step whose messages are checked. Toolbar keys act on the active window, so the order
 * of opening, activating and pressing is part of each scenario.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ViewerFixture.h"
#include "viewer/NetDrawing.h"
#include "viewer/ToolbarCommands.h"

namespace {

using Strings = std::vector<std::string>;
// The border colour expected on the arcs of the path being shown; arcs off that path are expected
// at 0.
constexpr pf::ColorValue kRed = pf::rgb(255, 0, 0);

// Builds an expected log line from the caption in the net's window record, not from the form's own
// Caption.
std::string Log(const frmDisplayNet& w, const std::string& text) { return "Net: " + w.window.Caption + text; }

// ---- Start, slots, menus and end

TEST_F(ViewerTest, StartsTheApplicationAndWritesTheStartLines) {
    EXPECT_EQ(link.calls, Strings{"start /opt/viewer/Tarvek"});
    EXPECT_EQ(main->Caption, "K-ROD Project");
    EXPECT_EQ(main->state.WorkFolder, work.path());
    EXPECT_TRUE(main->menuItem("mnuArrangeIcons")->checked);
    main->clickMenu("mnuArrangeIcons");
    main->clickMenu("mnuCascade");
    EXPECT_TRUE(main->menuItem("mnuArrangeIcons")->checked);
    EXPECT_TRUE(main->menuItem("mnuWindowList")->windowList);
    // A second start in the same folder extends the log.
    main.reset();
    // The second main window gets its own link, so its start is not added to the calls recorded
    // for the first one.
    RecordingLink again;
    mdiMain second(again, "/opt/viewer/Tarvek", services);
    second.onLoad();
    // Exit closes the log, so the file is complete before it is read back below.
    second.nmuExit_Click();
    std::ifstream in(work.file(kLogFile));
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, 10));
    // Lines are cut to ten characters so that whatever follows "Starting: " does not matter. An
    // empty line ended by CR LF reads back as a lone carriage return.
    EXPECT_EQ(lines, (Strings{"Starting: ", "\r", "Starting: ", "\r"}));
}

TEST_F(ViewerTest, WindowSlotsCirculateAndAFifthWindowIsRefused) {
    std::vector<frmDisplayNet*> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(open(std::nullopt));
    // Opening without a file gives a message but still leaves a window that holds a slot, which is
    // how four empty windows can use up all the slots.
    EXPECT_EQ(kit.texts(), Strings(4, "Form_Load(), No file was chosen"));
    EXPECT_EQ(windows[0]->Caption, "The Net");
    std::vector<int> slots;
    for (frmDisplayNet* w : windows)
        slots.push_back(w->window.WindowIndex);
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4}));

    kit.boxes.clear();
    main->clickMenu("mnuOpen");
    EXPECT_EQ(kit.texts(), Strings{"At most four nets can be open at a time."});
    EXPECT_EQ(main->children().size(), 4u);
    // The refusal comes before the file dialog: four requests were made for the four windows and
    // none for the fifth attempt.
    EXPECT_TRUE(kit.openAnswers.empty() && kit.openRequests.size() == 4);

    main->activate(*windows[1]);
    main->clickMenu("mnuClose");
    EXPECT_EQ(main->windows.size(), 3u);
    frmDisplayNet* fresh = open(std::nullopt);
    // Slot 2 is the only free one after the second window closes, so the next window has to get
    // it.
    EXPECT_EQ(fresh->window.WindowIndex, 2);
}

TEST_F(ViewerTest, ExitReturnsEverySlotThenClosesTheLogThenQuits) {
    for (int i = 0; i < 3; ++i)
        openNet(Diamond(), "n" + std::to_string(i) + ".dne");
    // Three of the four slots are in use, which leaves one; after the exit the count must be back
    // at four.
    EXPECT_EQ(main->state.FreeWindowSlots.Count, 1);
    main->clickMenu("nmuExit");
    EXPECT_TRUE(main->ended);
    EXPECT_EQ(main->state.FreeWindowSlots.Count, 4);
    // Giving a slot back also empties its node records, so a later net in the same slot does not
    // start with old names.
    EXPECT_EQ(main->state.Nets[1].Nodes[1].Name, "");
    // The recorded quit entry carries the state of the log at that moment, which pins the order:
    // the log is closed first, then the application is told to quit.
    EXPECT_EQ(link.calls, (Strings{"start /opt/viewer/Tarvek", "quit, log closed"}));
    EXPECT_TRUE(main->windows.empty());
}

TEST_F(ViewerTest, AnApplicationThatCannotStartIsToldOnceAndNeverQuit) {
    main.reset();
    RecordingLink failing;
    failing.failure = "no program at /x/Tarvek";
    mdiMain viewer(failing, "/x/Tarvek", services);
    viewer.onLoad();
    EXPECT_EQ(kit.texts(), Strings{"K_ROD could not start Tarvek: no program at /x/Tarvek"});
    viewer.nmuExit_Click();
    // Exit must not send a quit to an application that never started, so the start attempt stays
    // the only recorded call.
    EXPECT_EQ(failing.calls, Strings{"start /x/Tarvek"});
}

// ---- Layout

TEST_F(ViewerTest, ResizeClampsAndReturnsTheCanvasToItsCorner) {
    frmDisplayNet& w = openNet(Diamond());
    EXPECT_EQ(w.Caption, work.file("net.dne"));
    w.HScroll1.setValue(500);
    // The canvas moves against the scroll value: scrolling to 500 puts its left edge at -500.
    EXPECT_EQ(w.Picture2.Left, -500);
    w.VScroll1.setValue(300);
    EXPECT_EQ(w.Picture2.Top, -300);
    w.resize(12000, 9000);
    EXPECT_EQ(w.Picture2.Left, 0);
    EXPECT_EQ(w.Picture2.Top, 0);
    EXPECT_EQ(w.Picture1.Width, w.ScaleWidth() - 300);
    // The scroll range is the part of the canvas that does not fit in the view, so the largest
    // value brings the canvas's right edge to the view's right edge.
    EXPECT_EQ(w.HScroll1.Max, static_cast<int>(w.Picture2.Width - w.Picture1.Width));
    EXPECT_TRUE(w.HScroll1.Visible);
    EXPECT_EQ(w.fraRtb.Left, 300);
    EXPECT_EQ(w.fraRtb.Width, w.Picture1.ScaleWidth() - 2 * 450 - 300);

    w.resize(600, 3000); // narrower than the scroll bar and the margins
    // The view is only 180 wide here, less than the 900 of margins plus 300 that the width formula
    // above takes off. The result would be negative, so it is held at 0.
    EXPECT_EQ(w.fraRtb.Width, 0);
    EXPECT_EQ(w.rtbDSeparation.Width, 0);
    EXPECT_EQ(w.Picture1.Width, 180);
    EXPECT_EQ(w.HScroll1.Width, 180); // clamped at the whole
}

// ---- Node clicks and drops

TEST_F(ViewerTest, SelectingAThenBThenAThenC) {
    frmDisplayNet& w = openNet(Diamond());
    press("SelectNodes");
    struct Step {
        int node, first, second, count;
    };
    // Clicking A a second time empties the first place but leaves B in the second, so the count
    // drops from 2 to 1. C then fills the free first place, ending with first 3 and second 2.
    const Step steps[] = {{1, 1, 0, 1}, {2, 1, 2, 2}, {1, 0, 2, 1}, {3, 3, 2, 2}};
    for (const Step& s : steps) {
        clickNode(w, s.node);
        EXPECT_EQ(std::vector<int>({w.ChosenFirst, w.ChosenSecond, w.NumOfChosenNodes}),
                  std::vector<int>({s.first, s.second, s.count}))
            << "after node " << s.node;
    }
    // The picture follows the place, not the order of clicks: the first place shows
    // kRoadSignPicture and the second kRoadSignUpPicture. B keeps its picture after A has left,
    // and A is plain again.
    EXPECT_EQ(pictures(w)[0], kNodePicture);
    EXPECT_EQ(pictures(w)[1], kRoadSignUpPicture);
    EXPECT_EQ(pictures(w)[2], kRoadSignPicture);
    press("NodesX");
    w.click(w.lblNodeTitle(4));
    press("NodesZ");
    clickNode(w, 5);
    // Query and Known reset the chosen nodes.
    EXPECT_EQ(marks(w), (std::vector<int>{0, 0, 0, 2, 4}));
}

TEST_F(ViewerTest, NodesDropOnlyOnTheOpenCanvas) {
    frmDisplayNet& w = openNet(Diamond());
    // A reference, so a.Left below reads the position after each drop.
    const pf::Control& a = w.imgNode(1);
    struct Case {
        const char* where;
        float x, y;
        bool moves;
    };
    // The refused drops come first, while A is still at its loaded place. The cases share one
    // window, so each compares against the position left by the one before.
    const Case cases[] = {
        {"on node B's picture", w.imgNode(2).Left + 10, w.imgNode(2).Top + 10, false},
        {"on the explanation frame", w.fraRtb.Left + 10, w.fraRtb.Top + 10, false},
        {"on the open canvas", 15000, 4000, true},
    };
    for (const Case& c : cases) {
        float left = a.Left, arcX = w.lneArc(1).X1;
        w.dragDrop(w.imgNode(1), w.Picture2, c.x, c.y);
        EXPECT_EQ(a.Left != left, c.moves) << c.where;
        EXPECT_EQ(w.lneArc(1).X1 != arcX, c.moves) << c.where;
    }
    // The title sits 367.5 to the right of its picture's left edge. The offset holds both ways:
    // dropping the picture at 15000 moves the title to 15367.5, and dropping the title at 16000
    // moves the picture to 15632.5.
    EXPECT_EQ(w.lblNodeTitle(1).Left, 15000 + 367.5f);
    w.dragDrop(w.lblNodeTitle(1), w.Picture2, 16000, 5000);
    EXPECT_EQ(a.Left, 16000 - 367.5f);
    EXPECT_EQ(a.Top, 5000);
    w.dragDrop(w.fraRtb, w.Picture2, 200, 300);
    EXPECT_EQ(w.fraRtb.Left, 200);
}

// ---- Result lists and paths

TEST_F(ViewerTest, APairChoicePressesSelectAndShowsBothPictures) {
    frmDisplayNet& w = openNet(Diamond());
    press("PairsList");
    ASSERT_TRUE(w.fraCbo.Visible);
    // Five nodes make ten pairs; the four joined by an arc are left out, so six remain.
    ASSERT_EQ(w.cboPairsList.ListCount(), 6);
    EXPECT_EQ(w.cboPairsList.List(0), "A < -- > D");
    EXPECT_EQ(w.fraCbo.Top, 250);
    w.cboPairsList.choose(2); // "B < -- > C"
    EXPECT_EQ(w.ChosenFirst, 2);
    EXPECT_EQ(w.ChosenSecond, 3);
    EXPECT_EQ(w.NumOfChosenNodes, 2);
    EXPECT_EQ(pictures(w), (Strings{kNodePicture, kRoadSignPicture, kRoadSignUpPicture, kNodePicture, kNodePicture}));
    // Choosing a pair switches the toolbar to SelectNodes by itself, so that later node clicks go
    // on from the pair just chosen.
    EXPECT_EQ(pressed(), Strings{"SelectNodes"});
    press("MaxD-Sep");
    // B and C keep mark 1 as the chosen pair, and A, the node that separates them, gets mark 5 and
    // its own picture.
    EXPECT_EQ(marks(w), (std::vector<int>{5, 1, 1, 0, 0}));
    EXPECT_EQ(pictures(w)[0], kNoSignPicture);
}

TEST_F(ViewerTest, EssentialListsTheSmallestSetsAndAChoiceExplainsOne) {
    frmDisplayNet& w = openNet(Diamond());
    // The later node is chosen first here, so the result must not depend on the order of the pair.
    choose(w, {4, 1});
    press("MinD-Sep");
    EXPECT_EQ(w.explanation().Text().substr(0, 25), "IF the value of: <B>, <C>");
    ASSERT_TRUE(w.fraMinSets.Visible);
    ASSERT_EQ(w.lstMinSets.ListCount(), 1);
    EXPECT_EQ(w.lstMinSets.List(0), "B , C ");
    EXPECT_EQ(w.fraMinSets.Top, w.fraCbo.Top + 2 * w.fraCbo.Height);
    // Wipes the marks that the command itself set, so the marks checked next can only come from
    // the choice in the list.
    w.mark(2) = w.mark(3) = MarkPlain;
    w.lstMinSets.choose(0);
    EXPECT_EQ(marks(w), (std::vector<int>{1, 5, 5, 1, 0}));
    EXPECT_EQ(w.explanation().Text().substr(0, 25), "IF the value of: <B>, <C>");
    // A piece naming no label is passed over.
    w.lstMinSets.AddItem("C , No such node , E ");
    w.lstMinSets.choose(1);
    // A new choice replaces the former set: B loses its mark 5, C keeps it and E gains it, while
    // the chosen pair A and D stays at 1.
    EXPECT_EQ(marks(w), (std::vector<int>{1, 0, 5, 1, 5}));
    EXPECT_EQ(w.explanation().Text().substr(0, 25), "IF the value of: <C>, <E>");
}

// The frames placed at the window's right edge come back into view on a small window,
// clear of the scroll bars, after the command that fills them and after a resize.
TEST_F(ViewerTest, ResultFramesStayInTheViewOfASmallWindow) {
    const std::string a = "Alpha_node_with_a_long_name", b = "Bravo_node_with_a_long_name",
                      c = "Charlie_node_with_a_long_name", d = "Delta_node_with_a_long_name";
    frmDisplayNet& w = openNet({{a}, {b, {a}}, {c, {a}}, {d, {b, c}}});
    // A scroll bar takes room from the view only while it is visible, so its width or height is
    // subtracted only then.
    auto inView = [&w](const platform::forms::Control& frame, const char* when) {
        float right = w.Picture1.Width - (w.VScroll1.Visible ? w.VScroll1.Width : 0);
        float bottom = w.Picture1.Height - (w.HScroll1.Visible ? w.HScroll1.Height : 0);
        EXPECT_GE(frame.Left, 0) << frame.name() << " " << when;
        EXPECT_LE(frame.Left + frame.Width, right) << frame.name() << " " << when;
        EXPECT_GE(frame.Top, 0) << frame.name() << " " << when;
        EXPECT_LE(frame.Top + frame.Height, bottom) << frame.name() << " " << when;
    };
    w.resize(9000, 7000);
    choose(w, {4, 1});
    press("MinD-Sep");
    ASSERT_TRUE(w.fraMinSets.Visible);
    ASSERT_GT(w.fraMinSets.Width, w.fraCbo.Width); // placed by the pairs frame's width, it ran off
    inView(w.fraMinSets, "after Essential");
    press("PairsList");
    ASSERT_TRUE(w.fraCbo.Visible);
    inView(w.fraCbo, "after Pairs list");
    // Both frames are still showing, so the resize has to move each of them back into the smaller
    // view.
    w.resize(8000, 6500);
    inView(w.fraMinSets, "after a resize");
    inView(w.fraCbo, "after a resize");
}

TEST_F(ViewerTest, ANetTooLargeUnloadsItsWindowDuringItsLoad) {
    // One node more than fifty, the largest size the random search tests load.
    std::vector<NodeSpec> nodes;
    for (int i = 1; i <= 51; ++i)
        nodes.push_back({"N" + std::to_string(i), {}, 10.0f * i, 10});
    WriteWholeFile(work.file("big.dne"), NetFileText(nodes));
    // The window unloads itself while it is still loading, so there is no window to return. Caller
    // and window list must both cope with that.
    EXPECT_EQ(open(work.file("big.dne")), nullptr);
    EXPECT_EQ(kit.texts(), Strings{" Too Many Nodes in this net"});
    EXPECT_TRUE(main->children().empty());
    EXPECT_TRUE(main->windows.empty());
    EXPECT_EQ(main->state.FreeWindowSlots.Count, 4);
    EXPECT_EQ(openNet(Diamond()).window.WindowIndex, 2); // the slot went to the back of the queue
}

TEST_F(ViewerTest, PathButtonsWrapAndTheChosenPathTurnsRed) {
    // From S to T through seven middle nodes: seven paths.
    std::vector<NodeSpec> nodes{{"S", {}, 100, 100}};
    std::vector<std::string> middles;
    for (int i = 1; i <= 7; ++i) {
        nodes.push_back({"M" + std::to_string(i), {"S"}, 100.0f + 50 * i, 200});
        middles.push_back("M" + std::to_string(i));
    }
    nodes.push_back({"T", middles, 300, 300});
    frmDisplayNet& w = openNet(nodes);
    // A quarter of 4800 is 1200. Buttons are placed 379 apart from 10, giving 10, 389 and 768; a
    // fourth would start at 1147 and run past the edge, so it wraps.
    w.fraRtb.Width = 4 * 1200; // the path frame gets a quarter: three buttons a row
    // S is node 1, M1 to M7 are nodes 2 to 8 and T is node 9.
    choose(w, {1, 9});
    press("AllPaths");
    ASSERT_EQ(w.cmdPath.UBound(), 7);
    ASSERT_TRUE(w.frapaths.Visible);
    std::vector<std::pair<float, float>> places;
    for (int k = 1; k <= 7; ++k)
        places.emplace_back(w.cmdPath(k).Left, w.cmdPath(k).Top);
    EXPECT_EQ(places, (std::vector<std::pair<float, float>>{
                          {10, 187.5}, {389, 187.5}, {768, 187.5}, {10, 572.5}, {389, 572.5}, {768, 572.5}, {10, 957.5}}));
    // The last row's top, plus a button height of 375, plus the same 187.5 margin that lies above
    // the first row: 1520 in all. The frame then rests directly on top of the explanation frame.
    EXPECT_EQ(w.frapaths.Height, 957.5f + 375 + 187.5f);
    EXPECT_EQ(w.frapaths.Top, w.fraRtb.Top - w.frapaths.Height);
    EXPECT_EQ(w.cmdPath(7).Caption(), "7");

    w.click(w.cmdPath(3));
    for (int k = 1; k <= w.window.NumOfArcs; ++k) {
        // Path 3 runs through M3, which is node 4: its two arcs are S's third child link and node
        // 4's only child link. Any other arc must keep colour 0.
        bool onPath3 = k == w.nodes()[1].child(3).Arc || k == w.nodes()[4].child(1).Arc;
        EXPECT_EQ(w.lneArc(k).BorderColor, onPath3 ? kRed : 0) << "arc " << k;
        EXPECT_EQ(w.lneArcHead1(k).BorderColor, onPath3 ? kRed : 0) << "arc " << k;
    }
    press("ClearNet");
    EXPECT_FALSE(w.frapaths.Visible);
    EXPECT_EQ(w.lneArc(w.nodes()[1].child(3).Arc).BorderColor, 0);
}

// ---- Toolbar modes and their memory per window

TEST_F(ViewerTest, EachWindowKeepsItsButtonsAndEditMeansDragging) {
    frmDisplayNet& one = openNet(Diamond(), "one.dne");
    EXPECT_EQ(pressed(), Strings{"EditMode"});
    EXPECT_EQ(one.imgNode(1).DragMode, 1);
    press("NodesX");
    // Outside edit mode automatic dragging is off, so that pressing the mouse on a node counts as
    // a click that marks it.
    EXPECT_EQ(one.imgNode(1).DragMode, 0);
    frmDisplayNet& two = openNet(Diamond(), "two.dne");
    EXPECT_EQ(pressed(), Strings{"EditMode"});
    main->activate(one);
    EXPECT_EQ(pressed(), Strings{"EditMode"}); // window 2's Load set the buttons window 1 then stored
    // Activating a window also applies the drag mode that fits its buttons, not just the look of
    // the toolbar.
    EXPECT_EQ(one.imgNode(1).DragMode, 1);
    EXPECT_EQ(one.lblNodeTitle(3).DragMode, 1);
    float left = one.imgNode(1).Left;
    one.dragDrop(one.imgNode(1), one.Picture2, 15000, 4000);
    EXPECT_NE(one.imgNode(1).Left, left);

    press("AllYs"); // nothing marked: its message, and Observation stays pressed
    main->activate(two);
    EXPECT_EQ(pressed(), Strings{"EditMode"});
    main->activate(one);
    EXPECT_EQ(pressed(), Strings{"AllYs"});
}

TEST_F(ViewerTest, CommandEdgeCases) {
    struct Case {
        const char* name;
        std::vector<int> chosen, queries;
        const char* key;
        Strings messages;
        std::vector<int> marks;
        std::string explanationStart;
    };
    // Marks are listed for A to E: 1 is a chosen node, 2 a query node and 5 a node of the result.
    // Isolating B, for example, gives 5 to its parent A, its child D and D's other parent C.
    // Adjacent nodes are tried in both orders, since neither order can be separated.
    const Case cases[] = {
        {"observation without Z", {}, {1}, "AllYs", {}, {2, 0, 0, 0, 5},
         "IF the value of:  Non of the nodes is known then \r\nknowing the value of <A> WILL NOT CHANGE the belief "
         "about the value of <E> and"},
        {"observation without X", {}, {}, "AllYs", {"At least one node has to be marked as X-nodes  "}, {0, 0, 0, 0, 0}, ""},
        {"simple on parent and child", {1, 2}, {}, "MaxD-Sep", {" The nodes are adjacent"}, {1, 1, 0, 0, 0}, ""},
        {"simple on child and parent", {4, 3}, {}, "MaxD-Sep", {" The nodes are adjacent"}, {0, 0, 1, 1, 0}, ""},
        {"essential on adjacent nodes", {1, 3}, {}, "MinD-Sep", {" The nodes are adjacent"}, {1, 0, 1, 0, 0}, ""},
        {"simple with an empty set", {1, 5}, {}, "MaxD-Sep", {}, {1, 0, 0, 0, 1}, "IF The value of <A> is known it WILL"},
        {"simple with a set", {2, 3}, {}, "MaxD-Sep", {}, {5, 1, 1, 0, 0}, "IF the value of: <A> is known then"},
        {"three chosen", {1, 2, 5}, {}, "AllPaths", {"More than Two nodes have been chosen "}, {1, 1, 0, 0, 1}, ""},
        {"isolate with none", {}, {}, "IsolateNode",
         {"Please choose a node ", "At least one node and one node only has to be chosen "}, {0, 0, 0, 0, 0}, ""},
        {"isolate B", {2}, {}, "IsolateNode", {}, {5, 1, 5, 5, 0}, "IF the value of: <A>, <D>, <C> is known"},
    };
    for (const Case& c : cases) {
        frmDisplayNet& w = openNet(Diamond(), std::string(c.name) + ".dne");
        // Query cases need the NodesX mode before their clicks; the others, including those with
        // no clicks, use SelectNodes.
        press(c.queries.empty() ? "SelectNodes" : "NodesX");
        for (int i : c.queries.empty() ? c.chosen : c.queries)
            clickNode(w, i);
        std::vector<std::string> before = pictures(w);
        kit.boxes.clear();
        press(c.key);
        EXPECT_EQ(kit.texts(), c.messages) << c.name;
        EXPECT_EQ(marks(w), c.marks) << c.name;
        // Only the start of the text is compared, so an empty explanationStart accepts whatever
        // the explanation holds.
        EXPECT_EQ(w.explanation().Text().substr(0, c.explanationStart.size()), c.explanationStart) << c.name;
        // A command that ends in a message must leave the pictures as they were; AllYs is exempt.
        // The key is compared as std::string because comparing two char pointers would compare
        // addresses.
        if (!c.messages.empty() && c.key != std::string("AllYs")) {
            EXPECT_EQ(pictures(w), before) << c.name;
        }
        EXPECT_EQ(pressed(), Strings{c.key}) << c.name;
        // Frees the slot for the next case. There are ten cases and four slots, so without this
        // the fifth open would be refused.
        main->clickMenu("mnuClose");
    }
}

TEST_F(ViewerTest, PrintShowsItsMessagePrintsAndLeavesNoButtonPressed) {
    frmDisplayNet& w = openNet(Diamond(), "asia.dne");
    press("Print");
    EXPECT_EQ(kit.texts(), Strings{"Me.ActiveForm.PrintForm "});
    ASSERT_EQ(kit.printed.size(), 1u);
    // The print job is named after the net's file without folder or extension.
    EXPECT_EQ(kit.printed[0].documentName, "asia");
    EXPECT_TRUE(w.AutoRedraw);
    // Other commands leave their own button pressed; Print has to release it as well.
    EXPECT_TRUE(pressed().empty());
}

TEST_F(ViewerTest, AnErrorInsideACommandGivesBothBoxesAndReleasesNothing) {
    press("ClearNet"); // no window
    // The first box names the command step that had been reached, which is blank here because no
    // step had begun, and the second gives the error text.
    EXPECT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[0].text, "Toolbar1Error: ");
    EXPECT_EQ(kit.boxes[0].title, " Toolbar1Error ");
    EXPECT_EQ(kit.boxes[0].icon, pf::BoxIcon::Exclamation);
    EXPECT_EQ(kit.boxes[1].text, "Object variable or With block variable not set");

    frmDisplayNet& w = openNet(Diamond());
    w.imgNode.unload(5); // a picture gone: the clear fails half way
    kit.boxes.clear();
    press("ClearNet");
    EXPECT_EQ(kit.texts(), (Strings{"Toolbar1Error: Clear Net ", "Control array element '5' doesn't exist"}));
    // The error skips the release of the former button, so EditMode stays down beside ClearNet.
    EXPECT_EQ(pressed(), (Strings{"EditMode", "ClearNet"}));
    EXPECT_EQ(w.mark(4), MarkPlain);
}

// ---- The log

TEST_F(ViewerTest, EveryEventWritesItsLogLine) {
    frmDisplayNet& w = openNet(Diamond());
    press("NodesX");
    press("NodesZ");
    // No node is marked, so this command has nothing to work on, yet its log line is still
    // expected.
    press("AllYs");
    press("EditMode");
    w.dragDrop(w.imgNode(5), w.Picture2, 15000, 4000);
    w.dragDrop(w.fraRtb, w.Picture2, 100, 100);
    press("ClearNet");
    press("SelectNodes");
    clickNode(w, 1);
    w.click(w.lblNodeTitle(4));
    // The two clicks above chose A and D. This command and the two after it work on that pair, and
    // the list has an entry to choose only once MinD-Sep has run.
    press("MaxD-Sep");
    press("MinD-Sep");
    w.lstMinSets.choose(0);
    press("AllPaths");
    w.click(w.cmdPath(1));
    press("PairsList");
    w.cboPairsList.choose(0);
    press("IsolateNode");
    press("Print");
    Strings expected;
    // One text for each action above, in the same order. The pair choice presses SelectNodes by
    // itself, but that adds no line of its own. The spellings, such as "Isolat Node", are compared
    // exactly.
    for (const char* text : {" Key: Interest Nodes", " Key: Known Nodes", " Key: Hypotheses Nodes", " Key: Edit",
                             " Key: Move Node: E", " Key: Move Frame Verbal Explanation", " Key: clear",
                             " Key: Select Nodes", " Key: Node: A", " Key: Node Title: D", " Key: Blocking Nodes",
                             " Key: Minimal Blocking Nodes", " Key: Minimal List: B , C ", " Key: All Paths",
                             " Key: Show Path 1", " Key: Pairs List", " Key: PairsList: A, D", " Key: Isolat Node",
                             " Key: Print"})
        expected.push_back(Log(w, text));
    EXPECT_EQ(logLines(), expected);
}

} // namespace
