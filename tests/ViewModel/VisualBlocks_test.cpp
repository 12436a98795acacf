// The net file's visual blocks: nets with views written, read back and written again give
// the same text and the same views; every malformed block is reported and skipped, and
// the writer leaves out what the reader would take anyway.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/Setters.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "NetModel/NodeQueries.h"
#include "Face/Fonts.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewFaceRefs.h"
#include "ViewFixture.h"
#include "support/NetText.h"
#include "support/TempDir.h"

// These comparisons stand outside the unnamed namespace so that EXPECT_EQ, whose own code lies in
// another namespace, finds them through the types of its arguments.
static bool operator==(const coord& a, const coord& b) { return a.x == b.x && a.y == b.y; }
static bool operator==(const rect& a, const rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Every field of a view the file carries, with its visual nodes and link records, as one
// text: two views with the same text read the same. Reals to their printed digits.
std::string ViewText(const vnet* view) {
    // The text is built from the view's fields directly and not by the file writer, so a field
    // that the writer forgets shows up as a difference between the view saved and the view read.
    std::string text;
    // One call of add must stay below 512 characters: snprintf cuts the rest, and a difference
    // beyond the cut would go unseen. Long texts such as fonts are appended separately.
    char line[512];
    // The arguments go through a C variable argument list, so each must match its conversion: the
    // enums and flags print with %d, the reals with %g.
    auto add = [&](const char* fmt, auto... args) {
        std::snprintf(line, sizeof line, fmt, args...);
        text += line;
    };
    // A null font prints as "none", so a node without a font of its own differs from a node given
    // the same font as its view.
    const auto fontof = [](const font* fo) { return fo ? std::string(fo->spec.family) + " " + std::to_string(fo->spec.size) : std::string("none"); };
    // A missing dispname prints as a dash, since a null pointer must not reach %s.
    add("%s '%s' form %d def %d label %d max %d ", view->name, view->dispname ? view->dispname : "-", view->dispform,
        view->defdispform, view->nodelabeling, view->NodeMaxNumEntries);
    text += "fonts " + fontof(view->nodefont) + "/" + fontof(view->linkfont);
    add(" hide %d join %d strength %d window (%d %d %d %d) scroll (%d %d) comment %d (%d %d %d %d)", view->hidelinks,
        view->linkjoin, view->showstrength, view->windowposn.left, view->windowposn.top, view->windowposn.right,
        view->windowposn.bottom, view->scrollposn.x, view->scrollposn.y, view->CommentShowing,
        view->CommentWindowPosn.left, view->CommentWindowPosn.top, view->CommentWindowPosn.right,
        view->CommentWindowPosn.bottom);
    // Nine digits are enough to tell a grid spacing of 1/3 from a rounded one. Only the right and
    // bottom of the drawing bounds are printed, as the file's drawingbounds statement holds just
    // those two numbers.
    add(" res %.9g mag %g drawing (%d %d) page (%d %d) breaks %d grid %d (%.9g %.9g)", view->resolution,
        view->magnification, view->drawingbnds.right, view->drawingbnds.bottom, view->pagesize.x, view->pagesize.y,
        view->showpagebreaks, view->usegrid, view->gridspace[0], view->gridspace[1]);
    const PrinterSetting* ps = view->printersetting;
    add(" printer (%d %d %d %d) %d %g\n", ps->leftmargin, ps->topmargin, ps->rightmargin, ps->bottommargin,
        ps->landscape, ps->magnify);
    // Nodes are printed in list order, so two views with the same nodes in another order give
    // different texts.
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        const vnode* vnd = view->nodes.items[i];
        add("  %s at (%d %d)", vnd->NodeName(), vnd->center.x, vnd->center.y);
        // The size is compared only when it was given for the node; otherwise the writer has no
        // size to carry over.
        if (vnd->sizegiven) add(" size (%d %d)", vnd->size.x, vnd->size.y);
        add(" form %d max %d hidden %d height %d font ", vnd->dispform, vnd->MaxNumEntries, vnd->hidden, vnd->height);
        text += fontof(vnd->font);
        for (int32_t j = 0; j < vnd->numlinks; ++j) {
            const vnlink* link = vnd->links[j];
            // Empty slots and plain links are passed over, because the writer leaves plain links
            // out and the reader makes them anew. A link that turns from bent to plain on the way
            // still shows, as its part of the text disappears.
            if (!link || vnd->LinkIsPlain(j)) continue;
            // Links are numbered from 1 in the file and from 0 in the array, hence the j + 1.
            add(" | link %d width %d shared %d", j + 1, link->linewidth, link->shareseg);
            if (link->labelposn)
                add(" label (%d %d %d %d)", link->labelposn->box.left, link->labelposn->box.top,
                    link->labelposn->box.right, link->labelposn->box.bottom);
            // A path of numsegs segments has numsegs + 1 points, so the last index is included.
            for (int32_t k = 0; k <= link->numsegs; ++k) add(" (%d %d)", link->path[k].x, link->path[k].y);
        }
        text += "\n";
    }
    return text;
}

std::string ViewsText(const bnet* net) {
    std::string text;
    // A net with no list of views gives an empty text.
    for (int32_t i = 0; net->visnet && i < net->visnet->count; ++i) text += ViewText(net->visnet->items[i]);
    return text;
}

// A net of three nodes around the text's visual blocks: NETVIS stands in the net block
// before its nodes, AVIS and BVIS in the blocks of A and of B (whose parent is A).
// TAIL follows the nodes.
std::string NetWith(const std::string& netvis, const std::string& avis = "", const std::string& bvis = "",
                    const std::string& tail = "") {
    return "// ~->[DNET-1]->~\n\nbnet N {\n" + netvis +
           "\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tstates = (a0, a1);\n\tparents = ();\n" + avis +
           "\t};\nnode B {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tstates = (b0, b1);\n\tparents = (A);\n" + bvis +
           "\t};\n" + tail + "};\n";
}
// A file that ends inside the text.
const std::string UNENDED = "// ~->[DNET-1]->~\n\nbnet N {\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n"
                            "\tstates = (a0, a1);\n\tparents = ();\n\t};\n";

// Each test reads nets through Read, which collects them for TearDown, and then inspects the
// messages of the latest read through Numbers and TextOf. The two lookups View and VNode give
// short ways to the results.
class VisualBlocksTest : public ViewFixture {
  protected:
    void TearDown() override {
        // The nets read by the test are freed while the environment of the fixture still stands,
        // so this comes before the base TearDown.
        for (bnet* net : read_)
            if (net->type == BNET_TYPE) FreeNetWithViews_bn(net);
        ViewFixture::TearDown();
    }
    // Reads the text as a net file in the mode (without the net check unless asked); the
    // messages start empty.
    bnet* Read(const std::string& text, int32_t mode = READ_WITH_VIEWS, bool check = false) {
        // The number of nets read so far makes the file name, so each successful read gets a file
        // of its own.
        const std::string path = dir_.file("read" + std::to_string(read_.size()) + ".dne");
        WriteWholeFile(path, text);
        // Messages left by an earlier read would be counted with this one's, so they are cleared
        // just before reading. The cases in a loop depend on this.
        env->rootgroup->clearmembers();
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        // The plain path calls the reader directly, so message lists in the tests hold only what
        // the reader itself reports; the other path adds the check of the net.
        bnet* net = check ? ReadNetFile_bn(file, mode) : ReadNetFromFile_bn(file, mode, false, false);
        freefilespec_ut(file);
        // A failed read gives null, which is returned to the caller but not kept for freeing.
        if (net) read_.push_back(net);
        return net;
    }
    // The numbers come in the order reported, duplicates included, so tests compare both the set
    // of messages and their sequence.
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // Gives the first message with that number, or an empty text when there is none; a search in
    // it then fails and the expectation reports it.
    std::string TextOf(int32_t number) const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            if (env->rootgroup->members[i]->number == number) return env->rootgroup->members[i]->text;
        return "";
    }
    // Null stands for a net that was not read, a net without views or an index past the last view,
    // so a test can assert on the result instead of crashing.
    static vnet* View(const bnet* net, int32_t i = 0) {
        return net && net->visnet && i < net->visnet->count ? net->visnet->items[i] : nullptr;
    }
    // Finds the node by name and then its picture in the view with that index, by default the
    // first one.
    static const vnode* VNode(const bnet* net, const char* name, int32_t view = 0) {
        return VNodeInView_vn(FindNodeNamed_bn(name, net), View(net, view));
    }

    TempDir dir_;
    std::vector<bnet*> read_;
};

// ---- Round trips ----

TEST_F(VisualBlocksTest, TwoViewsWithEverySettingReadBackToTheSameTextAndViews) {
    vnet* first = NewView();
    bnet* net = first->rlnet;
    bnode* a = Node(first, "A", 100, 100);
    bnode* b = Node(first, "B", 300, 100);
    bnode* c = Node(first, "C", 200, 300);
    bnode* d = Node(first, "D", 400, 300);
    // AddLink_bn gives the index of the new link, negative on failure. The order matters below: A
    // becomes link 1 of C and B becomes link 2.
    ASSERT_GE(AddLink_bn(a, c), 0);
    ASSERT_GE(AddLink_bn(b, c), 0);
    ASSERT_GE(AddLink_bn(c, d), 0);
    // Index 1 counts from 0, so this names the input from B.
    SetNodeInputName_bn(c, 1, "fromB");
    // The second view is added before the first one is altered, so the file holds one view with
    // many settings changed and one that is not touched by the assignments below.
    vnet* second = AddView(first, "Second");

    first->dispname = newstr_ut("He said \"look\"");
    first->dispform = BELIEFBARS_NODEDISP;
    first->defdispform = LABEL_NODEDISP;
    first->nodelabeling = NAMETITLE_LABELING;
    first->NodeMaxNumEntries = 7;
    // The view holds a reference to its font, so the old one is given back before the pointer is
    // overwritten.
    ReleaseFontRef_vn(first->nodefont);
    first->nodefont = NewFont_fc("Courier New", 12, nullptr);
    ReleaseFontRef_vn(first->linkfont);
    first->linkfont = NewFont_fc("Times New Roman", 8, nullptr);
    first->hidelinks = true;
    first->linkjoin = BALL_LINKJOIN;
    first->showstrength = 2;
    first->windowposn = rect{10, 20, 610, 420};
    first->scrollposn = coord{5, 6};
    first->CommentShowing = true;
    first->CommentWindowPosn = rect{1, 2, 300, 400};
    first->resolution = 96.5;
    first->magnification = 1.5;
    first->drawingbnds = rect{0, 0, 2000, 1500};
    first->showpagebreaks = true;
    first->usegrid = false;
    first->gridspace[0] = 7.5;
    // A third has no finite decimal form, so this shows whether the written digits are enough for
    // the text to come back the same.
    first->gridspace[1] = 1.0 / 3;
    first->printersetting->leftmargin = 100;
    first->printersetting->bottommargin = 400;
    first->printersetting->landscape = true;
    first->printersetting->magnify = 0.75;
    // The page size is not in the file; the reader works it out from the printer setting and the
    // resolution. It is worked out here too, after both have their final values, or the comparison
    // of the views would fail.
    first->pagesize = PrinterPageSize_vn(first->printersetting, first->resolution);

    vnode* va = VNodeInView_vn(a, first);
    va->font = NewFont_fc("Courier New", 14, nullptr);
    va->MaxNumEntries = 3;
    va->dispform = ICON_NODEDISP;
    vnode* vb = VNodeInView_vn(b, first);
    vb->size = coord{80, 40};
    // Without this flag the size would not be treated as one given for the node, and ViewText
    // would leave it out.
    vb->sizegiven = true;
    vb->hidden = true;
    vnode* vc = VNodeInView_vn(c, first);
    vc->height = 9;
    first->RenumberHeights();
    // Link 1 of C bent at (100, 300); link 2 labelled and 3 wide.
    vnlink* bent = NewVLink_vn(2);
    // The two ends are fitted to the outlines of A and C as seen from the bend, as a path of two
    // segments needs three points.
    bent->path[0] = va->OutlinePoint(100, 300);
    bent->path[1] = coord{100, 300};
    bent->path[2] = vc->OutlinePoint(100, 300);
    // The slot owns its link, so the old one is freed before the bent one takes its place.
    FreeVLink_vn(vc->links[0]);
    vc->links[0] = bent;
    vnlink* wide = vc->links[1];
    wide->linewidth = 3;
    wide->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
    wide->labelposn->box = rect{240, 180, 290, 196};
    // D's parent in the second view becomes a placeholder stub.
    DisconnectAllParents_bn(d);
    // Makes sure the second view really holds a stub, or the round trip would pass without
    // covering one.
    ASSERT_TRUE(VNodeInView_vn(d, second)->IsDisconn(0));

    const std::string written = NetText(net, env);
    // Reads with the net check on, which the shorter cases leave out.
    bnet* back = Read(written, READ_WITH_VIEWS, true);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    // The same text twice shows that writing is stable, but a field dropped by the writer would be
    // missing from both texts. Comparing the views themselves on the next line closes that gap.
    EXPECT_EQ(NetText(back, env), written);
    EXPECT_EQ(ViewsText(back), ViewsText(net));
    // The quotes inside the name must be written with backslashes, or the string would end early
    // when read.
    EXPECT_NE(written.find("\tdispname = \"He said \\\"look\\\"\";\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\tlink 1 {\n\t\t\tpath = ("), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tlabelposn = (240, 180, 290, 196);\n\t\t\tlinewidth = 3;\n"),
              std::string::npos)
        << written;
}

// The forms the writer makes, given by hand, are read and written again as they stand.
TEST_F(VisualBlocksTest, AFileWithVisualBlocksKeepsThem) {
    // The whole block is searched for as one string, so the order of the fields, the tabs and the
    // digits are all part of the expectation. The statements therefore stand in the order in which
    // the writer puts them.
    const std::string netvis =
        "\nvisual V1 {\n\tdefdispform = BELIEFBARS;\n\tnodelabeling = TITLE;\n\tNodeMaxNumEntries = 50;\n"
        "\tnodefont = font {shape= \"Arial\"; size= 10;};\n\tlinkfont = font {shape= \"Arial\"; size= 9;};\n"
        "\twindowposn = (22, 22, 620, 420);\n\tresolution = 72;\n\tdrawingbounds = (1080, 720);\n"
        "\tshowpagebreaks = FALSE;\n\tusegrid = TRUE;\n\tgridspace = (6, 6);\n\tPrinterSetting A {\n"
        "\t\tmargins = (1270, 1270, 1270, 1270);\n\t\tlandscape = FALSE;\n\t\tmagnify = 1;\n\t\t};\n\t};\n";
    // Three points with a bend at (160, 100) keep this link from being plain, so the writer must
    // repeat the path.
    const std::string bvis = "\tvisual V1 {\n\t\tcenter = (120, 60);\n\t\theight = 2;\n\t\tlink 1 {\n"
                             "\t\t\tpath = ((120, 75), (160, 100), (200, 140));\n\t\t\t};\n\t\t};\n";
    // A has the height 1 and B the height 2, with no gap, and both come back as given.
    const std::string avis = "\tvisual V1 {\n\t\tcenter = (300, 300);\n\t\theight = 1;\n\t\t};\n";
    bnet* net = Read(NetWith(netvis, avis, bvis));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    const std::string text = NetText(net, env);
    EXPECT_NE(text.find(netvis), std::string::npos) << text;
    EXPECT_NE(text.find(avis), std::string::npos) << text;
    EXPECT_NE(text.find(bvis), std::string::npos) << text;
    // The mark is set by reading a view block and tells a later save that the file already carried
    // display information.
    EXPECT_TRUE(View(net)->filehasvis);
}

// ---- Reading: the edge cases ----

struct ReadCase {
    const char* name;
    std::string text;
    // The exact messages in order; an empty list means the text must be read silently.
    std::vector<int32_t> numbers;
    // Looks at the net after reading, to show what was kept around the bad part.
    std::function<void(const bnet*)> check;
};

// Sets only the margins, so a following setting block can show that it adds to this one.
const std::string PRINTER = "\tPrinterSetting A {\n\t\tmargins = (1, 2, 3, 4);\n\t\t};\n";

TEST_F(VisualBlocksTest, MalformedBlocksAreReportedAndSkipped) {
    // Shorthand for the first view; it expects at least one view to be there.
    const auto view = [](const bnet* net) { return net->visnet->items[0]; };
    // A field counts as given even when its value fails: after dispform = BIG with -1125, dispform
    // = ICON is refused with -1104 and the form stays LABELBOX. Otherwise a bad statement costs
    // only itself, and the statements after it are still read.
    const std::vector<ReadCase> cases = {
        {"an empty block gives the template's view", NetWith("visual V1 {};"), {},
         [&](const bnet* net) {
             ASSERT_EQ(net->visnet->count, 1);
             EXPECT_STREQ(view(net)->name, "V1");
             // The view must point back to the net that was read, not to that of the template.
             EXPECT_EQ(view(net)->rlnet, net);
             EXPECT_EQ(view(net)->defdispform, LABELBOX_NODEDISP);
             EXPECT_EQ(view(net)->nodelabeling, TITLE_LABELING);
         }},
        {"an unknown form, then the form again", NetWith("visual V1 {dispform = BIG; dispform = ICON;};"),
         {-1125, -1104},
         [&](const bnet* net) { EXPECT_EQ(view(net)->dispform, LABELBOX_NODEDISP); }},
        {"BALL joins and leaves the form", NetWith("visual V1 {dispform = ICON; linkjoin = BALL;};"), {},
         [&](const bnet* net) {
             // BALL belongs to linkjoin alone: the form ICON given before it must stay.
             EXPECT_EQ(view(net)->linkjoin, BALL_LINKJOIN);
             EXPECT_EQ(view(net)->dispform, ICON_NODEDISP);
         }},
        {"any order; unknown label, join and default form words",
         NetWith("visual V1 {usegrid = FALSE; nodelabeling = ALL; linkjoin = KNOT; defdispform = HUGE;};"),
         {-1127, -1128, -1126},
         [&](const bnet* net) {
             // Each unknown word is reported in the order of the text and leaves its field at the
             // default, while usegrid, read before them, is taken.
             EXPECT_FALSE(view(net)->usegrid);
             EXPECT_EQ(view(net)->nodelabeling, TITLE_LABELING);
             EXPECT_EQ(view(net)->linkjoin, NONE_LINKJOIN);
             EXPECT_EQ(view(net)->defdispform, LABELBOX_NODEDISP);
         }},
        {"commentfont silently, colours and unread fields with a warning",
         NetWith("visual V1 {commentfont = font {shape= \"A\"; size= 1;}; nodecolors = (1, 2); filehasvis = FALSE; "
                 "name = X; usegrid = FALSE;};"),
         {-1161, -1161, -1161},
         [&](const bnet* net) {
             EXPECT_FALSE(view(net)->usegrid);
             // The file's own filehasvis = FALSE is passed over with a warning; having read a view
             // block is what sets the mark.
             EXPECT_TRUE(view(net)->filehasvis);
         }},
        {"realnet naming this net, then another", NetWith("visual V1 {realnet = N;};\nvisual V2 {realnet = M;};"),
         {-1124}, [&](const bnet* net) { EXPECT_EQ(net->visnet->count, 2); }},
        {"unknown keyword, missing '=', stray symbol", NetWith("visual V1 {zoom = 2; usegrid FALSE; ) ; hidelinks = TRUE;};"),
         {-1005, -1103, -1101, -1101},
         [&](const bnet* net) { EXPECT_TRUE(view(net)->hidelinks); }},
        {"a bad number keeps the field and names its statement",
         NetWith("visual V1 {resolution = lots; magnification = 2;};"), {-1068},
         [&](const bnet* net) {
             // The word "lots" is no number, so the resolution stays at 72 and reading goes on
             // with the next statement.
             EXPECT_EQ(view(net)->resolution, 72.0);
             EXPECT_EQ(view(net)->magnification, 2.0);
         }},
        {"a malformed font keeps the old one", NetWith("visual V1 {nodefont = font {shape= \"Courier\"; weight= 3;}; usegrid = FALSE;};"),
         {-1130},
         [&](const bnet* net) {
             // One bad field inside the block rejects the whole font, so not even the Courier read
             // before it is taken.
             EXPECT_STREQ(view(net)->nodefont->spec.family, "Arial");
             EXPECT_FALSE(view(net)->usegrid);
         }},
        {"a long font family is cut on a character boundary",
         NetWith("visual V1 {linkfont = font {shape= \"xÑandú Ñandú Ñandú Ñandú Ñandú\"; size= 11;};};"), {},
         [&](const bnet* net) {
             // The kept name is 30 bytes of UTF-8. The next letter, ú, takes two bytes and does
             // not fit whole, so it is dropped rather than cut in half.
             EXPECT_STREQ(view(net)->linkfont->spec.family, "xÑandú Ñandú Ñandú Ñand");
             EXPECT_EQ(view(net)->linkfont->spec.size, 11);
         }},
        {"printer setting, page from it", NetWith("visual V1 {resolution = 100;\n" + PRINTER + "\tPrinterSetting A {landscape = TRUE;};};"),
         {},
         [&](const bnet* net) {
             // The margins come from the first setting block and landscape from the second: a
             // later block changes only what it names, without a message.
             EXPECT_EQ(view(net)->printersetting->leftmargin, 1);
             EXPECT_EQ(view(net)->printersetting->bottommargin, 4);
             EXPECT_TRUE(view(net)->printersetting->landscape);
             // At a resolution of 100 the page of 10 by 7.5 gives 1000 by 750, wider than high
             // because of landscape.
             EXPECT_EQ(view(net)->pagesize.x, 1000);
             EXPECT_EQ(view(net)->pagesize.y, 750);
         }},
        {"a malformed printer setting", NetWith("visual V1 {PrinterSetting A {paper = A4;}; usegrid = FALSE;};"),
         {-1181}, [&](const bnet* net) { EXPECT_FALSE(view(net)->usegrid); }},
        {"missing ';' after the view, next statement still read",
         NetWith("visual V1 {usegrid = FALSE;}\ntitle = \"T\";"), {-1108},
         [&](const bnet* net) {
             // The reader reports the missing mark without eating the word after it, so the title
             // is not lost.
             EXPECT_STREQ(net->title, "T");
             EXPECT_FALSE(view(net)->usegrid);
         }},
        {"missing '{' and missing '}'", UNENDED + "visual V1 usegrid = FALSE;};\nvisual V2 {hidelinks = TRUE;",
         {-1100, -1107, -1108, -1184},
         [&](const bnet* net) {
             // V1 lacks its opening brace and V2 is cut off by the end of the file, yet both views
             // stay, with the settings read up to that point.
             ASSERT_EQ(net->visnet->count, 2);
             EXPECT_FALSE(view(net)->usegrid);
             EXPECT_TRUE(net->visnet->items[1]->hidelinks);
         }},
        {"a node's block for a view the net lacks", NetWith("visual V1 {};", "\tvisual V9 {center = (50, 50);};\n"), {-1030},
         [&](const bnet* net) {
             // No view is made up for the unknown name, and the node gets no list of visual nodes.
             EXPECT_EQ(FindNodeNamed_bn("A", net)->vns, nullptr);
             EXPECT_NE(std::string(net->name), "");
         }},
        {"a node's fields, once each",
         NetWith("visual V1 {};", "\tvisual V1 {center = (50, 60); size = (70, 30); MaxNumEntries = 4; hidden = TRUE; "
                                   "height = 3; font = font {size= 20;}; center = (1, 1); color = 3; "
                                   "dispform BELIEFBARS; parts = 4;};\n"),
         {-1116, -1005, -1115, -1162},
         [&](const bnet* net) {
             const vnode* va = VNode(net, "A");
             ASSERT_NE(va, nullptr);
             // The first value wins: the later center = (1, 1) is reported as a repeat and
             // ignored.
             EXPECT_EQ(va->center, (coord{50, 60}));
             EXPECT_EQ(va->size, (coord{70, 30}));
             EXPECT_TRUE(va->sizegiven);
             EXPECT_EQ(va->dispform, BELIEFBARS_NODEDISP);  // read though its '=' is missing
             EXPECT_EQ(va->MaxNumEntries, 4);
             EXPECT_TRUE(va->hidden);
             EXPECT_EQ(va->height, 3);
             ASSERT_NE(va->font, nullptr);
             // A font block with only a size takes this family as its own default, not the Arial
             // of the view's nodefont.
             EXPECT_STREQ(va->font->spec.family, "Times New Roman");
             EXPECT_EQ(va->font->spec.size, 20);
         }},
        {"an unknown node form", NetWith("visual V1 {};", "\tvisual V1 {dispform = ROUND;};\n"), {-1129},
         [&](const bnet* net) { EXPECT_EQ(VNode(net, "A")->dispform, DEFAULT_NODEDISP); }},
        {"link numbers 0 and above the parents",
         NetWith("visual V1 {};", "", "\tvisual V1 {link 0 {linewidth = 2;}; link 2 {linewidth = 2;}; height = 4;};\n"),
         {-1113, -1113},
         [&](const bnet* net) {
             // B has one parent, so 0 and 2 both fall outside the range and no link record is
             // made; the height after them is still read.
             EXPECT_EQ(VNode(net, "B")->links, nullptr);
             EXPECT_EQ(VNode(net, "B")->height, 4);
         }},
        {"n points give n - 1 segments; no path, unrouted",
         NetWith("visual V1 {};", "", "\tvisual V1 {link 1 {path = ((1, 2), (3, 4), (5, 6), (7, 8));};};\n") +
             NetWith("visual V2 {};", "", "\tvisual V2 {link 1 {labelposn = (1, 2, 3, 4); sharedsegments = 2;};};\n"),
         {},
         [&](const bnet* net) {
             // The second net block replaces the first.
             const vnlink* link = VNode(net, "B")->Link(0);
             ASSERT_NE(link, nullptr);
             // A link without a path has one segment and counts as not routed, even though it has
             // a label and shared segments of its own.
             EXPECT_EQ(link->numsegs, 1);
             EXPECT_FALSE(link->routed());
             ASSERT_NE(link->labelposn, nullptr);
             EXPECT_EQ(link->labelposn->box, (rect{1, 2, 3, 4}));
             EXPECT_EQ(link->shareseg, 2);
             // A width not given is 1, the value that the writer leaves out.
             EXPECT_EQ(link->linewidth, 1);
         }},
        {"a path of four points",
         NetWith("visual V1 {};", "", "\tvisual V1 {link 1 {path = ((1, 2), (3, 4), (5, 6), (7, 8)); linewidth = 5;};};\n"),
         {},
         [&](const bnet* net) {
             const vnlink* link = VNode(net, "B")->Link(0);
             ASSERT_NE(link, nullptr);
             EXPECT_EQ(link->numsegs, 3);
             // The fourth point is the last of the three segments, which shows that the end is
             // stored as well as the bends.
             EXPECT_EQ(link->path[3], (coord{7, 8}));
             EXPECT_EQ(link->linewidth, 5);
         }},
        {"a path of one point", NetWith("visual V1 {};", "", "\tvisual V1 {link 1 {path = ((1, 2));};};\n"), {-1064},
         [&](const bnet* net) {
             const vnlink* link = VNode(net, "B")->Link(0);
             ASSERT_NE(link, nullptr);
             // One point makes no segment, so the path is refused while the link record stays,
             // unrouted.
             EXPECT_FALSE(link->routed());
         }},
        {"malformed links",
         NetWith("visual V1 {};", "",
                 "\tvisual V1 {link 1 path = ((1, 2), (3, 4)); link 1 {colour = 2; path ((1, 2)); , linewidth = 2 };};\n"),
         {-1119, -1005, -1121, -1120, -1122},
         [&](const bnet* net) {
             const vnlink* link = VNode(net, "B")->Link(0);
             ASSERT_NE(link, nullptr);
             // The last statement lacks its closing mark, and its value is taken all the same.
             EXPECT_EQ(link->linewidth, 2);
         }},
        {"a second block for the same view in one node", NetWith("visual V1 {};", "\tvisual V1 {center = (50, 50);};\n\tvisual V1 {center = (90, 90);};\n"),
         {-1116},
         [&](const bnet* net) {
             ASSERT_EQ(FindNodeNamed_bn("A", net)->vns->count, 1);
             // The repeated block is reported and passed over as a whole, so the first centre
             // remains and no second visual node is made.
             EXPECT_EQ(VNode(net, "A")->center, (coord{50, 50}));
         }},
        {"a revisit of the node's block reads its view block once",
         NetWith("visual V1 {};", "\tvisual V1 {center = (50, 50);};\n\tevidence = a1;\n"), {},
         [&](const bnet* net) {
             ASSERT_EQ(FindNodeNamed_bn("A", net)->vns->count, 1);
             // The view's own list is checked too, since a second reading of the block could add
             // the node there again.
             EXPECT_EQ(View(net)->nodes.count, 1);
         }},
        {"a view's node sub-blocks",
         NetWith("", "", "", "visual V1 {node A {center = (70, 80);}; node Z {center = (1, 1);}; node A {}\n};\n"),
         {-1110, -1116, -1105},
         [&](const bnet* net) {
             // Only the first block for A makes a visual node: the one for Z names no node of the
             // net, and the second for A is a repeat.
             ASSERT_EQ(View(net)->nodes.count, 1);
             EXPECT_EQ(VNode(net, "A")->center, (coord{70, 80}));
             // The node and the view must agree, so the visual node is counted from both sides.
             EXPECT_EQ(FindNodeNamed_bn("A", net)->vns->count, 1);
         }},
        {"a node block without its brace", NetWith("visual V1 {};", "\tvisual V1 center = (50, 50);};\n"), {-1111},
         [&](const bnet* net) { EXPECT_NE(VNode(net, "A"), nullptr); }},
        {"a node block without its end",
         UNENDED + "visual V1 {};\nnode B {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tstates = (b0, b1);\n"
                   "\tparents = (A);\n\tvisual V1 {center = (50, 50); link 1 {linewidth = 2;",
         // The view reader reports its own open levels, then the file its end, once. The
         // node the end cut is left out, and its visual node with it.
         {-1123, -1117, -1118, -1184},
         [&](const bnet* net) {
             // B was still open when the text ended, so the net lacks it. The loop then makes sure
             // the view holds no picture of a node that is gone; A has no block here, so an empty
             // list passes as well.
             EXPECT_EQ(FindNodeNamed_bn("B", net), nullptr);
             for (int32_t i = 0; i < View(net)->nodes.count; ++i)
                 EXPECT_STREQ(View(net)->nodes.items[i]->real->var.name, "A");
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        bnet* net = Read(c.text);
        // A null net ends the test here, since the check of the case would use it.
        ASSERT_NE(net, nullptr);
        // A mismatch is noted but does not stop the case, so the state of the net is checked too.
        EXPECT_EQ(Numbers(), c.numbers);
        c.check(net);
    }
}

TEST_F(VisualBlocksTest, AParseErrorNamesTheStatementAndTheView) {
    ASSERT_NE(Read(NetWith("visual V1 {\n\tresolution = lots;\n};")), nullptr);
    EXPECT_NE(TextOf(-1068).find(" in `resolution` statement of visual net 'V1', line 5"), std::string::npos)
        << TextOf(-1068);
    ASSERT_NE(Read(NetWith("visual V1 {};", "\tvisual V1 {height = x;};\n")), nullptr);
    // Inside a node's block the message names the node instead of the view.
    EXPECT_NE(TextOf(-1068).find(" in `height` statement of visual node 'A'"), std::string::npos) << TextOf(-1068);
}

TEST_F(VisualBlocksTest, ModelOnlyReadsSkipEveryVisualBlock) {
    bnet* net = Read(NetWith("visual V1 {usegrid = FALSE;};", "\tvisual V1 {center = (50, 50);};\n"), READ_MODEL_ONLY);
    // The model is read as usual; only the pictures are missing, and without a message.
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    // Either no list or an empty one will do, as both mean that the net has no views.
    EXPECT_TRUE(!net->visnet || net->visnet->count == 0);
    EXPECT_EQ(FindNodeNamed_bn("A", net)->vns, nullptr);
}

// ---- Writing ----

TEST_F(VisualBlocksTest, ThePlainViewWritesOnlyWhatDiffers) {
    vnet* view = NewView();
    bnode* a = Node(view, "A", 100, 100);
    bnode* b = Node(view, "B", 300, 300);
    ASSERT_GE(AddLink_bn(a, b), 0);
    // Written before anything is changed, as the measure of what a plain view leaves out.
    const std::string plain = NetText(view->rlnet, env);
    EXPECT_EQ(plain.find("magnification"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("link 1"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("windowposn"), std::string::npos) << plain;

    view->magnification = 1.5;
    // A width other than 1 is enough for the straight link to be written, and then without a path.
    VNodeInView_vn(b, view)->links[0]->linewidth = 2;
    const std::string changed = NetText(view->rlnet, env);
    EXPECT_NE(changed.find("\tmagnification = 1.5;\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\t\tlink 1 {\n\t\t\tlinewidth = 2;\n\t\t\t};\n"), std::string::npos) << changed;

    // A node moved away from its straight link: the path, and only what differs.
    VNodeInView_vn(b, view)->links[0]->linewidth = 1;
    // The centre is set directly, so the link keeps its old path, no longer fits the node's new
    // place and has to be written out.
    VNodeInView_vn(b, view)->center = coord{500, 100};
    const std::string moved = NetText(view->rlnet, env);
    EXPECT_NE(moved.find("\t\tlink 1 {\n\t\t\tpath = (("), std::string::npos) << moved;
    EXPECT_EQ(moved.find("linewidth"), std::string::npos) << moved;
}

TEST_F(VisualBlocksTest, AViewWithoutDisplayInformationAsksOncePerSave) {
    vnet* first = NewView();
    Node(first, "A", 100, 100);
    vnet* second = AddView(first, "Second");
    // Puts both views in the state of a net whose file had no display information, which is what
    // makes a save ask.
    first->filehasvis = second->filehasvis = false;

    // Without user interaction the default, yes, is taken.
    std::string text = NetText(first->rlnet, env);
    // No question was shown, yet the views are written, and saving them sets the mark on both.
    EXPECT_EQ(CallsOf(DisplayKind_fc::YesNo).size(), 0u);
    EXPECT_NE(text.find("visual Second {"), std::string::npos);
    EXPECT_TRUE(first->filehasvis && second->filehasvis);

    // The person is asked by the view model's save, once per view.
    first->filehasvis = second->filehasvis = false;
    // From here on questions reach the scripted answers instead of taking the default.
    ShowMessages(true);
    TempDir dir;
    std::string path = dir.file("views.dne");
    const auto saved = [&] {
        SaveNetFile_vn(first->rlnet, &path, false);
        return ReadWholeFile(path);
    };
    // One answer per view, in the order of the views: the first is left out and the second is
    // written.
    ScriptAnswers({DisplayAnswer_fc::No, DisplayAnswer_fc::Yes});
    text = saved();
    EXPECT_EQ(CallsOf(DisplayKind_fc::YesNo).size(), 2u);
    // This search is for the first view only, since "visual Second" does not contain it.
    EXPECT_EQ(text.find("visual V"), std::string::npos) << text;
    EXPECT_NE(text.find("visual Second {"), std::string::npos) << text;
    // A refusal leaves the mark unset, so the next save asks about this view again, while the
    // second view is settled.
    EXPECT_FALSE(first->filehasvis);
    ScriptAnswers({DisplayAnswer_fc::Yes});
    text = saved();
    // The count runs on from the two questions before: only the first view was asked about this
    // time.
    EXPECT_EQ(CallsOf(DisplayKind_fc::YesNo).size(), 3u);
    EXPECT_NE(text.find("\tvisual V"), std::string::npos) << text;
    text = saved();
    // Both views are now marked, so a further save adds no question and the count stays at three.
    EXPECT_EQ(CallsOf(DisplayKind_fc::YesNo).size(), 3u);
}

}  // namespace
