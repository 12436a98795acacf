// Fuzz target: a net file opened as the desktop opens it, with its views: read from a file
// for windows (a default view when it has none), checked and repaired, its visual nodes
// shaped, placed and drawn into their records by the view model with no display (belief
// bars lay out their rows and compute prior beliefs). Small nets are then laid out on a
// circle, compiled, given findings and updated, so that the views follow every change.

#include <cstddef>
#include <cstdint>

#include "Bn/io/NetFiles.h"
#include "NetModel/Net.h"
#include "ViewModel/Layout.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/NetRun.h"

namespace {

// Registered before the environment starts, as a program with views does.
const bool viewsregistered = [] {
    RegisterViewModel_vn();
    return true;
}();

const FuzzInputFile input("netviews", ".dne");

constexpr int32_t MAX_LAYOUT_NODES = 40;

void layoutviews(bnet* net) {
    for (int32_t i = 0; net->visnet && i < net->visnet->count; ++i) {
        vnet* view = net->visnet->items[i];
        if (view->nodes.count > 0 && view->nodes.count <= MAX_LAYOUT_NODES)
            PlaceVNodesOnCircle_vn(&view->nodes, view->drawingbnds, true, false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    if (!input.write(data, size)) return 0;
    bnet* net = ReadNetFileAt_bn(input.path(), READ_FOR_WINDOWS);
    if (net) layoutviews(net);
    RunAndFreeNet(net, data, size);
    ClearFuzzReports();
    return 0;
}
