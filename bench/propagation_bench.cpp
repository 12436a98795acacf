// Compiling and one full belief update (tables refilled, findings entered, collect and
// distribute) on generated nets of growing size: random layered DAGs and narrow grids.
// Each propagation run reports the total clique-table size, the time per table cell and
// the ratio of one update to one plain pass that sums every clique-table cell once, and the
// number of table threads (TARVEK_THREADS); with more than one the update is timed by the
// wall clock, else by the thread's own processor time. A shared net (munin1, the largest)
// runs when TARVEK_BENCH_NET names it: its findings are entered and every update refills
// its tables, as the benchmark driver's do; not run otherwise (CI leaves it out).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/Compile.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/JuncTree.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/TableThreads.h"
#include "bench/BenchEnv.h"
#include "tests/support/TestNets.h"

namespace {

// Builds through the tests' net builder, so that benchmarks and tests make nets alike.
class NetMaker {
  public:
    explicit NetMaker(unsigned seed) : random(seed), builder(startedenv(), "Bench"), net(builder.net) {}

    bnode* Node(int numstates) {
        const std::string name = "N" + std::to_string(net->nodes.count);
        return builder.Node(name.c_str(), numstates);
    }

    static void Link(bnode* parent, bnode* child) { TestNet::Link(parent, child); }

    void RandomCPTs() {
        std::uniform_real_distribution<float> cell(0.05f, 1.0f);
        for (int i = 0; i < net->nodes.count; ++i) {
            bnode* node = net->nodes.items[i];
            Potential& cpt = node->rel.probs;
            cpt.SetPotNodes(node->preds_self);
            cpt.AllocPotTable();
            const int n = node->var.numstates;
            for (int row = 0; row < cpt.size; row += n) {
                double sum = 0;
                for (int k = 0; k < n; ++k) sum += cpt.table[row + k] = cell(random);
                for (int k = 0; k < n; ++k) cpt.table[row + k] = static_cast<float>(cpt.table[row + k] / sum);
            }
            node->rel.probsokay = -1;
        }
    }

    // State findings on about 5% of the nodes and likelihoods on another 5%.
    void Findings() {
        std::uniform_real_distribution<double> chance(0, 1);
        for (int i = 0; i < net->nodes.count; ++i) {
            bnode* node = net->nodes.items[i];
            const double c = chance(random);
            if (c < 0.05) {
                node->finding.state = 0;
            } else if (c < 0.1) {
                node->finding.likelihood = newarray_ut<float>(static_cast<size_t>(node->var.numstates));
                for (int s = 0; s < node->var.numstates; ++s) node->finding.likelihood[s] = 0.2f + 0.1f * s;
            }
        }
    }

    std::mt19937 random;
    TestNet builder;
    bnet* net;
};

// Layers of `width` nodes; each node has up to two parents in the layer before.
bnet* LayeredNet(int numnodes) {
    NetMaker maker(static_cast<unsigned>(numnodes));
    const int width = 6;
    std::vector<bnode*> previous, current;
    for (int i = 0; i < numnodes; ++i) {
        bnode* node = maker.Node(2 + (i % 2));
        for (int p = 0; p < 2 && !previous.empty(); ++p) {
            bnode* parent = previous[std::uniform_int_distribution<size_t>(0, previous.size() - 1)(maker.random)];
            bool have = false;
            for (int k = 0; k < node->preds.count; ++k) have |= node->preds.items[k] == parent;
            if (!have) NetMaker::Link(parent, node);
        }
        current.push_back(node);
        if (static_cast<int>(current.size()) == width) {
            previous.swap(current);
            current.clear();
        }
    }
    maker.RandomCPTs();
    maker.Findings();
    return maker.builder.Release();
}

// A grid 6 wide: each node's parents are the nodes above and to the left.
bnet* GridNet(int numnodes) {
    NetMaker maker(static_cast<unsigned>(numnodes) + 7);
    const int width = 6;
    std::vector<bnode*> nodes;
    for (int i = 0; i < numnodes; ++i) {
        bnode* node = maker.Node(2);
        if (i >= width) NetMaker::Link(nodes[static_cast<size_t>(i - width)], node);
        if (i % width != 0) NetMaker::Link(nodes[static_cast<size_t>(i - 1)], node);
        nodes.push_back(node);
    }
    maker.RandomCPTs();
    maker.Findings();
    return maker.builder.Release();
}

// One pass reading every cell of every clique and sepset table.
double SumAllCells(const cliquelist* cliques) {
    double sum = 0;
    for (int c = 0; c < cliques->count; ++c) {
        const clique* cliq = cliques->items[c];
        for (int k = 0; k < cliq->probs.size; ++k) sum += cliq->probs.table[k];
        for (int i = 0; i < cliq->neighs.count; ++i) {
            if (cliq->neighs[i]->number < cliq->number) continue;
            const Potential& sepset = cliq->SepsetWith(i)->probs;
            for (int k = 0; k < sepset.size; ++k) sum += sepset.table[k];
        }
    }
    return sum;
}

// The thread's own processor time: other work on a busy machine does not count, so the
// ratio of two timings stays comparable while others build.
struct threadclock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<threadclock>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec));
    }
};

void InvalidateBeliefs(bnet* net) {
    for (int i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->beliefvalid = false;
    net->beliefvalid = 0;
}

void Compile(benchmark::State& state, bnet* (*make)(int)) {
    bnet* net = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        UncompileNet_bn(net);
        rept* report = CompileJunctionTree_bn(net, false, true, false);
        benchmark::DoNotOptimize(report);
    }
    state.counters["cells"] = SumCliqueSizes_bn(NetCliques_bn(net), nullptr);
    FreeNetWithViews_bn(net);
}

void Propagate(benchmark::State& state, bnet* (*make)(int)) {
    bnet* net = make(static_cast<int>(state.range(0)));
    if (CompileJunctionTree_bn(net, false, true, false) || AdvanceJuncStep_bn(net, false, false, true)) {
        state.SkipWithError("the net did not compile and update");
        FreeNetWithViews_bn(net);
        return;
    }
    // With table threads the update's work is not all on this thread: the wall clock then.
    const bool onethread = TableThreads_bn() == 1;
    std::chrono::nanoseconds updating{};
    int64_t updates = 0;
    for (auto _ : state) {
        net->JuncStep = TABLES_ALLOC_JS;
        InvalidateBeliefs(net);
        const auto start = threadclock::now();
        const auto wallstart = std::chrono::steady_clock::now();
        rept* report = AdvanceJuncStep_bn(net, false, false, true);
        updating += onethread ? threadclock::now() - start
                              : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - wallstart);
        ++updates;
        benchmark::DoNotOptimize(report);
    }
    using clock = threadclock;
    const cliquelist* cliques = NetCliques_bn(net);
    const auto start = clock::now();
    for (int64_t k = 0; k < updates; ++k) benchmark::DoNotOptimize(SumAllCells(cliques));
    const clock::duration plain = clock::now() - start;

    const double cells = SumCliqueSizes_bn(cliques, nullptr);
    const double seconds = std::chrono::duration<double>(updating).count() / static_cast<double>(updates);
    state.counters["cells"] = cells;
    state.counters["threads"] = TableThreads_bn();
    state.counters["ns_per_cell"] = seconds * 1e9 / cells;
    state.counters["update_over_pass"] = std::chrono::duration<double>(updating).count() /
                                        std::chrono::duration<double>(plain).count();
    FreeNetWithViews_bn(net);
}

void BM_CompileLayered(benchmark::State& state) { Compile(state, LayeredNet); }
void BM_CompileGrid(benchmark::State& state) { Compile(state, GridNet); }
void BM_PropagateLayered(benchmark::State& state) { Propagate(state, LayeredNet); }
void BM_PropagateGrid(benchmark::State& state) { Propagate(state, GridNet); }

// ---- A shared net, when asked ----

std::string netsdir() {
    if (const char* dir = std::getenv("TARVEK_NETS_DIR")) return dir;
    return TARVEK_BENCH_NETS_DIR;
}

// The shared net NAME.dne with the findings of NAME.findings entered, compiled; NULL when
// either can't be read or the net does not compile.
bnet* SharedNetWithFindings(const std::string& name) {
    startedenv();
    const std::string path = netsdir() + "/" + name + ".dne";
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    if (!chan) return nullptr;
    bnet* net = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    if (!net) return nullptr;
    net->autoupdate = false;
    std::ifstream findings(netsdir() + "/" + name + ".findings");
    std::string nodename, statename;
    while (findings >> nodename >> statename) {
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        for (int s = 0; node && s < node->var.numstates; ++s)
            if (node->var.states && node->var.states[s] && statename == node->var.states[s]) EnterFinding_bn(node, s);
    }
    if (CompileJunctionTree_bn(net, false, true, false)) {
        FreeNetWithViews_bn(net);
        return nullptr;
    }
    return net;
}

// The first update (tables allocated and built) and then refilling updates, by the wall
// clock: the table threads share the work.
void BM_PropagateSharedNet(benchmark::State& state, const std::string& name) {
    bnet* net = SharedNetWithFindings(name);
    if (!net) {
        state.SkipWithError(("couldn't read and compile " + name).c_str());
        return;
    }
    const auto firststart = std::chrono::steady_clock::now();
    if (AdvanceJuncStep_bn(net, false, false, true)) {
        state.SkipWithError("the first update failed");
        FreeNetWithViews_bn(net);
        return;
    }
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - firststart).count();
    std::chrono::duration<double> updating{};
    int64_t updates = 0;
    for (auto _ : state) {
        net->JuncStep = TABLES_ALLOC_JS;
        InvalidateBeliefs(net);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(AdvanceJuncStep_bn(net, false, false, true));
        updating += std::chrono::steady_clock::now() - start;
        ++updates;
    }
    const double cells = SumCliqueSizes_bn(NetCliques_bn(net), nullptr);
    state.counters["cells"] = cells;
    state.counters["threads"] = TableThreads_bn();
    state.counters["first_update_s"] = first;
    state.counters["ns_per_cell"] = updating.count() * 1e9 / static_cast<double>(updates > 0 ? updates : 1) / cells;
    FreeNetWithViews_bn(net);
}

// Registered only when TARVEK_BENCH_NET names a shared net (e.g. munin1).
const bool sharednetregistered = [] {
    const char* name = std::getenv("TARVEK_BENCH_NET");
    if (!name || !*name) return false;
    benchmark::RegisterBenchmark(("BM_PropagateSharedNet/" + std::string(name)).c_str(), BM_PropagateSharedNet,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

BENCHMARK(BM_CompileLayered)->RangeMultiplier(4)->Range(24, 3072)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileGrid)->RangeMultiplier(4)->Range(24, 3072)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropagateLayered)->RangeMultiplier(4)->Range(24, 3072)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropagateGrid)->RangeMultiplier(4)->Range(24, 3072)->Unit(benchmark::kMillisecond);

}  // namespace
