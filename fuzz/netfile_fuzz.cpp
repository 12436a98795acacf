// Fuzz target: the text net file reader over a file channel (the input written to a
// file of this process), then the net's compile, findings and updates when it is small.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Basic/InChan.h"
#include "Bn/io/NetRead.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/NetRun.h"

namespace {

const FuzzInputFile input("netfile", ".dne");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    if (!input.write(data, size)) return 0;
    inchanrec_sy* chan = openinchan_sy(input.path(), "rb", FROM_FILE);
    bnet* net = chan ? ReadNetText_bn(chan, input.path()) : nullptr;
    closeinchan_sy(&chan);
    RunAndFreeNet(net, data, size);
    ClearFuzzReports();
    return 0;
}
