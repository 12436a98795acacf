// Foreign nets read with views: the view shows belief bars and takes the Hugin file's font
// and grid; positions are rescaled (Hugin by 1.25 and flipped, DSC from (40, 40)); the
// drawing size stays within the drawing coordinates.

#include <cstdlib>
#include <string>

#include "Basic/File.h"
#include "Bn/edit/NodeViews.h"
#include "Basic/Error.h"
#include "Bn/io/NetFiles.h"
#include "Bn/io/NetWrite.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "Face/Fonts.h"
#include "ViewFixture.h"
#include "support/TempDir.h"

namespace {

class ForeignNetViewsTest : public ViewFixture {
  protected:
    vnet* Read(const std::string& text, const char* filename, int32_t type) {
        const std::string path = dir.file(filename);
        WriteWholeFile(path, text);
        bnet* net = ReadForeignNet_bn(path.c_str(), type);
        EXPECT_NE(net, nullptr);
        nets_.push_back(net);
        EXPECT_EQ(net->visnet ? net->visnet->count : 0, 1);
        return net->visnet->items[0];
    }
    static coord Center(vnet* view, const char* name) {
        coord c{0, 0};
        NodeCenterInView_vn(FindNodeNamed_bn(name, view->rlnet), view, &c.x, &c.y);
        return c;
    }
    TempDir dir;
};

TEST_F(ForeignNetViewsTest, HuginFontGridAndPositions) {
    vnet* view = Read(R"(net {
  HRUNTIME_Font_Italic = "1"; HRUNTIME_Font_Weight = "700"; HRUNTIME_Font_Size = "-12.7";
  HRUNTIME_Font_Name = "Arial"; HRUNTIME_Grid_GridSnap = "0"; HRUNTIME_Grid_X = "8.5"; HRUNTIME_Grid_Y = "4";
}
node A { position = (0 0); states = ("x" "y"); }
node B { position = (100 50); states = ("x" "y"); }
)", "view.net", HUGIN_FILETYPE);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
    ASSERT_NE(view->nodefont, nullptr);
    EXPECT_STREQ(view->nodefont->spec.family, "Arial");
    EXPECT_EQ(view->nodefont->spec.size, 12);
    EXPECT_EQ(view->nodefont->spec.style & (BOLD_STYLE | ITALIC_STYLE), BOLD_STYLE | ITALIC_STYLE);
    EXPECT_FALSE(view->usegrid);
    EXPECT_EQ(view->gridspace[0], 8.5);
    EXPECT_EQ(view->gridspace[1], 4);
    // Order across kept, the second drawn above the first after the flip, distances x 1.25,
    // each cut on its own: the flip measures from the nodes' bottom, B's, 26 below its
    // centre (two-state bars in bold Arial 12 are 52 high), so A lands 1.25 x 76 = 95 and B
    // 1.25 x 26 = 32.5 below it.
    const coord a = Center(view, "A"), b = Center(view, "B");
    EXPECT_EQ(b.x - a.x, 125);
    EXPECT_EQ(VNodeInView_vn(FindNodeNamed_bn("B", view->rlnet), view)->size.y, 52);
    EXPECT_EQ(a.y - b.y, 95 - 32);
}

// A Hugin file without positions opens as a text net without them does (one whose view
// shows belief bars as the Hugin view does, so that the boxes are alike): its nodes laid
// out on the same places, not stacked on one spot. A node with a position keeps its own.
TEST_F(ForeignNetViewsTest, HuginNodesWithoutPositionsAreLaidOutAsATextNetsAre) {
    vnet* hugin = Read(R"(net { }
node A { states = ("x" "y"); }
node B { states = ("x" "y"); }
node C { states = ("x" "y"); }
potential (B | A) { }
potential (C | B) { }
)", "bare.net", HUGIN_FILETYPE);
    WriteWholeFile(dir.file("bare.dne"), "// ~->[DNET-1]->~\n\nbnet bare {\nvisual V1 {defdispform = BELIEFBARS;};\n"
                                         "node A {kind = NATURE; discrete = TRUE; states = (x, y); parents = ();};\n"
                                         "node B {kind = NATURE; discrete = TRUE; states = (x, y); parents = (A);};\n"
                                         "node C {kind = NATURE; discrete = TRUE; states = (x, y); parents = (B);};\n};\n");
    bnet* text = ReadNetFileAt_bn(dir.file("bare.dne").c_str(), READ_WITH_VIEWS);
    ASSERT_NE(text, nullptr);
    nets_.push_back(text);
    ASSERT_TRUE(text->visnet && text->visnet->count == 1);
    for (const char* name : {"A", "B", "C"}) {
        const coord h = Center(hugin, name), t = Center(text->visnet->items[0], name);
        EXPECT_EQ(h.x, t.x) << name;
        EXPECT_EQ(h.y, t.y) << name;
    }
    EXPECT_FALSE(Center(hugin, "A").x == Center(hugin, "B").x && Center(hugin, "A").y == Center(hugin, "B").y);

    // With one node placed by the file, the other is laid out clear of it.
    vnet* mixed = Read(R"(net { }
node A { position = (0 0); states = ("x" "y"); }
node B { states = ("x" "y"); }
)", "mixed.net", HUGIN_FILETYPE);
    const vnode* a = VNodeInView_vn(FindNodeNamed_bn("A", mixed->rlnet), mixed);
    const vnode* b = VNodeInView_vn(FindNodeNamed_bn("B", mixed->rlnet), mixed);
    EXPECT_GE(b->center.x, 0);
    EXPECT_FALSE(a->bounds.intersects(b->bounds));
}

TEST_F(ForeignNetViewsTest, DscPositionsStartAtFortyAndTheDrawingStaysInBounds) {
    vnet* view = Read(R"(network X {
node A { type : discrete [ 2 ] = { "x", "y" }; position = (100, 100); }
node B { type : discrete [ 2 ] = { "x", "y" }; position = (300, 100); }
})", "view.dsc", DSC_FILETYPE);
    const coord a = Center(view, "A"), b = Center(view, "B");
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(b.x - a.x, 200);
    rect bounds{};
    ViewServices_bn().NodesBounds_vn(view, &bounds);
    EXPECT_EQ(bounds.left, 40);

    // Positions at the ends of the 32-bit range are taken into the drawing on the way in.
    view = Read(R"(network X {
node A { type : discrete [ 2 ] = { "x", "y" }; position = (2147483647, -2147483648); }
node B { type : discrete [ 2 ] = { "x", "y" }; position = (-2147483648, 2147483647); }
})", "far.dsc", DSC_FILETYPE);
    ASSERT_EQ(view->nodes.count, 2);
    for (int32_t i = 0; i < view->nodes.count; ++i)
        EXPECT_TRUE(view->nodes.items[i]->bounds.within(view->drawingbnds)) << i;
    EXPECT_GT(Center(view, "A").x, Center(view, "B").x);
    EXPECT_LT(Center(view, "A").y, Center(view, "B").y);

    // Nodes near the edge of the drawing coordinates: 1.2 x their edge is cut to 16383.
    view = Read("3\r\n2\t2\t2\n0 0 0 2 0.5 0.5 2 0.5 0.5 2 0.5 0.5 a b c x y x y x y 16000 16000 100 100 10 10",
                "ergo", ERGO_FILETYPE);
    EXPECT_EQ(Center(view, "a").x, 16000);
    int32_t width = 0, height = 0;
    ViewServices_bn().DrawingSize_vn(view, &width, &height);
    EXPECT_EQ(width, MAX_DRAWING_COORD);
    EXPECT_EQ(height, MAX_DRAWING_COORD);
}

// A DSC net of `count` two-state nodes without positions, each the child of the one before.
std::string DscChain(int count, const std::string& states = "\"yes\", \"no\"") {
    std::string text = "network chain {\n";
    for (int i = 0; i < count; ++i)
        text += "node Node" + std::to_string(i) + " { type : discrete [ 2 ] = { " + states + " }; }\n";
    text += "probability (Node0) { 0.5, 0.5; }\n";
    for (int i = 1; i < count; ++i)
        text += "probability (Node" + std::to_string(i) + " | Node" + std::to_string(i - 1) +
                ") { (0) : 0.9, 0.1; (1) : 0.2, 0.8; }\n";
    return text + "}\n";
}

// Nets read without positions open laid out, no two node boxes meeting in the form they
// open in (belief bars), and the reader does not report the link paths it made itself as
// far from their nodes: the circle of a few nodes, the grid of many, Hugin, DSC and
// DXPress alike.
TEST_F(ForeignNetViewsTest, NetsWithoutPositionsOpenWithNoTwoNodesOverlapping) {
    struct Case {
        const char* what;
        std::string text;
        const char* filename;
        int32_t type;
    };
    const Case cases[] = {
        {"asia", ReadWholeFile(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.net"), "asia.net", HUGIN_FILETYPE},
        {"eight DSC nodes", DscChain(8), "eight.dsc", DSC_FILETYPE},
        {"forty DSC nodes", DscChain(40), "forty.dsc", DSC_FILETYPE},
        {"DXPress", "diagnostic network X nodes {\n"
                    "  standard A { type: discrete[2] = { standard { name: \"ok\"; } fault { name: \"low\"; } }; }\n"
                    "  standard B { type: discrete[2] = { standard { name: \"on\"; } standard { name: \"off\"; } }; }\n"
                    "  standard C { type: discrete[2] = { standard { name: \"on\"; } standard { name: \"off\"; } }; }\n}\n",
         "three.dxp", DXP_FILETYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env->rootgroup->clearmembers();
        vnet* view = Read(c.text, c.filename, c.type);
        EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
        for (int32_t i = 0; i < view->nodes.count; ++i) {
            const vnode* one = view->nodes.items[i];
            EXPECT_TRUE(one->bounds.within(view->drawingbnds)) << one->NodeName();
            for (int32_t j = i + 1; j < view->nodes.count; ++j)
                EXPECT_FALSE(one->bounds.intersects(view->nodes.items[j]->bounds))
                    << one->NodeName() << " and " << view->nodes.items[j]->NodeName();
        }
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            EXPECT_NE(std::abs(env->rootgroup->members[i]->number) / 10, 127) << env->rootgroup->members[i]->text;
    }
}

std::string HuginChain(int count, const std::string& states) {
    std::string text = "net { }\n";
    for (int i = 0; i < count; ++i) text += "node Node" + std::to_string(i) + " { states = (" + states + "); }\n";
    for (int i = 1; i < count; ++i)
        text += "potential (Node" + std::to_string(i) + " | Node" + std::to_string(i - 1) + ") { }\n";
    return text;
}

// However many nodes a file without positions holds, and however wide their boxes, the
// circle or the grid they are laid out on keeps their boxes apart (snapped to the grid
// and within the drawing), and the layout asks nothing: there are no positions to keep or
// to ignore.
TEST_F(ForeignNetViewsTest, EveryCountOfNodesWithoutPositionsIsLaidOutApartWithoutAQuestion) {
    ShowMessages(true);  // questions go to the display, which counts them
    for (int count = 1; count <= 30; ++count)
        for (const bool dsc : {false, true})
            for (const char* state : {"s", "yes", "a_longer_state"}) {
                SCOPED_TRACE(std::to_string(count) + (dsc ? " DSC nodes, " : " Hugin nodes, ") + state);
                const std::string quoted = std::string("\"") + state + "\"";
                display.Reset();
                vnet* view = dsc ? Read(DscChain(count, quoted + ", \"no\""), "chain.dsc", DSC_FILETYPE)
                                 : Read(HuginChain(count, quoted + " \"no\""), "chain.net", HUGIN_FILETYPE);
                EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 0);
                ASSERT_EQ(view->nodes.count, count);
                for (int32_t i = 0; i < count; ++i)
                    for (int32_t j = i + 1; j < count; ++j)
                        EXPECT_FALSE(view->nodes.items[i]->bounds.intersects(view->nodes.items[j]->bounds))
                            << view->nodes.items[i]->NodeName() << " and " << view->nodes.items[j]->NodeName();
            }
}

// A net read from a file starts with nothing to undo: the reader's own edits and the
// layout of its nodes are how the net was made.
TEST_F(ForeignNetViewsTest, AReadNetHasNothingToUndo) {
    vnet* view = Read(ReadWholeFile(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.net"), "asia.net", HUGIN_FILETYPE);
    const bnet* net = view->rlnet;
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->redos, nullptr);
    EXPECT_EQ(view->undolist, nullptr);
    EXPECT_EQ(view->redolist, nullptr);
}

// A Hugin grid wider than half the drawing the nodes leave: the grid is held to what the
// view's check takes, so the view saves a file that reads back with it.
TEST_F(ForeignNetViewsTest, AWideHuginGridSavesAFileThatReadsBack) {
    vnet* view = Read(R"(net { HRUNTIME_Grid_X = "5000"; HRUNTIME_Grid_Y = "3000"; }
node A { position = (0 0); states = ("x" "y"); }
)", "grid.net", HUGIN_FILETYPE);
    const std::string path = dir.file("grid.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    env->rootgroup->clearmembers();
    WriteNetFile_bn(view->rlnet, file);
    freefilespec_ut(file);
    const rept* refusal = lasterror_sy(env);
    EXPECT_EQ(refusal ? refusal->number : 0, 0) << (refusal ? refusal->text : "");
    bnet* back = ReadNetFileAt_bn(path.c_str(), READ_WITH_VIEWS);
    ASSERT_NE(back, nullptr);
    nets_.push_back(back);
    const vnet* saved = back->visnet->items[0];
    EXPECT_EQ(saved->gridspace[0], saved->drawingbnds.right / 2.0);
    EXPECT_EQ(saved->gridspace[1], saved->drawingbnds.bottom / 2.0);
}

}  // namespace
