// Fuzz target: the input's bytes choose a table road (threads, chunked tables), build a net
// with extreme and near-zero tables and drive finding operations on it (entries, additions,
// replacements, retractions, undo and redo, likelihoods extreme and near zero); after every
// step the net's beliefs and P(e) must agree with a twin net given the same findings and
// with the joint summed in double. A disagreement ends the process, as a crash would.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzEnv.h"
#include "support/FindingRoads.h"
#include "support/TableWalks.h"

namespace {

constexpr int32_t MAX_STEPS = 64;
constexpr int ROAD_THREADS[] = {1, 2, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    if (size == 0) return 0;
    const uint8_t road = data[0];
    ChoiceStream choices(data + 1, size - 1);
    FindingRoadsRun run;
    {
        // Chunked roads cut the tables as the tests' chunked walks do.
        TableWalkScope scope(ROAD_THREADS[road % 3], road & 4 ? SMALL_LARGE_TABLE : 0);
        run = RunFindingRoads(FuzzEnviron(), choices, MAX_STEPS);
    }
    ClearFuzzReports();
    if (!run.disagreement.empty()) {
        std::fprintf(stderr, "findings: %s\n", run.disagreement.c_str());
        std::abort();
    }
    return 0;
}
