// The view checks on a small view (A -> B, a placeholder stub into C) damaged one field at a
// time: each damage gives its report number; without repair nothing changes; repair marks
// the report and stores the sound value; a second check then passes.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "Basic/Memory.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNetCheck.h"
#include "ViewModel/VNodeCheck.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewModel.h"
#include "support/CheckFixture.h"
#include "support/PlacedViews.h"

namespace {

// Everything a check may change, written out, so that "nothing changed" is one comparison.
std::string Describe(const vnet* v) {
    // Fields are written in a fixed order into one string, and record addresses go in beside the
    // values. A repair that swaps a record for an equal copy therefore also counts as a change.
    std::ostringstream out;
    auto r = [&out](const rect& b) { out << b.left << ',' << b.top << ',' << b.right << ',' << b.bottom << ' '; };
    // The bool fields are read as raw bytes because the tests store values such as 2 or 7 in them.
    // Reading such a byte as a bool is undefined, and the text could then show 2 as 1 and hide the
    // difference.
    out << (v->name ? v->name : "-") << ' ' << v->dispform << v->defdispform << v->nodelabeling << ' '
        << int{*reinterpret_cast<const uint8_t*>(&v->hidelinks)} << v->linkjoin << ' ' << v->nodefont << ' '
        << v->linkfont << ' ' << v->numnodecolors << ' ' << v->numlinkcolors << ' ' << v->backcolor << ' '
        << v->pagebreakcolor << ' ' << v->resolution << ' ' << v->magnification << ' '
        << v->scrollposn.x << ',' << v->scrollposn.y << ' ' << v->pagesize.x << ',' << v->pagesize.y << ' '
        << int{*reinterpret_cast<const uint8_t*>(&v->showpagebreaks)}
        << int{*reinterpret_cast<const uint8_t*>(&v->usegrid)} << ' ' << v->gridspace[0] << ','
        << v->gridspace[1] << ' ' << v->hilited << v->editmode
        << int{*reinterpret_cast<const uint8_t*>(&v->editrepeat)} << ' ';
    r(v->windowposn);
    r(v->drawingbnds);
    // Prototypes are compared by address and not followed, since one damage puts a pointer in this
    // array that does not point to a node.
    for (const bnode* model : v->newnodemodel) out << model << ' ';
    out << "| sel " << v->selectnodes.count << " nodes " << v->nodes.count << '\n';
    for (int32_t i = 0; i < v->nodes.count; ++i) {
        const vnode* n = v->nodes.items[i];
        out << n << ' ' << n->net << ' ' << n->center.x << ',' << n->center.y << ' ' << n->size.x << ','
            << n->size.y << ' ' << n->dispform << int{*reinterpret_cast<const uint8_t*>(&n->hidden)} << ' '
            << n->height << ' ';
        r(n->bounds);
        out << n->numlinks << '\n';
        for (int32_t k = 0; k < n->numlinks; ++k) {
            const vnlink* l = n->Link(k);
            // A missing link record is itself one of the damages, so it gets a word of its own
            // instead of being followed.
            if (!l) {
                out << "  none\n";
                continue;
            }
            out << "  " << l << ' ' << l->shareseg << ' ' << l->linewidth << ' ' << l->numsegs << ' ';
            r(l->bounds);
            // The number of joints that fit in the path's block, 0 when there is no path. A
            // damaged numsegs cannot be trusted as the length: with 5 segments on a block of 2
            // joints the loop runs to min(2, 6) = 2 and stays inside the block.
            const int64_t points = l->path ? blocksize_ut(l->path) / sizeof(coord) : 0;
            for (int64_t j = 0; j < std::min<int64_t>(points, int64_t{l->numsegs} + 1); ++j)
                out << l->path[j].x << ',' << l->path[j].y << ' ';
            out << '\n';
        }
    }
    return out.str();
}

// Fixture with a sound view of three placed nodes. A is at (100, 100), B at (200, 100) and C at
// (300, 200); B's link 0 comes from A, and C's link 0 from the stub.
class ViewChecks : public CheckFixture {
  protected:
    void SetUp() override {
        // Registration comes before the base set-up and is undone after the base tear-down, so the
        // view module is registered for as long as the fixture's net exists.
        RegisterViewModel_vn();
        CheckFixture::SetUp();
        Build();
    }
    void TearDown() override {
        // The view goes before the base fixture's tear-down, because it was made on that fixture's
        // net.
        delete placed;
        CheckFixture::TearDown();
        UnregisterViewModel_vn();
    }

    // Build overwrites placed and the node pointers without freeing anything. A caller that builds
    // again must first delete placed, then net, and make a new net.
    void Build() {
        a = net->Node("A");
        b = net->Node("B");
        c = net->Node("C");
        TestNet::Link(a, b);
        // S gets no visual node here, so C has a link slot whose parent has no place in the view.
        TestNet::Link(net->Stub("S"), c);
        placed = new PlacedView(net->net);
        view = placed->view;
        ResetViewColors_vn(view);
        va = placed->Place(a, 100, 100);
        vb = placed->Place(b, 200, 100);
        vc = placed->Place(c, 300, 200);
        // Routing waits until all three boxes are placed, since the ends of a path depend on both
        // boxes. A's right edge is 100 + 20 = 120 and B's left edge is 200 - 20 = 180, so that
        // link runs from (120, 100) to (180, 100).
        RouteVNodesLinks_vn(&view->nodes);
    }

  public:
    // Only the repair flag varies here. The fourth argument, which makes a check silent, stays
    // false so that reports can be counted.
    bool Check(bool repair) { return CheckVNet_vn(view, false, repair, false, true); }

    // The numbers of the reports made since the last look, with their fix states.
    std::multiset<std::pair<int32_t, int32_t>> Made() {
        // A multiset keeps duplicates, so a test can demand that a report was made exactly once.
        // Reading the reports uses them up: after this call Numbers() sees only newer ones.
        std::multiset<std::pair<int32_t, int32_t>> made;
        for (const MadeReport& report : Reports()) made.insert({report.number, report.fixstate});
        return made;
    }

    // The numbers alone: a report made without repair keeps the fix state its maker gave.
    std::multiset<int32_t> Numbers() {
        std::multiset<int32_t> made;
        for (const MadeReport& report : Reports()) made.insert(report.number);
        return made;
    }

    // Build sets these anew each time. A damage that frees a visual node sets its pointer to null,
    // and the next Build fills it again.
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
    vnode *va = nullptr, *vb = nullptr, *vc = nullptr;
    PlacedView* placed = nullptr;
    vnet* view = nullptr;
};

// The loop prints any report with its text, so a failure names the field at fault. The repairing
// check must then stay silent too, which shows that repair leaves sound values alone.
TEST_F(ViewChecks, ASoundViewPasses) {
    EXPECT_TRUE(Check(false));
    for (const MadeReport& r : Reports()) ADD_FAILURE() << r.number << " " << r.text;
    EXPECT_TRUE(Check(true));
    EXPECT_TRUE(Made().empty());
}

// One row of a damage table. DamagedViews::Run calls damage on a sound view and calls repaired
// after the repairing check; number and fixstate are what that check must report.
struct Damage {
    const char* what;
    int32_t number;
    int32_t fixstate;
    std::function<void(ViewChecks&)> damage;
    std::function<bool(ViewChecks&)> repaired;
    bool error = true;         // an error, not a notice: the check without repair fails
    bool reportonly = true;    // reported without repair too
};

// Gives access to a bool's storage so that a value other than 0 or 1 can be put there. The
// repaired value is compared through it as well, because reading a damaged flag as a bool would be
// undefined.
uint8_t& Byte(bool& flag) { return *reinterpret_cast<uint8_t*>(&flag); }

class DamagedViews : public ViewChecks {
  protected:
    // Runs three checks on one damage: without repair, with repair, and again without repair. The
    // view must be sound on entry, and it is left repaired rather than as it was, so most callers
    // rebuild it before the next row.
    void Run(const Damage& d) {
        SCOPED_TRACE(d.what);
        d.damage(*this);
        // Drops reports made while building or damaging, so that the counts below belong to the
        // checks alone.
        Made();
        const std::string before = Describe(view);
        if (d.reportonly) {
            // An error makes the check return false, while a notice leaves it true although the
            // report is still made.
            EXPECT_EQ(Check(false), !d.error);
            EXPECT_EQ(Describe(view), before) << "a check without repair changed the view";
            EXPECT_EQ(Numbers().count(d.number), 1u) << "report " << d.number;
        } else {
            // For damages with reportonly false, this check only runs and its reports are thrown
            // away. Neither its result nor the text of the view is compared, so the row's error
            // flag has no effect.
            Check(false);
            Made();
        }
        // The result is not tested, since a check that repairs an error still returns false.
        // Exactly one report must carry both the number and the fix state; other reports may come
        // with it, because one damage can upset several fields.
        Check(true);
        const auto made = Made();
        EXPECT_EQ(made.count({d.number, d.fixstate}), 1u) << "repaired report " << d.number;
        EXPECT_TRUE(d.repaired(*this));
        // A repair that stored another unsound value, or left a dependent field stale, shows up
        // here. Notices do not make the check fail, so the loop below turns any leftover report
        // into a failure.
        EXPECT_TRUE(Check(false)) << "a second check still finds errors";
        for (const auto& [number, fix] : Made()) ADD_FAILURE() << "second check reported " << number;
    }
};

TEST_F(DamagedViews, EachViewFieldHasItsNumberAndRepair) {
    // Each row puts one field out of range and names the value that repair stores. For the window
    // of {20000, 10, 20400, 410} only the left edge is wrong, so left becomes 50 while top keeps
    // its 10.
    const Damage damages[] = {
        {"resolution", -1221, WAS_PATCHED, [](ViewChecks& t) { t.view->resolution = 1000; },
         [](ViewChecks& t) { return t.view->resolution == 72; }},
        {"magnification", -1222, WAS_PATCHED, [](ViewChecks& t) { t.view->magnification = 0; },
         [](ViewChecks& t) { return t.view->magnification == 1; }},
        {"dispform", -1204, WAS_PATCHED, [](ViewChecks& t) { t.view->dispform = 12; },
         [](ViewChecks& t) { return t.view->dispform == 0; }},
        {"defdispform", -1205, WAS_PATCHED, [](ViewChecks& t) { t.view->defdispform = -1; },
         [](ViewChecks& t) { return t.view->defdispform == 5; }},
        {"nodelabeling", -1206, WAS_PATCHED, [](ViewChecks& t) { t.view->nodelabeling = 4; },
         [](ViewChecks& t) { return t.view->nodelabeling == 1; }},
        {"hidelinks", -1267, WAS_PATCHED, [](ViewChecks& t) { Byte(t.view->hidelinks) = 2; },
         [](ViewChecks& t) { return Byte(t.view->hidelinks) == 0; }},
        {"linkjoin", -1207, WAS_PATCHED, [](ViewChecks& t) { t.view->linkjoin = 3; },
         [](ViewChecks& t) { return t.view->linkjoin == 0; }},
        {"nodefont", -1208, WAS_PATCHED,
         [](ViewChecks& t) {
             // The font is freed before the pointer is cleared, so the damage is a missing font
             // and not also a leak.
             FreeFont_fc(t.view->nodefont);
             t.view->nodefont = nullptr;
         },
         [](ViewChecks& t) { return t.view->nodefont != nullptr; }},
        {"one node colour", -1211, WAS_FIXED, [](ViewChecks& t) { t.view->numnodecolors = 1; },
         [](ViewChecks& t) { return t.view->numnodecolors == 8; }},
        {"one link colour", -1281, WAS_FIXED, [](ViewChecks& t) { t.view->numlinkcolors = 1; },
         [](ViewChecks& t) { return t.view->numlinkcolors == 2; }},
        {"a node colour", -1212, WAS_PATCHED, [](ViewChecks& t) { t.view->nodecolors[3] = nullptr; },
         [](ViewChecks& t) { return t.view->nodecolors[3] == IvoryColor_fc; }},
        {"backcolor", -1215, WAS_PATCHED, [](ViewChecks& t) { t.view->backcolor = nullptr; },
         [](ViewChecks& t) { return t.view->backcolor == WhiteColor_fc; }},
        {"pagebreakcolor", -1217, WAS_PATCHED, [](ViewChecks& t) { t.view->pagebreakcolor = nullptr; },
         [](ViewChecks& t) { return t.view->pagebreakcolor == BlackColor_fc; }},
        {"window upper-left", -1219, WAS_PATCHED,
         [](ViewChecks& t) { t.view->windowposn = rect{20000, 10, 20400, 410}; },
         [](ViewChecks& t) { return t.view->windowposn.left == 50 && t.view->windowposn.top == 10; }},
        {"window lower-right", -1220, WAS_PATCHED,
         [](ViewChecks& t) { t.view->windowposn = rect{10, 10, 5, 410}; },
         [](ViewChecks& t) { return t.view->windowposn.right == 410 && t.view->windowposn.bottom == 410; }},
        {"drawing size", -1223, WAS_PATCHED, [](ViewChecks& t) { t.view->drawingbnds.right = 20000; },
         [](ViewChecks& t) { return t.view->drawingbnds.right == 2000; }},
        // No height leaves no room for any grid spacing: the bound is repaired before the grid's check.
        {"drawing without height", -1223, WAS_PATCHED, [](ViewChecks& t) { t.view->drawingbnds.bottom = 0; },
         [](ViewChecks& t) { return t.view->drawingbnds.bottom == 1000 && t.view->gridspace[1] >= 0.01; }},
        {"scroll position", -1224, WAS_PATCHED, [](ViewChecks& t) { t.view->scrollposn = coord{5000, 3}; },
         [](ViewChecks& t) { return t.view->scrollposn.x == 0 && t.view->scrollposn.y == 3; }},
        {"page size", -1225, WAS_PATCHED, [](ViewChecks& t) { t.view->pagesize = coord{0, 720}; },
         [](ViewChecks& t) { return t.view->pagesize.x == 540 && t.view->pagesize.y == 720; }},
        {"showpagebreaks", -1226, WAS_PATCHED, [](ViewChecks& t) { Byte(t.view->showpagebreaks) = 7; },
         [](ViewChecks& t) { return Byte(t.view->showpagebreaks) == 0; }},
        {"usegrid", -1227, WAS_PATCHED, [](ViewChecks& t) { Byte(t.view->usegrid) = 3; },
         [](ViewChecks& t) { return Byte(t.view->usegrid) == 1; }},
        {"grid x", -1228, WAS_PATCHED, [](ViewChecks& t) { t.view->gridspace[0] = 0; },
         [](ViewChecks& t) { return t.view->gridspace[0] == 6; }},
        {"grid y", -1229, WAS_PATCHED, [](ViewChecks& t) { t.view->gridspace[1] = 1000; },
         [](ViewChecks& t) { return t.view->gridspace[1] == 6; }},
        {"hilited", -1230, WAS_PATCHED, [](ViewChecks& t) { t.view->hilited = 5; },
         [](ViewChecks& t) { return t.view->hilited == 0; }},
        {"editmode", -1231, WAS_PATCHED, [](ViewChecks& t) { t.view->editmode = 12; },
         [](ViewChecks& t) { return t.view->editmode == 0; }},
        {"editrepeat", -1232, WAS_PATCHED, [](ViewChecks& t) { Byte(t.view->editrepeat) = 9; },
         [](ViewChecks& t) { return Byte(t.view->editrepeat) == 0; }},
        {"prototype not a node", -1234, WAS_PATCHED,
         [](ViewChecks& t) { t.view->newnodemodel[2] = reinterpret_cast<bnode*>(t.view); },
         [](ViewChecks& t) { return t.view->newnodemodel[2] == PrototypeNode_vn(2); }},
        {"stray selection", -1242, WAS_PATCHED,
         [](ViewChecks& t) {
             // B is a proper selection and the template node is not. The repair has to drop only
             // the stray one, so the list ends with B alone.
             t.view->selectnodes.add(t.vb);
             t.view->selectnodes.add(TemplateVNode_vn);
         },
         [](ViewChecks& t) { return t.view->selectnodes.count == 1 && t.view->selectnodes.items[0] == t.vb; }},
    };
    // Each row gets a new net and view, so neither a damage nor its repair can influence the next
    // row. The view is deleted before the net it shows, and Made() then drops whatever the
    // building reported.
    for (const Damage& d : damages) {
        Run(d);
        delete placed;
        placed = nullptr;
        delete net;
        net = new TestNet(env, "Net");
        Build();
        Made();
    }
}

TEST_F(DamagedViews, ANamelessViewIsNamedByTheChecksOwnCounter) {
    // The counter starts at a known value, so the names can be foretold. It is not set again
    // inside the loop: the second repair has to go on to Fix2.
    SetViewFixCounter_vn(1);
    for (const char* expected : {"Fix1", "Fix2"}) {
        // The name is taken away here, which is why the row's damage function is empty. In the
        // second round this frees the name that the first repair stored, so a repaired name must
        // be memory that freemem_ut can free.
        freemem_ut(view->name);
        view->name = nullptr;
        Run({"name", -1200, WAS_PATCHED, [](ViewChecks&) {},
             [expected](ViewChecks& t) { return std::string(t.view->name) == expected; }});
    }
}

TEST_F(DamagedViews, NodesOfTheNetAndTheViewsListAgree) {
    const Damage damages[] = {
        {"a node without a visual node", -1236, WAS_PATCHED,
         [](ViewChecks& t) {
             // The visual node leaves the view's list and its node's list before it is freed, so
             // no list keeps a dangling pointer. What remains is a node of the net that the view
             // does not show.
             RemoveVNodeFromView_vn(t.vc);
             RemoveVNodeFromNode_vn(t.vc);
             FreeVNode_vn(t.vc, true, false);
             t.vc = nullptr;
         },
         [](ViewChecks& t) {
             // The repair makes a new record, so it is looked up through the node. It must have a
             // place (-1 marks an unset centre), a size, and the link record for C's one parent.
             const vnode* made = VNodeInView_vn(t.c, t.view);
             return made && made->center.x != -1 && made->size.x > 0 && made->Link(0);
         }},
        {"two visual nodes of one node", -1235, WAS_PATCHED,
         [](ViewChecks& t) {
             // A second visual node of A, which is selected too. Repair must take it out of all
             // three lists: A keeps 1 visual node, the view 3, and the selection none.
             vnode* second = t.placed->Place(t.a, 400, 400);
             t.view->selectnodes.add(second);
         },
         [](ViewChecks& t) {
             return t.a->vns->count == 1 && t.view->nodes.count == 3 && t.view->selectnodes.count == 0;
         }},
        {"a visual node listed twice", -1241, WAS_FIXED, [](ViewChecks& t) { t.view->nodes.add(t.va); },
         [](ViewChecks& t) { return t.view->nodes.count == 3; }},
        {"heights out of order", -1240, WAS_FIXED,
         [](ViewChecks& t) {
             // Only two heights are changed and the list itself stays as it is. After the repair
             // the first of the three nodes has height 1 and the last has height 3.
             t.va->height = 9;
             t.vb->height = 4;
         },
         [](ViewChecks& t) {
             return t.view->nodes.items[0]->height == 1 && t.view->nodes.items[2]->height == 3;
         }},
        {"another view's node", -1239, WAS_PATCHED,
         [](ViewChecks& t) { t.vb->net = reinterpret_cast<vnet*>(FileTemplateView_vn); },
         [](ViewChecks& t) { return t.vb->net == t.view; }},
    };
    // The rebuild matters here in particular, because these rows free, add or relist visual nodes
    // and the pointers of the fixture would no longer fit the next row.
    for (const Damage& d : damages) {
        Run(d);
        delete placed;
        placed = nullptr;
        delete net;
        net = new TestNet(env, "Net");
        Build();
        Made();
    }
}

TEST_F(DamagedViews, EachVisualNodeFieldHasItsNumberAndRepair) {
    // The expected bounds follow from B's centre (200, 100) and its box of 40 x 20: left is 200 -
    // 20 = 180 and bottom is 100 + 10 = 110.
    const Damage damages[] = {
        {"dispform", -1253, WAS_PATCHED, [](ViewChecks& t) { t.vb->dispform = 11; },
         [](ViewChecks& t) { return t.vb->dispform == 0; }},
        {"hidden", -1254, WAS_PATCHED, [](ViewChecks& t) { Byte(t.vb->hidden) = 4; },
         [](ViewChecks& t) { return Byte(t.vb->hidden) == 0; }},
        {"height", -1255, WAS_PATCHED, [](ViewChecks& t) { t.va->height = 0; },
         [](ViewChecks& t) { return t.va->height >= 1; }},
        {"size too wide", -1258, WAS_PATCHED, [](ViewChecks& t) { t.vb->size.x = 5000; },
         [](ViewChecks& t) { return t.vb->size.x == 50 && t.vb->center.x != -1; }},
        {"centre outside", -1262, WAS_PATCHED,
         [](ViewChecks& t) {
             // The bounds move along with the centre, so the place is wrong but the two still
             // agree. Repair brings the centre to 1060, which puts the right edge of the 40 wide
             // box at 1060 + 20 = 1080.
             t.vc->center.x = 5000;
             t.vc->bounds.fromcenter(5000, 200, 40, 20);
         },
         [](ViewChecks& t) { return t.vc->center.x == 1060 && t.vc->bounds.right == 1080; }},
        {"bounds", -1263, WAS_PATCHED, [](ViewChecks& t) { t.vb->bounds.left += 3; },
         [](ViewChecks& t) { return t.vb->bounds.left == 180; }},
        {"lower-right bounds", -1264, WAS_PATCHED, [](ViewChecks& t) { t.vb->bounds.bottom = 0; },
         [](ViewChecks& t) { return t.vb->bounds.bottom == 110; }},
    };
    for (const Damage& d : damages) {
        Run(d);
        delete placed;
        placed = nullptr;
        delete net;
        net = new TestNet(env, "Net");
        Build();
        Made();
    }
}

TEST_F(DamagedViews, EachLinkFieldHasItsNumberAndRepair) {
    // A path of n segments needs n + 1 joints. Both 0 segments and 5 segments on a shorter path
    // break this, give the same report number, and are repaired to 1 segment.
    const Damage damages[] = {
        {"missing record", -1266, WAS_PATCHED,
         [](ViewChecks& t) {
             // The record is freed before its slot is cleared; the damage is an empty slot in an
             // array that still exists. The next row takes away the whole array and has its own
             // number.
             FreeVLink_vn(t.vb->links[0]);
             t.vb->links[0] = nullptr;
         },
         [](ViewChecks& t) { return t.vb->Link(0) && t.vb->LinkIsPlain(0); }},
        {"no link array", -1265, WAS_PATCHED, [](ViewChecks& t) { FreeVNodeLinks_vn(t.vc); },
         [](ViewChecks& t) { return t.vc->Link(0) != nullptr; }},
        {"shared segments", -1276, WAS_PATCHED, [](ViewChecks& t) { t.vb->links[0]->shareseg = 3; },
         [](ViewChecks& t) { return t.vb->Link(0)->shareseg == 0; }},
        {"line width", -1268, WAS_PATCHED, [](ViewChecks& t) { t.vb->links[0]->linewidth = -5; },
         [](ViewChecks& t) { return t.vb->Link(0)->linewidth == 1; }},
        {"no segment", -1269, WAS_PATCHED, [](ViewChecks& t) { t.vb->links[0]->numsegs = 0; },
         [](ViewChecks& t) { return t.vb->Link(0)->numsegs == 1; }},
        {"more segments than joints", -1269, WAS_PATCHED, [](ViewChecks& t) { t.vc->links[0]->numsegs = 5; },
         [](ViewChecks& t) { return t.vc->Link(0)->numsegs == 1; }},
        {"joint outside", -1272, WAS_PATCHED,
         [](ViewChecks& t) {
             // Inserting a joint returns a new record and leaves the old one to the caller, so the
             // old one is freed only after it has served as the source. The new joint becomes
             // path[1]; repair pulls its x from 2000 to 1080 and keeps y at 50.
             vnlink* bent = InsertVLinkJoint_vn(t.vb->links[0], 0, 2000, 50);
             FreeVLink_vn(t.vb->links[0]);
             t.vb->links[0] = bent;
             // The bounds are computed again for the bent path, so the joint is the only thing
             // wrong and no stale bounds are reported with it.
             VLinkBounds_vn(bent);
         },
         [](ViewChecks& t) { return t.vb->Link(0)->path[1].x == 1080 && t.vb->Link(0)->path[1].y == 50; }},
        {"stale bounds", -1273, WAS_PATCHED, [](ViewChecks& t) { t.vb->links[0]->bounds.left = 0; },
         [](ViewChecks& t) { return t.vb->Link(0)->bounds.left == 115; }},
        {"start far from the parent", -1270, WAS_PATCHED,
         [](ViewChecks& t) {
             // 40 right of A's box edge at 120, with grid 6: slack 14, A is 40 wide.
             t.vb->links[0]->path[0] = coord{160, 100};
             // Fresh bounds keep this damage apart from the stale bounds row. The false that ends
             // the row marks a notice: a check without repair reports it and still passes.
             VLinkBounds_vn(t.vb->links[0]);
         },
         [](ViewChecks& t) { return t.vb->Link(0)->path[0].x == 120 && t.vb->Link(0)->path[0].y == 100; },
         false},
        {"end far from the child", -1271, WAS_PATCHED,
         [](ViewChecks& t) {
             // The link's end is put at (120, 40), away from B's box, which spans 180 to 220
             // across and 90 to 110 down. Repair brings x back to B's left edge at 180. This is a
             // notice as well.
             t.vb->links[0]->path[1] = coord{120, 40};
             VLinkBounds_vn(t.vb->links[0]);
         },
         [](ViewChecks& t) { return t.vb->Link(0)->path[1].x == 180; }, false},
        {"undefined path of 3 segments", -1280, WAS_PATCHED,
         [](ViewChecks& t) {
             // The new record has room for 3 segments but its joints are never set. The last flag
             // of the row is false, so Run skips the comparisons of the check without repair and
             // looks only at the repair, which leaves a plain link of 1 segment.
             FreeVLink_vn(t.vb->links[0]);
             t.vb->links[0] = NewVLink_vn(3);
         },
         [](ViewChecks& t) { return t.vb->Link(0)->numsegs == 1 && t.vb->LinkIsPlain(0); }, true, false},
    };
    for (const Damage& d : damages) {
        Run(d);
        delete placed;
        placed = nullptr;
        delete net;
        net = new TestNet(env, "Net");
        Build();
        Made();
    }
}

// Visual nodes without a place, as a file read without positions leaves them.
class UnplacedNodes : public CheckFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn();
        CheckFixture::SetUp();
    }
    void TearDown() override {
        delete placed;
        CheckFixture::TearDown();
        UnregisterViewModel_vn();
    }

    // Makes a chain N0 -> N1 -> ... with a visual node for each, none of them placed. N0 has no
    // parent and each later node has one link. It is called once per test, since it overwrites
    // placed.
    void Make(int count) {
        placed = new PlacedView(net->net);
        ResetViewColors_vn(placed->view);
        bnode* previous = nullptr;
        for (int i = 0; i < count; ++i) {
            bnode* node = net->Node(("N" + std::to_string(i)).c_str());
            if (previous) TestNet::Link(previous, node);
            previous = node;
            placed->Unplaced(node);
        }
    }

    // Every node placed, at distinct centres when asked (the checks' circle is not held to
    // its area, so nodes pushed into the drawing may meet at its edge).
    void ExpectAllPlaced(bool distinct = true) {
        // Equal centres fall together in the set, so its size equals the node count only when no
        // two nodes share a place.
        std::set<std::pair<int32_t, int32_t>> centres;
        for (int32_t i = 0; i < placed->view->nodes.count; ++i) {
            const vnode* vnd = placed->view->nodes.items[i];
            EXPECT_NE(vnd->center.x, -1);
            EXPECT_NE(vnd->center.y, -1);
            centres.insert({vnd->center.x, vnd->center.y});
        }
        if (distinct) {
            EXPECT_EQ(centres.size(), static_cast<size_t>(placed->view->nodes.count));
        }
    }

    PlacedView* placed = nullptr;
};

TEST_F(UnplacedNodes, TwentyFiveGoOnACircleAndPassTwoAcceptsThem) {
    Make(25);
    Reports();
    // The result is false although the repairs are made: a repairing check still tells that it
    // found errors. Success shows only in the next check.
    EXPECT_FALSE(CheckVNet_vn(placed->view, false, true, false, true));
    int unset = 0;
    for (const MadeReport& report : Reports())
        if (report.number == -1261) {
            ++unset;
            EXPECT_EQ(report.fixstate, WAS_PATCHED);
        }
    // There is one report for each node, not one for the whole layout.
    EXPECT_EQ(unset, 25);
    ExpectAllPlaced(false);
    // The first node went to 3 o'clock of the circle of radius 40 sqrt(25) = 200, whose
    // centre moved right until the boxes on its left (40 wide, and a grid step of 6 for
    // snapping) clear the area's left edge at 30: 30 + 200 + 46 / 2 + 200 = 453, snapped.
    EXPECT_EQ(placed->view->nodes.items[0]->center.x, 450);
    // This check has no repair, so it passes only if the places stored by the first one are
    // themselves within the rules.
    EXPECT_TRUE(CheckVNet_vn(placed->view, false, false, false, true));
    for (const MadeReport& r : Reports()) ADD_FAILURE() << r.number << " " << r.text;
}

TEST_F(UnplacedNodes, TwentySixGoThroughTheGridLayout) {
    // One node more than in the circle test, which is enough to change the layout. The grid's 5 x
    // 11 = 55 cells have room for all 26, so distinct centres can be demanded here.
    Make(26);
    Reports();
    CheckVNet_vn(placed->view, false, true, false, true);
    ExpectAllPlaced();
    // Cells of 100 x 60 from (100, 60): 5 columns, 11 rows.
    for (int32_t i = 0; i < placed->view->nodes.count; ++i) {
        const vnode* vnd = placed->view->nodes.items[i];
        EXPECT_EQ(vnd->center.x % 100, 0);
        EXPECT_EQ(vnd->center.y % 60, 0);
    }
    Reports();
    EXPECT_TRUE(CheckVNet_vn(placed->view, false, false, false, true));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(UnplacedNodes, ACheckWithoutRepairPlacesNothing) {
    Make(3);
    const std::string before = Describe(placed->view);
    // The missing places are errors, so the check fails, yet the centres stay unset and the
    // description stays the same.
    EXPECT_FALSE(CheckVNet_vn(placed->view, false, false, false, true));
    EXPECT_EQ(Describe(placed->view), before);
}

TEST_F(UnplacedNodes, ASilentCheckMakesWhatIsMissingWithoutAWord) {
    Make(3);
    // N1 is the middle of the chain and has one parent, so taking its link array away gives the
    // check something to make besides the places.
    FreeVNodeLinks_vn(placed->view->nodes.items[1]);
    Reports();
    // Repair is off and the silent flag is on. In this mode missing places and links are filled in
    // all the same, nothing is reported, and the check passes.
    EXPECT_TRUE(CheckVNet_vn(placed->view, false, false, true, true));
    EXPECT_TRUE(Reports().empty());
    ExpectAllPlaced();
    EXPECT_NE(placed->view->nodes.items[1]->Link(0), nullptr);
}

TEST_F(ViewChecks, NullAndDamagedRecordsStopTheCheck) {
    // Null records are refused with a result of false even when repair is asked for. No reports
    // are read until all three failing calls are done.
    EXPECT_FALSE(CheckVNet_vn(nullptr, false, true, false, true));
    EXPECT_FALSE(CheckVNode_vn(nullptr, 1, false, true, false));
    vnet* realnet = view;
    // A view without its net cannot be repaired, so even the repairing check fails. The pointer is
    // put back at once, before the fixture takes the view down.
    view->rlnet = nullptr;
    EXPECT_FALSE(Check(true));
    view->rlnet = net->net;
    // One look gathers the reports of all three calls, and each of the three numbers must occur
    // exactly once.
    const auto made = Numbers();
    EXPECT_EQ(made.count(-1274), 1u);
    EXPECT_EQ(made.count(-1278), 1u);
    EXPECT_EQ(made.count(-1201), 1u);
    EXPECT_EQ(realnet, view);
}

}  // namespace
