// Fuzz target: the text net file reader over a string channel, with the view model, so that
// view blocks are read and checked, then the net's compile, findings and updates when it
// is small.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Basic/InChan.h"
#include "Bn/io/NetRead.h"
#include "ViewModel/ViewModel.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/NetRun.h"

namespace {

// Registered before the environment starts, as a program with views does.
const bool viewsregistered = [] {
    RegisterViewModel_vn();
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    const std::string text = FuzzText(data, size);
    inchanrec_sy* chan = openinchan_sy(text.c_str(), nullptr, FROM_STRING);
    bnet* net = chan ? ReadNetText_bn(chan, nullptr) : nullptr;
    closeinchan_sy(&chan);
    RunAndFreeNet(net, data, size);
    ClearFuzzReports();
    return 0;
}
