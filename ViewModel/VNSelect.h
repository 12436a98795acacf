// A view's selection: visual nodes or links, never both, and the state of its drawn marks
// (`hilited`). Marks are drawn by inverting, so each change made while they show draws or
// removes the marks it touches; without a window nothing is drawn and only the state moves.
#pragma once

#include "ViewModel/ViewRecords.h"

void SelectVNodes_vn(const vnodelist* list);
// The view takes over the list's storage as its node selection (which must be empty); an
// empty list is freed and nothing changes.
void SetNodeSelection_vn(vnodelist* list);
void ClearNodeSelection_vn(vnet* view);
void ClearLinkSelection_vn(vnet* view);
void SelectLink_vn(vnode* vnd, int32_t index);
void UnselectLink_vn(vnode* vnd, int32_t index);
void SetLinkSelection_vn(vlinklist* list);
// Drops every selection entry of the visual node (its node mark and its links).
void DropFromSelection_vn(vnode* vnd);

// Takes the view's selection marks down for a scope; marks that were up (or any, with
// `always`) are asked for again at the next paint on every way out, a thrown report included.
class MarksDown_vn {
  public:
    explicit MarksDown_vn(vnet* view, bool always = false)
        : view_(view), shown_(view && view->HideMarks()), always_(always) {}
    ~MarksDown_vn() {
        if (view_ && (shown_ || always_)) view_->ShowMarksLater();
    }
    MarksDown_vn(const MarksDown_vn&) = delete;
    MarksDown_vn& operator=(const MarksDown_vn&) = delete;

  private:
    vnet* view_;
    bool shown_;
    bool always_;
};
