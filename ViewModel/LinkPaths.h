// Link paths: the first route of a link (straight between the outlines, a loop for a node
// that is its own parent, a stub into free space for a parent placeholder), the outline
// point of a node, refitting ends after moves, straightening, shifting, label placement
// and the undoable replacement of a link record (view step 6010). Joint 0 is the parent's
// end and joint numsegs the child's; every joint a route makes lies in the drawing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct vnlink;
struct vnode;
struct vnodelist;
struct vnundorec;

// The loop unit of a node that is its own parent, and the longest a stub may grow.
constexpr int32_t LOOP_UNIT_vn = 45;

// Fits the link's ends to the node outlines: the child end towards the parent's centre
// (straight link, both ends fitted, real parent) or the joint before it; the parent end
// (real parents only) towards this node's centre or joint 1.
void FitVLinkEnds_vn(vnlink* link, const vnode* vnd, int32_t index, bool parentend,
                     bool childend);

// Places the label of link `index` by the segment it names, or drops the label record
// when the link has no name.
void PlaceVLinkLabel_vn(vnode* vnd, int32_t index);

// RefitLinks and RouteLinks of every node of the list.
void RefitVNodesLinks_vn(const vnodelist* list, bool renewwidths);
void RouteVNodesLinks_vn(const vnodelist* list);

// The plain links (straight, each end on its node's outline towards the other's centre)
// into and out of some nodes, noted before the nodes change size: refitting each end on
// its own would aim it at the other's old end and leave the link a unit off plain, which
// the file then writes as a path of its own. `Refit` fits both ends of the noted links
// again, towards the centres.
class PlainLinks_vn {
  public:
    explicit PlainLinks_vn(const vnodelist* nodes);
    explicit PlainLinks_vn(vnode* vnd);
    void Refit() const;

  private:
    void note(vnode* vnd);
    std::vector<std::pair<vnode*, int32_t>> links_;
};

// Installs `newlink` as link `index` of the node, keeping the old record in a new 6010
// view undo record, and renews the view's stamp.
void ReplaceVLinkUndoable_vn(vnlink* newlink, vnode* vnd, int32_t index);
// Swaps the record kept in a 6010 record with the node's: undoes and redoes alike.
void UndoReplaceVLink_vn(vnundorec* record);
