// Fuzz target: the case-file reader over a file (the input after its first byte, written to
// a file of this process) against a small net of every kind of node: the header in the
// adding mode and the case lines in the value mode the first byte chooses, then the index.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/evidence/Case.h"
#include "Bn/io/CaseFileIndex.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "fuzz/FuzzEnv.h"

namespace {

// Named and unnamed states, thresholds, state values and a bare real.
const char* const NET_TEXT = R"(// ~->[DNET-1]->~
bnet Cases {
node A { kind = NATURE; discrete = TRUE; states = (yes, no); parents = (); };
node B { kind = NATURE; discrete = TRUE; states = (Low, High); parents = (); };
node C { kind = NATURE; discrete = TRUE; numstates = 3; parents = (); };
node R { kind = NATURE; discrete = FALSE; levels = (0, 1, 3, 10); parents = (); };
node V { kind = NATURE; discrete = TRUE; states = (off, on); levels = (0, 1); parents = (); };
node X { kind = NATURE; discrete = FALSE; parents = (); };
};
)";

// The modes tried: the header's adding mode and the lines' value mode alike.
constexpr int32_t MODES[] = {DONT_ADD_NEW, 1, QUERY_ADD_NEW, ALWAYS_ADD_NEW};
// Lines read at most, so that one input stays quick.
constexpr int MAX_LINES = 2000;

const FuzzInputFile input("casefile", ".cas");

bnet* newnet() {
    inchanrec_sy* chan = openinchan_sy(NET_TEXT, nullptr, FROM_STRING);
    bnet* net = ReadNetText_bn(chan, nullptr);
    closeinchan_sy(&chan);
    return net;
}

void readcases(inchanrec_sy* chan, bnet* net, int32_t mode) {
    bndlist columns;
    int32_t idcolumn = -1, countcolumn = -1;
    std::string unknown;
    ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, mode == 1 ? DONT_ADD_NEW : mode, &unknown);
    Case icase;
    InitCase_bn(&icase, &columns, false);
    int64_t id = -1;
    double count = 1;
    for (int k = 0; k < MAX_LINES; ++k) {
        const int32_t result = ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, mode);
        if (result == NO_MORE_CASES || result == USER_ABORT) break;
    }
    FreeCaseValueArray_bn(&icase);
    columns.freearray();
}

void indexcases(inchanrec_sy* chan, bnet* net) {
    casefileindex* index = NewCaseFileIndex_bn(input.path());
    ReadIndexHeader_bn(index, chan, net, DONT_ADD_NEW, nullptr);
    IndexCases_bn(index, chan);
    SetNetCaseIndex_bn(net, index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    environ_pz* env = FuzzEnviron();
    ClearFuzzReports();
    if (size == 0 || !input.write(data + 1, size - 1)) return 0;
    const int32_t mode = MODES[data[0] % std::size(MODES)];
    bnet* net = newnet();
    filespec* fs = newfilespec_ut(newstr_ut(input.path()), env);
    if (net && OpenCaseFileForReading_bn(fs, false, nullptr)) {
        readcases(fs->chan, net, mode);
        indexcases(fs->chan, net);
    }
    freefilespec_ut(fs);
    if (net) FreeNetWithViews_bn(net);
    ClearFuzzReports();
    return 0;
}
