// The view check, step by step: identity, the view's settings, colours and fonts, window
// and drawing geometry, grid, tool state, prototypes, the visual nodes of the net's nodes,
// then (deep) each visual node, height order, placement and duplicates, and the selection.

#include "ViewModel/VNetCheck.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Bn/io/VisualFieldNames.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/NodeCheck.h"
#include "Face/Colors.h"
#include "Face/FieldChecks.h"
#include "ViewModel/Layout.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNWindow.h"
#include "ViewModel/VNodeCheck.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Checks one view record against its legal ranges and against the net it shows, and mends what it
// finds when asked to. CheckVNet_vn builds a VNetChecker, whose Run takes the steps in a fixed
// order because later ones rely on values that earlier ones have tested or repaired. Reports are
// counted in one recordcheck_bn, and a repair then marks its report with a fix state. A step that
// meets a record it cannot go past ends the run with a failed check, while a global abort ends it
// early and leaves the verdict to the errors counted so far.
const char* const VNET_WORD = "VISUAL net";

// The names given to repaired nameless views count from 1 for the whole run.
int64_t fixcounter = 1;

// Field numbers of the view field list.
enum : int {
    DISPFORM_FIELD = 4,
    DEFDISPFORM_FIELD = 5,
    NODELABELING_FIELD = 6,
    NODEFONT_FIELD = 8,
    LINKFONT_FIELD = 9,
    HIDELINKS_FIELD = 10,
    LINKJOIN_FIELD = 11,
    NODECOLORS_FIELD = 13,
    LINKCOLORS_FIELD = 15,
    BACKCOLOR_FIELD = 16,
    PAGEBREAKCOLOR_FIELD = 18,
    NODES_FIELD = 2,
    REALNET_FIELD = 1,
    WINDOWPOSN_FIELD = 23,
    SCROLLPOSN_FIELD = 24,
    RESOLUTION_FIELD = 27,
    MAGNIFICATION_FIELD = 28,
    DRAWINGBOUNDS_FIELD = 29,
    SHOWPAGEBREAKS_FIELD = 30,
    USEGRID_FIELD = 31,
    GRIDSPACE_FIELD = 32,
    PAGESIZE_FIELD = 35,
    SELECTNODES_FIELD = 37,
    HILITED_FIELD = 39,
    EDITMODE_FIELD = 40,
    EDITREPEAT_FIELD = 41,
    NEWNODEMODEL_FIELD = 42,
};

// The area where the check puts nodes it finds without a place.
constexpr rect PLACEMENT_AREA{30, 10, 240, 220};

// The grid spacing a bad spacing is repaired to.
constexpr double DEFAULT_GRID_SPACING = 6;

// Accepts null because silent mode mends some parts without making a report. A permanent report is
// left untouched.
void setfix(rept* report, int32_t state) {
    if (report && !report->IsPermanent()) report->fixstate = state;
}

// Lets checkbool look at the raw byte: a damaged flag may hold something other than 0 or 1, and
// reading that through a bool is undefined.
uint8_t* flagbyte(bool* flag) { return reinterpret_cast<uint8_t*>(flag); }

// The field number is used directly as an index, so the enum above has to stay in step with the
// order of VNetFieldNames_bn.
const char* fieldname(int field) { return VNetFieldNames_bn[field]; }

const char* nodename(const bnode* node) { return node && node->var.name ? node->var.name : "<nameless>"; }

// Holds the view and the mode for a single run. With repair_, bad values are replaced and reports
// marked; with silent_, reports about missing parts are left out but the parts are still made.
// Neither flag implies the other, so each step picks repair_, silent_ or mending() according to
// what it may change.
class VNetChecker {
  public:
    VNetChecker(vnet* view, recordcheck_bn& check, bool show, bool repair, bool silent)
        : view_(view), check_(check), show_(show), repair_(repair), silent_(silent) {}

    // False when the check had to stop at a record it cannot go past.
    bool Run(bool deep) {
        // The name comes first so that later reports carry a proper label, and the net second
        // because the visual node steps read through it.
        checkname();
        if (!checknet()) return false;
        checksettings();
        // An abort returns true, not false: the run was cut short but met no impassable record, so
        // CheckVNet_vn goes on to ask whether errors were counted.
        if (stopped()) return true;
        checkcolors();
        if (!checkwindow()) return false;
        if (!checkgeometry()) return false;
        checkgridandtools();
        if (stopped()) return true;
        checkprototypes();
        if (stopped()) return true;
        // Runs before the deep check, since it can free surplus visual nodes and make new ones
        // that have no place yet.
        checknodesvisual();
        if (deep && !stopped()) checkvnodes();
        // The selection is compared with the view's node list, so it waits until the earlier steps
        // have finished changing that list.
        if (!stopped()) checkselection();
        return true;
    }

  private:
    // The abort state is asked of the class, not of check_, so it is not tied to this checker.
    // Loops test it on each round to end soon after an abort.
    bool stopped() const { return recordcheck_bn::Aborted(); }
    // True when a missing or incomplete part may be made. Steps that remove entries or overwrite
    // wrong values test repair_ alone, so a silent check without repair does not do that there.
    bool mending() const { return repair_ || silent_; }
    const char* label() const { return checkobject_sy; }


    rept* count(rept* report) { return check_.Count(report); }

    // Runs before checknet has tested the net, so it tests the type itself and labels the view
    // without a net name if the net is absent or of another type.
    void relabel() {
        const bnet* net = view_->rlnet && TYPEOF(view_->rlnet) == BNET_TYPE ? view_->rlnet : nullptr;
        label_ = checklabel_vn(net ? net->name : nullptr, view_->name);
        check_.SetObject(label_.c_str());
    }

    // ---- Identity ----

    void checkname() {
        relabel();
        if (view_->name) return;
        rept* report = check_.Error(ERROR_SY(viewmodelreport::ViewNameless), VNET_WORD);
        // Silent mode alone does not name the view. The first repaired view of a run becomes
        // "Fix1", the next "Fix2", and the label is then renewed so later reports show the new
        // name.
        if (!repair_) return;
        char name[32];
        std::snprintf(name, sizeof name, "Fix%" PRId64, fixcounter++);
        view_->name = newstr_ut(name);
        setfix(report, WAS_PATCHED);
        relabel();
    }

    // There is no repair for a missing or wrong net: the check stops here, because
    // checknodesvisual reads the net's node list and name without testing them again.
    bool checknet() {
        if (!view_->rlnet) {
            check_.Error(ERROR_SY(viewmodelreport::ViewWithoutNet), VNET_WORD, label(),
                         fieldname(REALNET_FIELD));
            return false;
        }
        if (TYPEOF(view_->rlnet) != BNET_TYPE) {
            check_.Error(ERROR_SY(viewmodelreport::ViewNetBadType), VNET_WORD, label(),
                         fieldname(REALNET_FIELD));
            return false;
        }
        return true;
    }

    // ---- Settings, colours and fonts ----

    void checksettings() {
        count(checkenum(&view_->dispform, 4, 0, NUM_NODEDISPS_vn, DEFAULT_NODEDISP,
                        viewmodelreport::ViewDispFormBad.num, DISPFORM_FIELD));
        count(checkenum(&view_->defdispform, 4, 0, NUM_NODEDISPS_vn, LABELBOX_NODEDISP,
                        viewmodelreport::ViewDefDispFormBad.num, DEFDISPFORM_FIELD));
        count(checkenum(&view_->nodelabeling, 4, 0, 4, TITLE_LABELING,
                        viewmodelreport::ViewNodeLabelingBad.num, NODELABELING_FIELD));
        count(checkbool(flagbyte(&view_->hidelinks), 0, viewmodelreport::HideLinksBad.num,
                        HIDELINKS_FIELD));
        count(checkenum(&view_->linkjoin, 4, 0, 3, NONE_LINKJOIN,
                        viewmodelreport::ViewLinkJoinBad.num, LINKJOIN_FIELD));
        count(CheckFontField_fc(&view_->nodefont, DefaultNodeFont_vn,
                                viewmodelreport::ViewNodeFontBad.num, NODEFONT_FIELD));
        count(CheckFontField_fc(&view_->linkfont, DefaultLinkFont_vn,
                                viewmodelreport::ViewLinkFontBad.num, LINKFONT_FIELD));
    }

    // A colour array of more than one entry has each entry checked; one of one entry or
    // none is incomplete and gets the view's full default colours.
    void checkcolorarray(int32_t num, brush** colors, brush* def, const ReportDef& badcolor,
                         const ReportDef& incomplete, int field) {
        // An array of exactly one entry counts as incomplete, just as an empty one does, and that
        // entry is not checked on its own.
        if (num > 1) {
            for (int32_t i = 0; i < num && !stopped(); ++i)
                count(CheckColorField_fc(&colors[i], def, badcolor.num, field));
            return;
        }
        rept* report = silent_ ? nullptr
                               : check_.Error(incomplete.num, incomplete.text, fieldname(field),
                                              VNET_WORD, label(), static_cast<int>(num));
        if (!mending()) return;
        // Resets the colours of the whole view, not just the array at fault, so a view with
        // incomplete node colours also loses its own link colours.
        ResetViewColors_vn(view_);
        setfix(report, WAS_FIXED);
    }

    void checkcolors() {
        checkcolorarray(view_->numnodecolors, view_->nodecolors, IvoryColor_fc,
                        viewmodelreport::ViewNodeColorBad,
                        viewmodelreport::ViewNodeColorsIncomplete, NODECOLORS_FIELD);
        if (stopped()) return;
        // The link count and array are read only now, after the node colours, because a reset
        // there may have replaced both.
        checkcolorarray(view_->numlinkcolors, view_->linkcolors, BlackColor_fc,
                        viewmodelreport::ViewLinkColorBad,
                        viewmodelreport::ViewLinkColorsIncomplete, LINKCOLORS_FIELD);
        count(CheckColorField_fc(&view_->backcolor, WhiteColor_fc,
                                 viewmodelreport::ViewBackColorBad.num, BACKCOLOR_FIELD));
        count(CheckColorField_fc(&view_->pagebreakcolor, BlackColor_fc,
                                 viewmodelreport::ViewPageBreakColorBad.num, PAGEBREAKCOLOR_FIELD));
    }

    // ---- Window and drawing ----

    bool checkwindow() {
        window_fc* window = view_->Window;
        // A window record begins with its type word, as every typed record does.
        if (window && (*reinterpret_cast<const uint16_t*>(window) & TYPE_CODE_MASK) != WINDOW_TYPE &&
            ASSERT_FAILED_SY("!Window || TYPEOF (Window) == WINDOW_TYPE"))
            return false;
        rect& posn = view_->windowposn;
        // A left side of -1 ends the step with the stored rectangle as it is; neither corner is
        // then checked.
        if (posn.left == -1) return true;
        coord upperleft{posn.left, posn.top};
        count(checkcoord(&upperleft, -MAX_DRAWING_COORD, -MAX_DRAWING_COORD, MAX_DRAWING_COORD,
                         MAX_DRAWING_COORD, 50, 50, viewmodelreport::WindowUpperLeftBad.num,
                         WINDOWPOSN_FIELD));
        // The corner was checked as a coord copy, so a repaired value reaches the view only
        // through this write-back. It has to come before the lower-right check, which takes its
        // limits from these sides.
        posn.left = upperleft.x;
        posn.top = upperleft.y;
        // An upper-left left out of range (not repaired) bounds the lower-right by the plane.
        const int32_t minx = std::min(posn.left, MAX_DRAWING_COORD), miny = std::min(posn.top, MAX_DRAWING_COORD);
        // The lower-right may not lie left of or above the upper-left. Its replacement is 400
        // further along each axis: with an upper-left of (100, 80) it is (500, 480).
        coord lowerright{posn.right, posn.bottom};
        count(checkcoord(&lowerright, minx, miny, MAX_DRAWING_COORD, MAX_DRAWING_COORD, minx + 400,
                         miny + 400, viewmodelreport::WindowLowerRightBad.num, WINDOWPOSN_FIELD));
        posn.right = lowerright.x;
        posn.bottom = lowerright.y;
        return true;
    }

    // The order matters: the scroll position is limited by the drawing size and the default page
    // size is computed from the resolution, so both of those are checked and repaired first.
    bool checkgeometry() {
        count(checkreal(&view_->resolution, 60, 600, 72, viewmodelreport::ResolutionBad.num,
                        RESOLUTION_FIELD));
        count(checkreal(&view_->magnification, 0.01, 4, 1, viewmodelreport::MagnificationBad.num,
                        MAGNIFICATION_FIELD));
        rect& drawing = view_->drawingbnds;
        if ((drawing.left != 0 || drawing.top != 0) && ASSERT_FAILED_SY("drawingbnds.ul == coord(0,0)"))
            return false;
        // A drawing at least 1 wide and high leaves room for the smallest grid spacing, which
        // may be up to half the drawing's size.
        coord lowerright{drawing.right, drawing.bottom};
        count(checkcoord(&lowerright, 1, 1, MAX_DRAWING_COORD, MAX_DRAWING_COORD, 2000, 1000,
                         viewmodelreport::DrawingBoundsBad.num, DRAWINGBOUNDS_FIELD));
        drawing.right = lowerright.x;
        drawing.bottom = lowerright.y;
        // The scroll position must lie within the drawing just checked, so a drawing that was
        // shrunk by repair can make a formerly good position bad.
        count(checkcoord(&view_->scrollposn, 0, 0, drawing.right, drawing.bottom, 0, 0,
                         viewmodelreport::ScrollPosnBad.num, SCROLLPOSN_FIELD));
        const double inches = view_->resolution;
        // The replacement page is 7.5 by 10 inches at the view's resolution: at 72 it is 540 by
        // 720 drawing units.
        count(checkcoord(&view_->pagesize, 1, 1, MAX_DRAWING_COORD, MAX_DRAWING_COORD,
                         static_cast<int32_t>(inches * 7.5), static_cast<int32_t>(inches * 10),
                         viewmodelreport::PageSizeBad.num, PAGESIZE_FIELD));
        return true;
    }

    // Needs checkgeometry to have run, since the widest legal grid spacing comes from the drawing
    // bounds.
    void checkgridandtools() {
        count(checkbool(flagbyte(&view_->showpagebreaks), 0, viewmodelreport::ShowPageBreaksBad.num,
                        SHOWPAGEBREAKS_FIELD));
        count(checkbool(flagbyte(&view_->usegrid), 1, viewmodelreport::UseGridBad.num,
                        USEGRID_FIELD));
        // A drawing left unrepaired may be too small for any spacing: the range keeps its
        // minimum, and the default spacing is brought within it.
        const rect& drawing = view_->drawingbnds;
        // A drawing 2000 wide allows spacings up to 1000. One 8 wide allows up to 4, so a bad
        // spacing there is replaced by 4 and not by the usual 6.
        const double across = MaxGridSpacing_vn(drawing.right - drawing.left);
        const double down = MaxGridSpacing_vn(drawing.bottom - drawing.top);
        count(checkreal(&view_->gridspace[0], MIN_GRID_SPACING_vn, across,
                        std::min(DEFAULT_GRID_SPACING, across),
                        viewmodelreport::GridSpaceAcrossBad.num, GRIDSPACE_FIELD));
        count(checkreal(&view_->gridspace[1], MIN_GRID_SPACING_vn, down,
                        std::min(DEFAULT_GRID_SPACING, down), viewmodelreport::GridSpaceDownBad.num,
                        GRIDSPACE_FIELD));
        count(checkenum(&view_->hilited, 4, 0, 3, NOT_HILITED, viewmodelreport::HilitedBad.num,
                        HILITED_FIELD));
        count(checkenum(&view_->editmode, 4, 0, 12, 0, viewmodelreport::EditModeBad.num,
                        EDITMODE_FIELD));
        count(checkbool(flagbyte(&view_->editrepeat), 0, viewmodelreport::EditRepeatBad.num,
                        EDITREPEAT_FIELD));
    }

    // ---- Prototypes ----

    void checkprototypes() {
        for (int32_t kind = 0; kind < NUM_VNODE_KINDS && !stopped(); ++kind) checkprototype(kind);
    }

    void checkprototype(int32_t kind) {
        // A reference into the view's array, so assigning to entry below replaces the prototype in
        // the view itself.
        bnode*& entry = view_->newnodemodel[kind];
        rept* report = nullptr;
        if (!entry) {
            // An empty slot is legal and gives no report. Only silent mode fills it; repair mode
            // by itself leaves it empty.
            if (silent_) entry = PrototypeNode_vn(kind);
            return;
        }
        if (TYPEOF(entry) != BNODE_TYPE) {
            report = check_.Error(ERROR_SY(viewmodelreport::NodeModelNotNode),
                                  fieldname(NEWNODEMODEL_FIELD), static_cast<int>(kind), VNET_WORD,
                                  label());
        } else {
            std::string first;
            {
                // The node check runs inside a private report group, so that its findings can be
                // folded into one report about the prototype. The text of the first one is copied
                // to a string because the group ends with this block.
                privategroup_sy group;
                CheckNodeFields_bn(entry, false, false, false, false, false);
                if (const rept* made = group.First(); made && made->text) first = made->text;
            }
            // No first message, or one without text, lets the prototype pass.
            if (first.empty()) return;
            report = check_.Error(ERROR_SY(viewmodelreport::NodeModelFaulty),
                                  fieldname(NEWNODEMODEL_FIELD), static_cast<int>(kind), VNET_WORD,
                                  label(), first.c_str());
        }
        if (!repair_) return;
        entry = PrototypeNode_vn(kind);
        setfix(report, WAS_PATCHED);
    }

    // ---- One visual node per node ----

    void checknodesvisual() {
        const bndlist& nodes = view_->rlnet->nodes;
        for (int32_t i = 0; i < nodes.count && !stopped(); ++i) {
            bnode* node = nodes.items[i];
            // Null or mistyped entries of the net's node list are passed over, as their own list
            // of visual nodes could not be read.
            if (node && TYPEOF(node) == BNODE_TYPE) checknodevisual(node);
        }
    }

    // Keeps the first visual node of this view in the node's list and treats later ones as
    // surplus, all under one report. Take a list A, X, B, C where X belongs to another view: A is
    // kept, X is stepped over, and repair removes B and then C. The index stays put after a
    // removal because the next entry moves into the freed place.
    void checknodevisual(bnode* node) {
        vnode* first = nullptr;
        rept* report = nullptr;
        for (int32_t k = 0; node->vns && k < node->vns->count;) {
            vnode* vnd = node->vns->items[k];
            if (!inview(vnd)) {
                ++k;
                continue;
            }
            if (!first) {
                first = vnd;
                ++k;
                continue;
            }
            if (!report)
                report = check_.Error(ERROR_SY(viewmodelreport::NodeVisualTwice), nodename(node),
                                      view_->rlnet->name);
            if (!repair_) {
                ++k;
                continue;
            }
            // The entry leaves the node's list before dropvnode may free the record, which is why
            // FreeVNode_vn is then called without unlinking.
            node->vns->remove_nth(k);
            dropvnode(vnd, first);
            setfix(report, WAS_PATCHED);
        }
        if (first) return;
        rept* missing = silent_ ? nullptr
                                : check_.Error(ERROR_SY(viewmodelreport::NodeWithoutVisual),
                                               nodename(node), view_->rlnet->name);
        if (!mending()) return;
        // The new visual node may still lack a position; in a deep check, checkvnodes places those
        // it finds without one.
        AttachVNode_vn(NewVNode_vn(view_, node));
        setfix(missing, WAS_PATCHED);
    }

    // A visual node of this view: its own, or listed in its nodes with a wrong view field
    // (which the deep check mends later), so that it is not taken for a missing one.
    bool inview(const vnode* vnd) const {
        return vnd && (vnd->net == view_ || view_->nodes.has_member(vnd));
    }

    // A surplus visual node leaves the view and every list that holds it, and is freed
    // (unless it is the one kept, listed twice).
    void dropvnode(vnode* vnd, const vnode* kept) {
        if (vnd == kept) return;
        // Each removal is repeated until it finds nothing, as a damaged list may hold the same
        // pointer more than once and a leftover would point to freed memory.
        while (view_->nodes.remove(vnd)) {}
        while (view_->removedvnodes.remove(vnd)) {}
        while (view_->selectnodes.remove(vnd)) {}
        // Walks backwards so that removing an entry does not shift one that has still to be looked
        // at.
        for (int32_t j = view_->selectlinks.count - 1; j >= 0; --j)
            if (view_->selectlinks.items[j].vnd == vnd) view_->selectlinks.remove_nth(j);
        FreeVNode_vn(vnd, true, false);
    }

    // ---- Visual nodes (deep) ----

    void checkvnodes() {
        // Wrong view fields are mended first, before the visual nodes are checked one by one. The
        // first pass collects nodes without a place in the placement record, heights are put
        // right, the unplaced nodes are placed, and a second pass checks the result. Duplicates go
        // last.
        vnodelist& nodes = view_->nodes;
        for (int32_t i = 0; i < nodes.count; ++i) {
            vnode* vnd = nodes.items[i];
            if (!vnd || vnd->net == view_) continue;
            rept* report =
                check_.Error(ERROR_SY(viewmodelreport::ViewNodeOfOtherView), fieldname(NODES_FIELD),
                             VNET_WORD, label(), vnodename_vn(vnd), VNET_WORD);
            if (!repair_) continue;
            vnd->net = view_;
            setfix(report, WAS_PATCHED);
        }
        vnodeplacement_vn placement;
        checkeach(1, &placement);
        if (stopped()) return;
        checkheights();
        if (placement.pending && mending()) {
            // The list must be taken before the placing, because a centre coordinate of -1 is the
            // only sign of an unplaced node and placing overwrites it.
            const std::vector<vnode*> unplaced = unplacednodes();
            PlaceVNodesOnCircle_vn(&nodes, PLACEMENT_AREA, false, true);
            straightenlinks(unplaced);
            // These reports were made in the first pass, but can be marked as mended only now that
            // the centres are set.
            for (rept* report : placement.unsetcentres) setfix(report, WAS_PATCHED);
            checkeach(2, nullptr);
        }
        if (!stopped()) checkduplicates();
    }

    std::vector<vnode*> unplacednodes() const {
        std::vector<vnode*> unplaced;
        for (int32_t i = 0; i < view_->nodes.count; ++i) {
            vnode* vnd = view_->nodes.items[i];
            // One coordinate of -1 is enough to count as unplaced, even if the other holds a
            // usable value.
            if (vnd && (vnd->center.x == -1 || vnd->center.y == -1)) unplaced.push_back(vnd);
        }
        return unplaced;
    }

    // The links that meet the nodes just placed were made, if at all, while those nodes had
    // no place: they are drawn straight between the places now given, so that the check
    // that follows finds nothing of its own making to report.
    static void straightenlinks(const std::vector<vnode*>& placed) {
        // A link record is kept by the child node. StraightenLinks deals with the links the placed
        // node holds, and the inner loops find those held by its children, testing every link
        // because a child may have the same parent more than once. Absent records and disconnected
        // links are skipped.
        for (vnode* vnd : placed) {
            vnd->StraightenLinks();
            for (int32_t k = 0; k < vnd->NumSuccs(); ++k) {
                vnode* child = vnd->Succ(k);
                if (!child) continue;
                for (int32_t i = 0; i < child->numlinks; ++i)
                    if (child->Link(i) && !child->IsDisconn(i) && child->Pred(i) == vnd) child->StraightenLink(i);
            }
        }
    }

    // The pass number goes on to the node check. Only the first pass hands over a placement
    // record; the second passes null, as the nodes have been placed by then.
    void checkeach(int32_t pass, vnodeplacement_vn* placement) {
        vnodelist& nodes = view_->nodes;
        for (int32_t i = 0; i < nodes.count && !stopped(); ++i)
            check_.CountFailed(CheckVNodeFor_vn(nodes.items[i], pass, show_, repair_, silent_, placement));
    }

    void checkheights() {
        const vnodelist& nodes = view_->nodes;
        for (int32_t i = 1; i < nodes.count; ++i) {
            const vnode* vnd = nodes.items[i];
            const int32_t before = nodes.items[i - 1]->height;
            // Equal heights are accepted; only a drop is an error. Heights 2, 5, 3 give one
            // report, with 3 against 5.
            if (vnd->height >= before) continue;
            rept* report = silent_ ? nullptr
                                   : check_.Error(ERROR_SY(viewmodelreport::ViewNodesOutOfOrder),
                                                  fieldname(NODES_FIELD), VNET_WORD, label(),
                                                  vnodename_vn(vnd), static_cast<int>(vnd->height),
                                                  static_cast<int>(before));
            if (mending()) {
                // Renumbering covers the whole view, so one call settles any later drops too and
                // the loop ends after the first one found, whether or not it was mended.
                view_->RenumberHeights();
                setfix(report, WAS_FIXED);
            }
            return;
        }
    }

    // Each entry listed again later is reported once; repair takes the later entries out.
    void checkduplicates() {
        vnodelist& nodes = view_->nodes;
        for (int32_t i = 0; i < nodes.count; ++i) {
            rept* report = nullptr;
            for (int32_t j = i + 1; j < nodes.count;) {
                if (nodes.items[j] != nodes.items[i]) {
                    ++j;
                    continue;
                }
                if (!report)
                    report = check_.Error(ERROR_SY(viewmodelreport::ViewNodesDuplicate),
                                          fieldname(NODES_FIELD), VNET_WORD, label(),
                                          vnodename_vn(nodes.items[i]));
                // Without repair one repeat is enough for the report, and nothing is removed.
                if (!repair_) break;
                // The first listing stays and later ones go, so A, B, A, A becomes A, B and the
                // remaining order is unchanged. The record itself is not freed, since the kept
                // entry still points to it.
                nodes.remove_nth(j);
                setfix(report, WAS_FIXED);
            }
        }
    }

    // ---- Selection ----

    void checkselection() {
        // A selected visual node must also be in the view's node list. All strays share one
        // report; without repair the first one ends the step, with repair each is taken out of the
        // selection but not freed.
        vnodelist& selected = view_->selectnodes;
        rept* report = nullptr;
        for (int32_t i = 0; i < selected.count;) {
            vnode* vnd = selected.items[i];
            if (view_->nodes.has_member(vnd)) {
                ++i;
                continue;
            }
            if (!report)
                report = check_.Error(ERROR_SY(viewmodelreport::SelectedNodeStray),
                                      fieldname(SELECTNODES_FIELD), VNET_WORD, label(),
                                      vnd && TYPEOF(vnd) == VNODE_TYPE ? vnodename_vn(vnd) : "?");
            if (!repair_) return;
            selected.remove_nth(i);
            setfix(report, WAS_PATCHED);
        }
    }

    vnet* view_;
    // Belongs to CheckVNet_vn, which reads the verdict from it after the checker is gone.
    recordcheck_bn& check_;
    // Only handed on to the check of the single visual nodes.
    bool show_;
    bool repair_;
    bool silent_;
    // Kept as a member because SetObject receives a pointer to its characters, which must outlast
    // relabel.
    std::string label_;
};

}  // namespace

// The null and type tests come before the checker is built, as it reads the view's fields at once.
// Both failures return false directly, as does a run that had to stop; otherwise the result
// depends on the errors counted, so a fault that repair has mended may still fail the check.
bool CheckVNet_vn(vnet* view, bool show, bool repair, bool silent, bool deep) {
    recordcheck_bn check(VNetFieldNames_bn, VNET_WORD, "", repair, show);
    if (!view) {
        check.Count(showerror_sy(ERROR_SY(viewmodelreport::ViewNull), VNET_WORD));
        return false;
    }
    if (TYPEOF(view) != VNET_TYPE) {
        check.Count(showerror_sy(ERROR_SY(viewmodelreport::ViewBadType), VNET_WORD,
                                 static_cast<int>(TYPEOF(view))));
        return false;
    }
    if (!VNetChecker(view, check, show, repair, silent).Run(deep)) return false;
    return check.Passed();
}

// The value is used as given and then counts on: after a call with 7, the next repaired views are
// named "Fix7" and "Fix8".
void SetViewFixCounter_vn(int64_t next) { fixcounter = next; }
