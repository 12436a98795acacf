// The visual node check: owners, fields, size, centre and bounds, then each link record
// (real parents first, then placeholders). Report-only checks read link paths only within
// the joints their blocks hold, and leave a record they cannot read safely alone.

#include "ViewModel/VNodeCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Bn/io/VisualFieldNames.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "Face/FieldChecks.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"

// Validates one visual node and, when asked, mends it. CheckVNodeFor_vn rejects a null or mistyped
// record, then runs a VNodeChecker in a fixed order: owners, fields, bounds, links. The owner step
// fills view_ and real_, which the later steps test before they use the view or the node. When a
// size was just replaced or a centre is missing, the field step hands the node to placement and
// turns the bounds step off. Errors are gathered in a recordcheck_bn, whose verdict is the result.
const char* vnodename_vn(const vnode* vnd) {
    const bnode* node = vnd ? vnd->real : nullptr;
    return node && TYPEOF(node) == BNODE_TYPE && node->var.name ? node->var.name : "?";
}

std::string checklabel_vn(const char* outer, const char* inner) {
    constexpr int CUT = 15;
    // One element more than CUT leaves room for the terminating zero.
    char a[CUT + 1], b[CUT + 1];
    strncpyellipsis_ut(a, outer ? outer : "", CUT);
    strncpyellipsis_ut(b, inner ? inner : "", CUT);
    return std::string(a) + ":" + b;
}

namespace {

const char* const VNODE_WORD = "VISUAL node";

// Field numbers of the visual node field list.
enum : int {
    // These values index VNodeFieldNames_bn, so they must stay in step with the order of that
    // table.
    CENTER_FIELD = 0,
    SIZE_FIELD = 1,
    DISPFORM_FIELD = 3,
    FONT_FIELD = 4,
    HIDDEN_FIELD = 6,
    HEIGHT_FIELD = 7,
    LINKS_FIELD = 8,
    REAL_FIELD = 11,
    NET_FIELD = 12,
    BOUNDS_FIELD = 13,
};

// Marks a report made by a repair; permanent standard reports are shared and never marked.
void setfix(rept* report, int32_t state) {
    // A null report is normal here: silent runs pass one when they mend without a message.
    if (report && !report->IsPermanent()) report->fixstate = state;
}

// A bool whose byte is neither 0 nor 1 cannot legally be read as a bool, so the check gets the raw
// byte instead.
uint8_t* flagbyte(bool* flag) { return reinterpret_cast<uint8_t*>(flag); }

const char* fieldname(int field) { return VNodeFieldNames_bn[field]; }

class VNodeChecker {
  public:
    // The checker keeps the reference to check and the placement pointer without owning them, so
    // both must outlive it.
    VNodeChecker(vnode* vnd, recordcheck_bn& check, bool repair, bool silent,
                 vnodeplacement_vn* placement)
        : vnd_(vnd), check_(check), repair_(repair), silent_(silent), placement_(placement) {}

    // Owners must come first, since the other steps rely on the pointers it accepts. The abort
    // state is asked again before each later step, so an aborted check changes nothing more.
    void Run(int32_t pass) {
        checkowners();
        if (pass != 2 && !stopped()) checkfields();
        // Bounds follow from centre and size, so they are left alone while either still awaits
        // placement. Links are checked regardless, because checklinks makes its own test of what
        // is placed.
        if (!stopped() && !skipbounds_) checkbounds();
        if (!stopped()) checklinks();
    }

  private:
    // Aborted is a static member, so the answer belongs to the checking as a whole and not to this
    // node's check_.
    bool stopped() const { return recordcheck_bn::Aborted(); }
    // Silent runs make missing parts even without repair. Corrections of parts that exist but are
    // wrong mostly test repair_ alone, so the two conditions are not interchangeable.
    bool mending() const { return repair_ || silent_; }
    const char* label() const { return checkobject_sy; }


    // The report bypasses check_, so neither its Error nor its Count sees it. The format attribute
    // counts the hidden this argument, which makes fmt the third and the first variadic argument
    // the fourth.
    rept* notice(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4) {
        va_list args;
        va_start(args, fmt);
        rept* report = vmessage_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy, num, fmt, args);
        va_end(args);
        return report;
    }

    void placelater() {
        if (placement_) placement_->pending = true;
    }

    // ---- Owners ----

    void checkowners() {
        // A null view is not reported here; checksizealone deals with it. A null node is an error
        // at once.
        view_ = vnd_->net;
        if (view_ && TYPEOF(view_) != VNET_TYPE) {
            check_.Error(ERROR_SY(viewmodelreport::VNodeViewBadType), VNODE_WORD, label(),
                         fieldname(NET_FIELD));
            // Clearing the checker's copy keeps later steps from following a pointer of the wrong
            // type. The node's own field keeps its value, in repair mode too.
            view_ = nullptr;
        }
        real_ = vnd_->real;
        if (!real_) {
            check_.Error(ERROR_SY(viewmodelreport::VNodeWithoutReal), VNODE_WORD, label(),
                         fieldname(REAL_FIELD));
        } else if (TYPEOF(real_) != BNODE_TYPE) {
            check_.Error(ERROR_SY(viewmodelreport::VNodeRealBadType), VNODE_WORD, label(),
                         fieldname(REAL_FIELD));
            real_ = nullptr;
        }
    }

    // ---- Fields, size and centre (pass 1) ----

    void checkfields() {
        check_.Count(checkenum(&vnd_->dispform, 4, 0, NUM_NODEDISPS_vn, DEFAULT_NODEDISP,
                               viewmodelreport::VNodeDispFormBad.num, DISPFORM_FIELD));
        check_.Count(checkbool(flagbyte(&vnd_->hidden), 0, viewmodelreport::VNodeHiddenBad.num,
                               HIDDEN_FIELD));
        // A null font is legal and skipped.
        if (vnd_->font)
            check_.Count(CheckFontField_fc(&vnd_->font, DefaultNodeFont_vn,
                                           viewmodelreport::VNodeFontBad.num, FONT_FIELD));
        // Ownership must hold in both directions: the node named by this record has to list it
        // among its visual nodes, and the view below likewise. A broken back link is reported but
        // not mended here.
        if (real_ && !(real_->vns && real_->vns->has_member(vnd_)))
            check_.Error(ERROR_SY(viewmodelreport::VNodeNotInNodeList), VNODE_WORD, label(),
                         fieldname(REAL_FIELD));
        if (view_ && !view_->nodes.has_member(vnd_))
            check_.Error(ERROR_SY(viewmodelreport::VNodeNotInViewList), VNODE_WORD, label(),
                         fieldname(NET_FIELD));
        // Heights order the nodes within a view, so without a view there is nothing to check. The
        // lowest legal height, 1, is also the fallback.
        if (view_)
            check_.Count(checkint(&vnd_->height, 1, INT32_MAX, 1,
                                  viewmodelreport::VNodeHeightBad.num, HEIGHT_FIELD));
        // The checks above may have aborted the run, and what follows can alter the size or the
        // centre.
        if (stopped()) return;
        const bool resized = view_ ? checksizeinview() : checksizealone();
        if (resized) {
            // The centre is left to the placement that follows.
            placelater();
            // The old bounds belong to the old size and the centre may still move, so comparing
            // them now would give misleading reports.
            skipbounds_ = true;
        } else {
            checkcentre();
        }
    }

    // True when the size changed.
    bool checksizeinview() {
        bool resized = false;
        // A -1 in either half marks the whole size as unset.
        if (vnd_->size.x == -1 || vnd_->size.y == -1) {
            rept* report = silent_ ? nullptr
                                   : check_.Error(ERROR_SY(viewmodelreport::VNodeSizeUnset),
                                                  fieldname(SIZE_FIELD), VNODE_WORD, label());
            // A reporting check stops here, so the range check below does not report the same
            // unset size a second time.
            if (!mending()) return false;
            vnd_->ComputeSize();
            setfix(report, WAS_FIXED);
            // Remembered separately, because the computed size may pass the range check and leave
            // no report to show that it changed.
            resized = true;
        }
        const rect& drawing = view_->drawingbnds;
        const int32_t width = drawing.right - drawing.left, height = drawing.bottom - drawing.top;
        // The fallback of 50 by 20 is cut to the drawing so that it is legal itself: in a drawing
        // 30 wide and 600 high it becomes 30 by 20.
        rept* report = check_.Count(checkcoord(&vnd_->size, 0, 0, width, height,
                                               std::min(width, 50), std::min(height, 20),
                                               viewmodelreport::VNodeSizeBad.num, SIZE_FIELD));
        // A range report means a changed size only under repair_, while a computed size counts in
        // silent mode as well.
        return resized || (report && repair_);
    }

    bool checksizealone() {
        if (!silent_) internalerror_sy(INTERNAL_SY(viewmodelreport::VNodeWithoutView));
        // With no drawing to set the limits, the largest drawing coordinate serves as the upper
        // bound on both axes.
        rept* report =
            check_.Count(checkcoord(&vnd_->size, 0, 0, MAX_DRAWING_COORD, MAX_DRAWING_COORD, 50, 20,
                                    viewmodelreport::VNodeSizeWithoutViewBad.num, SIZE_FIELD));
        return report && repair_;
    }

    void checkcentre() {
        coord& center = vnd_->center;
        // As with the size, -1 in either half means not set.
        if (center.x == -1 || center.y == -1) {
            if (!silent_) {
                rept* report = check_.Error(ERROR_SY(viewmodelreport::VNodeCenterUnset),
                                            fieldname(CENTER_FIELD), VNODE_WORD, label());
                // The report is kept so that the caller can mark it once the node has been placed;
                // it is not marked as fixed here.
                if (placement_ && report) placement_->unsetcentres.push_back(report);
            }
            if (mending()) {
                // No centre is invented here. Bounds built around -1 would be meaningless, so they
                // are skipped until the node has a place.
                placelater();
                skipbounds_ = true;
            }
            return;
        }
        const coord size = vnd_->size;
        // With a view, the centre itself must lie in the drawing. Without one, half the size is
        // kept free on each side: a 50 by 20 node needs its centre at x 25 or more and y 10 or
        // more.
        rect allowed = view_ ? view_->drawingbnds
                             : rect{size.x / 2, size.y / 2, MAX_DRAWING_COORD - size.x / 2,
                                    MAX_DRAWING_COORD - size.y / 2};
        rect box;
        box.fromcenter(center.x, center.y, size.x, size.y);
        coord shift{0, 0};
        // The shift that brings the node's box inside is added to the centre to form the fallback.
        // It has no effect on a centre that already passes the range check.
        box.moveinside(&shift, view_ ? view_->drawingbnds : fullrect);
        check_.Count(checkcoord(&center, allowed.left, allowed.top, allowed.right, allowed.bottom,
                                center.x + shift.x, center.y + shift.y,
                                viewmodelreport::VNodeCenterBad.num, CENTER_FIELD));
    }

    // ---- Bounds ----

    void checkcorner(int32_t* x, int32_t* y, int32_t wantx, int32_t wanty, const ReportDef& wrong) {
        // The match must be exact, with no tolerance. A silent run then overwrites the corner
        // without a report, whether or not repair is on.
        if (*x == wantx && *y == wanty) return;
        if (silent_) {
            *x = wantx;
            *y = wanty;
            return;
        }
        // The two halves are separate fields of a rect, so they travel through a temporary coord.
        // Lower limit, upper limit and fallback are all the wanted point, which makes any other
        // value out of range.
        coord corner{*x, *y};
        check_.Count(
            checkcoord(&corner, wantx, wanty, wantx, wanty, wantx, wanty, wrong.num, BOUNDS_FIELD));
        *x = corner.x;
        *y = corner.y;
    }

    void checkbounds() {
        rect& b = vnd_->bounds;
        const coord c = vnd_->center, s = vnd_->size;
        // Halving is integer division, so an odd size puts the spare unit on the right or lower
        // side.
        checkcorner(&b.left, &b.top, c.x - s.x / 2, c.y - s.y / 2,
                    viewmodelreport::VNodeBoundsUpperLeftBad);
        // Measured from the upper left corner, after its possible correction, so that the width
        // equals the size exactly. Centre 100 and size 51 give left 75 and right 126, where adding
        // half the size to the centre would give 125.
        checkcorner(&b.right, &b.bottom, b.left + s.x, b.top + s.y,
                    viewmodelreport::VNodeBoundsLowerRightBad);
    }

    // ---- Links ----

    static bool placed(const vnode* vnd) { return vnd->center.x != -1 && vnd->center.y != -1; }

    void checklinks() {
        // Without its node and view a visual node has no parents to check links against.
        if (!real_ || !view_) return;
        const int32_t n = vnd_->NumPreds();
        if (n <= 0) return;
        // Routing needs the position of each connected parent. If one is missing or unplaced, the
        // node asks for placement and none of its links are examined in this run; placeholders
        // have no parent to wait for.
        for (int32_t i = 0; i < n; ++i) {
            const vnode* parent = vnd_->IsDisconn(i) ? nullptr : vnd_->Pred(i);
            if (!vnd_->IsDisconn(i) && !(parent && placed(parent))) return placelater();
        }
        if (!vnd_->links) {
            rept* report = silent_ ? nullptr
                                   : check_.Error(ERROR_SY(viewmodelreport::VNodeWithoutLinks),
                                                  VNODE_WORD, label(), fieldname(LINKS_FIELD));
            if (!mending()) return;
            // The new entries are empty, so the loop below finds each link missing and builds it
            // through checklink.
            setlinkcount(n);
            setfix(report, WAS_PATCHED);
        } else if (vnd_->numlinks != n && mending()) {
            // A differing count gets no report of its own; entries added here show up as missing
            // links in the loop.
            setlinkcount(n);
        }
        // Two sweeps over the same indexes: with a placeholder at 1 among three parents, the order
        // is 0, 2, 1. The index i keeps its parent position in both.
        for (bool stubs : {false, true})
            for (int32_t i = 0; i < n && !stopped(); ++i)
                if (vnd_->IsDisconn(i) == stubs) checklink(i);
    }

    // The link array gets exactly one entry per parent: missing ones empty, extra records freed.
    void setlinkcount(int32_t n) {
        vnlink** old = vnd_->links;
        const int32_t oldcount = vnd_->numlinks;
        // The old array is detached first and stays reachable through old alone, so the allocation
        // starts from a node without links.
        vnd_->links = nullptr;
        vnd_->numlinks = 0;
        NewVNodeLinkArray_vn(vnd_, n);
        for (int32_t i = 0; i < oldcount; ++i) {
            // Records move by pointer and are not copied. Going from 3 entries to 2, the first two
            // pass to the new array and the third is freed.
            if (i < n) vnd_->links[i] = old[i];
            else FreeVLink_vn(old[i]);
        }
        // Frees only the pointer array, as its records have been handed over or freed by now.
        freemem_ut(old);
    }

    struct LinkNames {
        // Counts from 1 for messages, while the code indexes links from 0. The two names are
        // borrowed pointers and are not freed here.
        int32_t num;
        const char* parent;
        const char* child;
    };

    void checklink(int32_t i) {
        const vnode* parent = vnd_->IsDisconn(i) ? nullptr : vnd_->Pred(i);
        // A placeholder's parent shows as "*", which keeps it apart from the "?" of a parent whose
        // name cannot be given.
        const LinkNames names{i + 1, parent ? vnodename_vn(parent) : "*", vnodename_vn(vnd_)};
        vnlink* link = vnd_->Link(i);
        if (!link) {
            rept* report = silent_ ? nullptr
                                   : check_.Error(ERROR_SY(viewmodelreport::LinkMissing), names.num,
                                                  names.parent, names.child);
            if (!mending()) return;
            // Building the record stores it in the node, so it is fetched again afterwards. If
            // there is still none, the report stays unmarked and the link is given up.
            vnd_->RouteLink(i);
            link = vnd_->Link(i);
            if (!link) return;
            setfix(report, WAS_PATCHED);
        }
        checksharing(link, names);
        // A width belongs to a link and not to a numbered field of the node, hence field -1 and a
        // message text of its own with the link's names.
        check_.Count(checkint(&link->linewidth, 0, MAX_DRAWING_COORD, 1,
                              viewmodelreport::LinkWidthBad.num, -1,
                              viewmodelreport::LinkWidthBad.text, names.num, names.parent,
                              names.child, link->linewidth));
        // The steps below index the path by numsegs, so they may run only once that count is known
        // to fit the block.
        if (!checksegments(link, names)) return;
        if (!link->routed()) {
            // An unrouted path is no fault: it is routed by a repair and otherwise left.
            if (!repair_) return;
            // The returned pointer must replace the old one, since it is looked up afresh after
            // routing.
            link = route(i, link, names);
            if (!link) return;
        }
        // The order matters: the ends are corrected first, then all joints are pulled into the
        // drawing, and the bounds come last because they are derived from the final joints. A
        // placeholder has no parent to measure the start against.
        if (parent) checkstart(link, parent, names);
        checkend(link, names);
        checkjoints(link, names);
        checklinkbounds(link, names);
    }

    void checksharing(vnlink* link, const LinkNames& names) {
        if (link->shareseg == 0) return;
        rept* report = check_.Error(ERROR_SY(viewmodelreport::LinkSharesSegments), names.num,
                                    names.parent, names.child, link->shareseg);
        // Tested on repair_ alone, so a silent run without repair reports the sharing and leaves
        // it.
        if (!repair_) return;
        link->shareseg = 0;
        setfix(report, WAS_PATCHED);
    }

    // 1..16383 segments, all of whose joints the path's block holds. False when the count
    // stays wrong, so that nothing past it is read.
    bool checksegments(vnlink* link, const LinkNames& names) {
        // The capacity comes from the memory block itself and not from the record's count, which
        // is the value under suspicion. A null path holds no joints.
        const int64_t points = link->path ? static_cast<int64_t>(blocksize_ut(link->path) / sizeof(coord)) : 0;
        const int32_t n = link->numsegs;
        // A path of n segments has n + 1 joints, so 3 segments need room for 4.
        if (n >= 1 && n <= MAX_VLINK_SEGS && int64_t{n} + 1 <= points) return true;
        rept* report = check_.Error(ERROR_SY(viewmodelreport::LinkSegmentsBad), names.num,
                                    names.parent, names.child, n);
        if (!repair_) return false;
        // One segment is the smallest legal path. When the block already holds two joints they are
        // kept as they are; otherwise it is resized to two and both are set to -1.
        link->numsegs = 1;
        if (points < 2) {
            link->path = static_cast<coord*>(renewmem_ut(link->path, 2 * sizeof(coord)));
            link->path[0] = coord{-1, -1};
            link->path[1] = coord{-1, -1};
        }
        // Only segment 0 is left, so a label attached to a later one would refer past the end of
        // the path.
        if (link->labelposn) link->labelposn->seg = 0;
        setfix(report, WAS_PATCHED);
        return true;
    }

    vnlink* route(int32_t i, vnlink* link, const LinkNames& names) {
        // A path not yet routed is expected to have a single segment; another count is reported
        // and reset before routing starts.
        if (link->numsegs != 1) {
            rept* report = check_.Error(ERROR_SY(viewmodelreport::LinkPathUndefined), names.num,
                                        names.parent, names.child, link->numsegs);
            link->numsegs = 1;
            setfix(report, WAS_PATCHED);
        }
        // A placeholder link has no parent node to fit its start to, so it takes the stub route.
        // For a real parent the ends are fitted before the link is renewed.
        if (vnd_->IsDisconn(i)) {
            vnd_->RouteStubLink(i, true);
        } else {
            FitVLinkEnds_vn(link, vnd_, i, true, true);
            RenewVLink_vn(vnd_, i);
        }
        return vnd_->Link(i);
    }

    // How far a link end may lie from its node's centre: the node's size plus half the
    // larger grid step plus 11.
    bool near(coord end, const vnode* node) const {
        // Grid steps of 10 and 20 give a slack of 20 / 2 + 11 = 21, so a node 50 wide accepts an
        // end up to 71 from its centre horizontally.
        const double slack = std::max(view_->gridspace[0], view_->gridspace[1]) / 2 + 11;
        // Widened before subtracting, because the difference of two extreme 32-bit coordinates
        // would overflow.
        const int64_t dx = std::abs(int64_t{end.x} - node->center.x);
        const int64_t dy = std::abs(int64_t{end.y} - node->center.y);
        return !(dx > node->size.x + slack || dy > node->size.y + slack);
    }

    void checkstart(vnlink* link, const vnode* parent, const LinkNames& names) {
        const coord start = link->path[0];
        if (near(start, parent)) return;
        rept* report = notice(NOTICE_SY(viewmodelreport::LinkStartsFar), names.num, names.parent,
                              names.child, start.x, start.y, parent->center.x, parent->center.y);
        if (!repair_) return;
        // The new start lies on the parent's outline, aimed at this node's centre. Later joints
        // stay where they are.
        link->path[0] = parent->OutlinePoint(vnd_->center.x, vnd_->center.y);
        setfix(report, WAS_PATCHED);
    }

    void checkend(vnlink* link, const LinkNames& names) {
        // The last joint has index numsegs, not numsegs - 1.
        const coord end = link->path[link->numsegs];
        if (near(end, vnd_)) return;
        rept* report = notice(NOTICE_SY(viewmodelreport::LinkEndsFar), names.num, names.parent,
                              names.child, end.x, end.y, vnd_->center.x, vnd_->center.y);
        if (!repair_) return;
        // The end is aimed at the joint before it, so the last segment keeps its direction of
        // approach. With one segment that joint is the start, which checkstart may just have
        // moved; this is why the start is checked first.
        const coord before = link->path[link->numsegs - 1];
        link->path[link->numsegs] = vnd_->OutlinePoint(before.x, before.y);
        setfix(report, WAS_PATCHED);
    }

    // A joint outside the drawing is an error to a check that only reports; a repair puts
    // it back inside, which leaves nothing wrong, so a save's check that mends it never
    // refuses the net for it.
    void checkjoints(vnlink* link, const LinkNames& names) {
        const rect& drawing = view_->drawingbnds;
        // Both ends are included, hence the <= against numsegs.
        for (int32_t j = 0; j <= link->numsegs && !stopped(); ++j) {
            coord& joint = link->path[j];
            coord inside;
            // Each coordinate is clamped on its own: with a right edge of 600, a joint at x 650
            // goes to 600 and keeps a legal y. An unchanged result means that the joint was
            // inside.
            clampcoordrect(&inside, joint.x, joint.y, drawing);
            if (inside.x == joint.x && inside.y == joint.y) continue;
            if (!repair_) {
                check_.Error(ERROR_SY(viewmodelreport::LinkJointOutside), j, names.num,
                             names.parent, names.child, joint.x, joint.y);
                continue;
            }
            // The entry's severity is the reporting check's; a repair makes the same report a
            // notice.
            const ReportDef& mended = viewmodelreport::LinkJointOutside;
            rept* report = notice(mended.num, mended.text, j, names.num, names.parent, names.child,
                                  joint.x, joint.y);
            joint = inside;
            setfix(report, WAS_PATCHED);
        }
    }

    void checklinkbounds(vnlink* link, const LinkNames& names) {
        // VLinkBounds_vn writes its result into the link, so the old rectangle must be saved
        // first, both for the comparison and to be put back.
        const rect stored = link->bounds;
        VLinkBounds_vn(link);
        const rect& b = link->bounds;
        if (stored.left == b.left && stored.top == b.top && stored.right == b.right && stored.bottom == b.bottom)
            return;
        rept* report =
            silent_ ? nullptr
                    : check_.Error(ERROR_SY(viewmodelreport::LinkBoundsWrong), names.num,
                                   names.parent, names.child, stored.left, stored.top, stored.right,
                                   stored.bottom, b.left, b.top, b.right, b.bottom);
        // Only a repair keeps the recomputed bounds. Any other run, silent ones included, restores
        // the stored rectangle so that checking leaves the link as it was.
        if (repair_) setfix(report, WAS_PATCHED);
        else link->bounds = stored;
    }

    vnode* vnd_;
    recordcheck_bn& check_;
    bool repair_;
    bool silent_;
    // May be null, in which case requests for placement are dropped.
    vnodeplacement_vn* placement_;
    vnet* view_ = nullptr;
    bnode* real_ = nullptr;
    // Set during a run and not cleared again, so a checker serves a single Run.
    bool skipbounds_ = false;
};

// The record name: the view's and the node's names, "-" without a view.
std::string vnodelabel(const vnode* vnd) {
    const vnet* view = vnd->net;
    // The types are tested here because the label is built before checkowners has run. A view
    // named "Main" whose node is missing or mistyped gives "Main:".
    if (!view || TYPEOF(view) != VNET_TYPE) return "-";
    const bnode* node = vnd->real && TYPEOF(vnd->real) == BNODE_TYPE ? vnd->real : nullptr;
    return checklabel_vn(view->name, node ? node->var.name : nullptr);
}

}  // namespace

bool CheckVNodeFor_vn(vnode* vnd, int32_t pass, bool show, bool repair, bool silent,
                      vnodeplacement_vn* placement) {
    // Built before the record is validated, because the check needs a name from the start. Being
    // declared ahead of check, the string outlives it, and so does the pointer from c_str.
    const std::string label = vnd && TYPEOF(vnd) == VNODE_TYPE ? vnodelabel(vnd) : "-";
    recordcheck_bn check(VNodeFieldNames_bn, VNODE_WORD, label.c_str(), repair, show);
    // Nothing can be read from a null record, so the result is false whatever the check has
    // counted. The same goes for a wrong type below.
    if (!vnd) {
        check.Count(showerror_sy(ERROR_SY(viewmodelreport::VNodeNull), VNODE_WORD));
        return false;
    }
    if (TYPEOF(vnd) != VNODE_TYPE) {
        check.Count(showerror_sy(ERROR_SY(viewmodelreport::VNodeBadType), VNODE_WORD,
                                 static_cast<int>(TYPEOF(vnd))));
        return false;
    }
    VNodeChecker(vnd, check, repair, silent, placement).Run(pass);
    return check.Passed();
}

bool CheckVNode_vn(vnode* vnd, int32_t pass, bool show, bool repair, bool silent) {
    // For callers that do not place nodes: requests for placement and the collected centre reports
    // go into this local and are discarded on return.
    vnodeplacement_vn placement;
    return CheckVNodeFor_vn(vnd, pass, show, repair, silent, &placement);
}
