// Fuzz target: the text net file reader over a file channel (the input written to a
// file of this process), then the net's compile, findings and updates when it is small.

#include <unistd.h>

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

const std::string& inputpath() {
    static const std::string path = "/tmp/tarvek-netfile-fuzz-" + std::to_string(getpid()) + ".dne";
    return path;
}

void removeinput() { std::remove(inputpath().c_str()); }

bool writeinput(const uint8_t* data, size_t size) {
    static const bool removed = std::atexit(removeinput) == 0;
    (void)removed;
    std::FILE* file = std::fopen(inputpath().c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    if (!writeinput(data, size)) return 0;
    inchanrec_sy* chan = openinchan_sy(inputpath().c_str(), "rb", FROM_FILE);
    bnet* net = chan ? ReadNetText_bn(chan, inputpath().c_str()) : nullptr;
    closeinchan_sy(&chan);
    RunAndFreeNet(net, data, size);
    ClearFuzzReports();
    return 0;
}
