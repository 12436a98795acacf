// The save's display question and the windows of a net read, over the engine's save and
// read, which ask nothing of the views and open nothing.

#include "ViewModel/NetFileCommands.h"

#include "Bn/io/NetFiles.h"
#include "Face/Messages.h"
#include "NetModel/Net.h"
#include "ViewModel/ViewFiles.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Each view whose display information is not in a file asks whether to include it (yes
// without user interaction): a yes is kept, a no holds for the save under way alone.
void askincludedisplay(bnet* net) {
    if (!net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i) {
        vnet* view = net->visnet->items[i];
        if (view->filehasvis) continue;
        view->filehasvis = AskYesNo_fc(
            true, "Do you want to include the display information when saving this network?");
        view->visdeclined = !view->filehasvis;
    }
}

} // namespace

void SaveNetFile_vn(bnet* net, std::string* filename, bool saveas) {
    SaveNetFile_bn(net, filename, saveas, askincludedisplay);
}

bnet* ReadNetFileAt_vn(const char* path, int32_t mode) {
    bnet* net = ReadNetFileAt_bn(path, mode);
    if (net && mode == READ_FOR_WINDOWS) OpenViewWindows_vn(net);
    return net;
}
