// Change notices: stamps, who and when, and the notices to every view of a net.

#include "Bn/edit/ChangeStamps.h"

#include <ctime>

#include "Basic/Ticks.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"

namespace {

int64_t nowifzero(int64_t time) {
    // A time of 0 means now; other values are kept as given.
    return time != 0 ? time : static_cast<int64_t>(std::time(nullptr));
}

} // namespace

const char* CurrentUserName_bn() {
    return "";
}

void NoteNodeChanged_bn(bnode* node, int32_t kind, int64_t time) {
    if (!node || kind == NOTE_NONE) return;
    // Resolved here, before the net is told, so that node and net record the same time.
    time = nowifzero(time);
    node->whenchanged = time;
    node->whochanged = CurrentUserName_bn();
    if (node->innet) NoteNetChanged_bn(node->innet, kind, time);
}

void NoteNetChanged_bn(bnet* net, int32_t kind, int64_t time) {
    if (!net || kind == NOTE_NONE) return;
    if (kind == NOTE_FINDING) {
        // A finding renews only secondstamp; curstamp keeps its value, and the titles are not
        // refreshed.
        newtik_ut(&net->secondstamp);
    } else {
        // Read before the stamp is renewed, since afterwards the earlier state is lost. Titles are
        // refreshed only when the net was unmodified until now.
        const bool wasmodified = net->IsModified();
        newtik_ut(&net->curstamp);
        net->secondstamp = net->curstamp;
        if (!wasmodified) UpdateViewTitles_vn(net);
    }
    net->statsvalid = false;
    net->whochanged = CurrentUserName_bn();
    net->whenchanged = nowifzero(time);
    // Requested after the stamps and statsvalid are set, so the update works on a net already
    // marked as changed.
    InferenceServices_bn().AutoUpdateBeliefs_bn(net, net->autoupdatemode);
}

void UpdateViewTitles_vn(bnet* net) {
    if (!net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i)
        ViewServices_bn().UpdateTitle_vn(net->visnet->items[i]);
}

void RedrawNetViews_vn(bnet* net) {
    if (!net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i)
        ViewServices_bn().Redraw_vn(net->visnet->items[i]);
}
