// The view model's one way to the screen: drawing and erasing visual nodes, links and
// marks, the node drawers' drawing, and the window of a view all go through the installed
// view screen. The net window installs its own at start; with none installed no window
// exists, nothing is drawn, and the records change as they would with a window.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct bnode;
struct brush;
struct vnet;
struct vnode;
struct vnpart;

class ViewScreen_vn {
  public:
    virtual ~ViewScreen_vn() = default;

    // ---- Node drawers ----
    virtual void DrawPart(vnpart* part) { (void)part; }
    // Inverts the drawer's outline (the colour is passed on and ignored by the inversion).
    virtual void DrawPartOutline(vnpart* part, const brush* color) { (void)part, (void)color; }
    // The values changed: the node is drawn again by its window's next paint, if it shows.
    virtual void RedrawPartValues(vnpart* part) { (void)part; }

    // ---- Visual nodes and links ----
    virtual void DrawNode(vnode* vnd, bool linksin, bool linksout, const rect* clip) {
        (void)vnd, (void)linksin, (void)linksout, (void)clip;
    }
    virtual void EraseNode(vnode* vnd, bool asbox, bool linksin, bool linksout) {
        (void)vnd, (void)asbox, (void)linksin, (void)linksout;
    }
    virtual void DrawLink(vnode* vnd, int32_t i) { (void)vnd, (void)i; }
    virtual void EraseLink(vnode* vnd, int32_t i) { (void)vnd, (void)i; }
    // True while a printer page or a picture is drawn (not the screen).
    virtual bool DrawingOutput() { return false; }

    // ---- Selection marks: inverted (drawing them twice removes them), or painted over
    //      in the erase colour ----
    virtual void DrawSelectionMarks(vnet* view, bool invert) { (void)view, (void)invert; }
    // Inverts the mark of one selected node, or of one selected link (the child's parent i).
    virtual void InvertNodeMark(vnode* vnd) { (void)vnd; }
    virtual void InvertLinkMark(vnode* vnd, int32_t i) { (void)vnd, (void)i; }
    // Asks the window for a paint (no area added when one is pending).
    virtual void RequestPaint(vnet* view) { (void)view; }

    // ---- The window of a view ----
    virtual void OpenWindow(vnet* view) { (void)view; }
    virtual void RenewTitle(vnet* view) { (void)view; }
    virtual void InvalidateAll(vnet* view) { (void)view; }
    virtual void DrawingSizeChanged(vnet* view) { (void)view; }
    virtual void RefreshPageSize(vnet* view) { (void)view; }
    // The window's frame, scroll position and magnification into the view's records.
    virtual void KeepWindowState(vnet* view) { (void)view; }
    // The logical area the view's window shows; false, with the area untouched, when the
    // view has no window.
    virtual bool ShownArea(const vnet* view, rect* area) {
        (void)view, (void)area;
        return false;
    }
    // Closes the view's window as its Close command does; true when the view is gone.
    virtual bool CloseWindow(vnet* view, bool quitting, bool freenet) {
        (void)view, (void)quitting, (void)freenet;
        return false;
    }

    // ---- The description editor of a view ----
    // Whether its text was changed since it was opened or last taken.
    virtual bool DescriptionChanged(const vnet* view) {
        (void)view;
        return false;
    }
    // Its text becomes the net's description (an undoable change) when it differs.
    virtual void TakeDescription(vnet* view) { (void)view; }
    // ---- Table editors ----
    // Opens a table editor for the node, at the row of the parents' states when given.
    virtual void OpenProbEdit(bnode* node, const int32_t* parentstates) { (void)node, (void)parentstates; }
    // ---- A node's dialogs and table editors, which exist only with windows ----
    // Before (begin) or after the node's parents, states or discreteness change; false when
    // one of them stayed (the change is then not made).
    virtual bool NotifyNodeDialogs(int32_t kind, vnode* vnd, bool begin, bool ask) {
        (void)kind, (void)vnd, (void)begin, (void)ask;
        return true;
    }
    // Closes those of the visual node's node in its view.
    virtual void CloseNodeDialogs(vnode* vnd) { (void)vnd; }
};

// The installed view screen; one that does nothing until another is installed.
ViewScreen_vn& TheViewScreen_vn();
// NULL puts back the one that does nothing.
void SetViewScreen_vn(ViewScreen_vn* screen);
