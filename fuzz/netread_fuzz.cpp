// Fuzz target: the text net file reader over a string channel, then the net's compile,
// findings and updates when it is small.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Basic/InChan.h"
#include "Bn/io/NetRead.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/NetRun.h"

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
