// The long-session benchmark: a net read with its window on the headless backend, compiled,
// then N finding cycles (a state finding entered and retracted on one node, the window's
// posted work delivered after each) as a user's or a client's session makes them. Prints,
// for the cycles around 10, 2000 and the last, the milliseconds a cycle took and the heap in
// use and the resident size then (the time the median of the cycles just before), and the
// heap after the net is freed:
//   longsession [NET [NODE [CYCLES]]]     (asia, smoking, 10000)
// A session whose window keeps something per change shows it as heap growing with the
// cycles and cycles growing slower. bench/longsession.sh runs it, then the same loop over
// the bus against the program itself.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Bn/api/FindingsApi.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/headless/Headless.h"
#include "BenchWindows.h"
#include "App/Documents.h"

namespace {

// The program's windows over the headless backend, as the program sets them up.
void startwindows() {
    static char name[] = "longsession";
    static char* argv[] = {name, nullptr};
    platform::startPlatform(platform::headless::make({}), 1, argv);
    StartBenchWindows("longsession", {1000, 800});
}

// Delivers what is posted, never waiting; the headless backend's record of drawing (kept
// for tests to inspect) is dropped, so that only the program's own memory counts.
void drain() {
    platform::Message m;
    while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, true)) platform::deliver(m);
    platform::headless::inspect::clearRecords();
}

size_t heapinuse() { return mallinfo2().uordblks; }

long residentkb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* netsdir = std::getenv("TARVEK_NETS_DIR");
    const std::string path = argc > 1 ? argv[1] : std::string(netsdir ? netsdir : TARVEK_BENCH_NETS_DIR) + "/asia.dne";
    const char* nodename = argc > 2 ? argv[2] : "smoking";
    const int32_t cycles = argc > 3 ? std::max(2010, std::atoi(argv[3])) : 10000;

    startwindows();
    bnet* net = ReadNetWithWindows_fc(path.c_str());
    if (!net || !net->visnet || net->visnet->count == 0) {
        std::fprintf(stderr, "longsession: couldn't open %s with a window\n", path.c_str());
        return 1;
    }
    vnet* view = net->visnet->items[0];
    if (CompileNetView_vn(view, false) != nullptr) {
        std::fprintf(stderr, "longsession: couldn't compile %s\n", path.c_str());
        return 1;
    }
    bnode* node = FindNodeNamed_bn(nodename, net);
    if (!node) {
        std::fprintf(stderr, "longsession: %s has no node %s\n", path.c_str(), nodename);
        return 1;
    }
    drain();
    std::printf("net %s, node %s, %d cycles with a window (headless)\n", path.c_str(), nodename, cycles);
    const size_t heapstart = heapinuse();
    std::printf("start: heap %.1f KB, resident %ld KB\n", heapstart / 1024.0, residentkb());
    // Each reported cycle's time is the median of the 51 cycles that end with it (from the
    // first at the start), so that a moment of load on a shared machine does not count.
    const std::vector<int32_t> reported{10, 2000, cycles};
    using clock = std::chrono::steady_clock;
    std::vector<double> recent;
    for (int32_t cycle = 1; cycle <= cycles; ++cycle) {
        const auto begin = clock::now();
        EnterFinding_bn(node, 0);
        drain();
        RetractNodeFindings_bn(node);
        drain();
        recent.push_back(std::chrono::duration<double, std::milli>(clock::now() - begin).count());
        if (recent.size() > 51) recent.erase(recent.begin());
        if (std::find(reported.begin(), reported.end(), cycle) == reported.end()) continue;
        std::vector<double> sorted = recent;
        std::sort(sorted.begin(), sorted.end());
        std::printf("cycle %d: %.3f ms a cycle, heap %+.1f KB, resident %ld KB\n", cycle, sorted[sorted.size() / 2],
                    (static_cast<double>(heapinuse()) - static_cast<double>(heapstart)) / 1024.0, residentkb());
    }
    FreeProgramNets_fc();
    drain();
    std::printf("net freed: heap %+.1f KB\n", (static_cast<double>(heapinuse()) - static_cast<double>(heapstart)) / 1024.0);
    return 0;
}
