// A net's views around its file: marks, stamps, the default view, windows and closing.
// Windows, description editors and dialogs come from the installed view screen; without
// one, closing a view is never refused and opening a window keeps only the record.

#include "ViewModel/ViewFiles.h"
#include "ViewModel/ViewScreen.h"

#include "NetModel/Net.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNBNFace.h"

namespace {

// A file gives a visual node's place and perhaps its size: the rest of its shape follows
// from its node, known only once the whole net is read. A node the file placed within the
// drawing stays where the file put it, though its box may reach past the drawing's edge:
// moved in, it would be saved one place further at every open and save. A centre outside
// the drawing is taken in; an unplaced node is left to the placement of the view check.
void shapefromfile(vnet* view) {
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        vnode* vnd = view->nodes.items[i];
        if (!vnd->sizegiven) vnd->ComputeSize();
        if (vnd->center.x == -1) continue;
        const rect& drawing = view->drawingbnds;
        const coord c = vnd->center;
        if (c.x >= drawing.left && c.x <= drawing.right && c.y >= drawing.top && c.y <= drawing.bottom)
            vnd->bounds.fromcenter(vnd->center.x, vnd->center.y, vnd->size.x, vnd->size.y);
        else
            vnd->ComputeBounds();
    }
}

}  // namespace

void MarkViewsSaved_vn(bnet* net, bool fromfile) {
    if (!net || !net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i) {
        vnet* view = net->visnet->items[i];
        if (fromfile) {
            view->filehasvis = true;
            shapefromfile(view);
        }
        view->savedstamp = view->curstamp;
        view->UpdateTitle();
    }
}

vnet* NewDefaultView_vn(bnet* net) {
    vnet* view = NewVNet_vn(FaceTemplateView_vn, nullptr);
    view->AttachRealNet(nullptr, net);
    view->filehasvis = false;
    return view;
}

void OpenViewWindows_vn(bnet* net) {
    if (!net || !net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i)
        net->visnet->items[i]->OpenWindow();
}

void NetAboutToBeWritten_vn(bnet* net) {
    if (!net || !net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i)
        if (net->visnet->items[i]->CommentEditor) TheViewScreen_vn().TakeDescription(net->visnet->items[i]);
}

namespace {

bool closeview(vnet* view) {
    // A window closes as its Close command closes it, which destroys the view.
    if (view->Window) return TheViewScreen_vn().CloseWindow(view, false, false);
    if (view->CommentEditor || view->numdialogs != 0) return false;
    FreeVNet_vn(view, true);
    return true;
}

}  // namespace

bool NetAboutToBeFreed_vn(bnet* net) {
    while (net->visnet && net->visnet->count > 0)
        if (!closeview(net->visnet->items[0])) return false;
    return true;
}
