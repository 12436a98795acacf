// Fuzz target: the foreign net readers. The first byte chooses the reader (XML, DSC, Hugin,
// DXPress, Ergo) and whether the file is parsed from memory or from the open file; the rest
// is the file. The net is then compiled, given findings and updated when it is small.

#include <cstddef>
#include <cstdint>

#include "Basic/File.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/NetRun.h"

namespace {

const FuzzInputFile input("foreign", "");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzEnviron();
    ClearFuzzReports();
    const int32_t type = XML_FILETYPE + data[0] % (ERGO_FILETYPE - XML_FILETYPE + 1);
    if (!input.write(data + 1, size - 1)) return 0;
    const int64_t limit = ForeignMemSourceLimit_bn;
    if (data[0] & 0x80) ForeignMemSourceLimit_bn = 0;
    bnet* net = ReadForeignNet_bn(input.path(), type);
    ForeignMemSourceLimit_bn = limit;
    RunAndFreeNet(net, data, size);
    ClearFuzzReports();
    return 0;
}
