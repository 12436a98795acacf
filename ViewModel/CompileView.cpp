// Compiling a net from one of its views.

#include "ViewModel/CompileView.h"

#include "Basic/Error.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewRecords.h"

namespace {

bool isbeliefform(int32_t form) {
    return form == BELIEFBARS_NODEDISP || form == BELIEFLINE_NODEDISP || form == BELIEFMETER_NODEDISP;
}

bool showsbeliefs(const vnet* view) {
    for (int32_t i = 0; i < view->nodes.count; ++i)
        if (isbeliefform(view->nodes.items[i]->DispForm())) return true;
    return false;
}

}  // namespace

bool NetShowsBeliefs_vn(const vnet* view) {
    const bnet* net = view->rlnet;
    if (!net || !net->visnet) return showsbeliefs(view);
    for (int32_t v = 0; v < net->visnet->count; ++v)
        if (showsbeliefs(net->visnet->items[v])) return true;
    return false;
}

rept* CompileNetView_vn(vnet* view, bool optimize) {
    if (ASSERT_GIVES_UP_SY(view && view->rlnet)) return nullptr;
    bnet* net = view->rlnet;
    if (optimize) {
        ShowMessagesWindow_fc();
        ConsolePrintf_fc("\nCompiling...  Press Ctrl + Left Mouse Button when below values are satisfactory.\n\n");
    }
    rept* fault = CompileJunctionTree_bn(net, optimize, true, true);
    if (fault && fault->severity >= ERROR_SEV) return fault;
    bool redrawn = false;
    bool markswere = false;
    if (!NetShowsBeliefs_vn(view)) {
        markswere = view->HideMarks();
        view->SetDefDispForm(BELIEFBARS_NODEDISP);
        view->NoteChangeAll(true, 0, ALL_VNODE_CHANGES);
        redrawn = true;
    }
    if (net->autoupdate) {
        rept* update = UpdateBeliefs_bn(net, !redrawn, true, true);
        if (update && update->severity >= ERROR_SEV) fault = update;
    }
    if (markswere) view->ShowMarksLater();
    return fault && fault->severity >= ERROR_SEV ? fault : nullptr;
}
