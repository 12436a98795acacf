// Cases per second of learning from a case file, of the two samplers writing case files, and
// of one random case through the programming interface, on alarm, insurance, hailfinder and
// pigs. Learning also reports its time over that of reading the same file with the case-line
// reader alone. Reading, learning and sampling report the allocations they make per case
// after the first: the difference between a run of 2N cases and one of N, over N, counting
// both the engine's allocator (through its test hook) and the standard library's operator
// new. (Sampling is counted without the case-file writer, which the runs' cases/s include.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/io/LearnCases.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/Simulate.h"
#include "Bn/api/SimulateApi.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "bench/BenchEnv.h"

// ---- Counting allocations ----

namespace {

size_t numnews = 0;     // operator new, always counted
size_t numengine = 0;   // the engine's allocator, counted while the hook is set

bool countengine(size_t) {
    ++numengine;
    return false;
}

}  // namespace

// Kept out of line: inlined, the compiler would pair malloc and free with the operators.
__attribute__((noinline)) void* operator new(size_t size) {
    ++numnews;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

// The allocations a call makes, of both kinds.
template <typename Call> size_t allocations(Call call) {
    const size_t news = numnews;
    numengine = 0;
    memsystemfails_ut = countengine;
    call();
    memsystemfails_ut = nullptr;
    return numengine + (numnews - news);
}

// The thread's own processor time in seconds, so that others' work on the machine does not
// count in a ratio of two timings.
double threadseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ---- Nets and their case files ----

const char* const NET_NAMES[] = {"alarm", "insurance", "hailfinder", "pigs"};
constexpr int NUM_NETS = 4;
constexpr int64_t FILE_CASES = 2000;  // the smaller learning file; the larger holds twice as many

std::string netsdir() {
    if (const char* dir = std::getenv("TARVEK_NETS_DIR")) return dir;
    return TARVEK_BENCH_NETS_DIR;
}

// The run's own folder for its case files, made on first use and removed at exit; "" when
// it could not be made.
char tempfolder[64] = "";

void removetempfolder() {
    std::error_code ignored;
    std::filesystem::remove_all(tempfolder, ignored);
}

std::string tempdir() {
    static const bool made = [] {
        char pattern[] = "/tmp/tarvek-cases-bench-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        std::strcpy(tempfolder, pattern);
        std::atexit(removetempfolder);
        return true;
    }();
    return made ? tempfolder : "";
}

struct benchnet {
    bnet* net = nullptr;      // compiled and updated, to sample from
    bnet* learner = nullptr;  // the same net without tables, to learn into
    std::string small, large;  // case files of FILE_CASES and 2 x FILE_CASES cases
};

bnet* readnet(const std::string& path) {
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    if (!chan) return nullptr;
    bnet* net = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    return net;
}

// The net, compiled and updated with no findings, and its two case files; read once.
benchnet* loadnet(int which) {
    static benchnet nets[NUM_NETS];
    benchnet& b = nets[which];
    if (b.net) return &b;
    static const bool stopsthreads = [] {
        // The table threads that large cliques start must be joined before the process ends.
        return std::atexit(StopTableThreads_bn) == 0;
    }();
    (void)stopsthreads;
    startedenv();
    NumUndos_bn = 0;  // repeated learning runs would otherwise keep every table's old copy
    seedrandgen_ut(20261215, globalrandgen_ut);
    if (tempdir().empty()) return nullptr;
    b.net = readnet(netsdir() + "/" + NET_NAMES[which] + ".dne");
    if (!b.net) return nullptr;
    b.net->autoupdate = false;
    CompileJunctionTree_bn(b.net, false, false, false);
    UpdateBeliefs_bn(b.net, false, false, true);
    b.learner = readnet(netsdir() + "/" + NET_NAMES[which] + ".dne");
    if (!b.learner) return nullptr;
    for (int32_t i = 0; i < b.learner->nodes.num(); ++i) DeleteNodeTables_bn(b.learner->nodes.nth(i));
    b.small = tempdir() + "/" + NET_NAMES[which] + "-small.cas";
    b.large = tempdir() + "/" + NET_NAMES[which] + "-large.cas";
    SimulateCasesJT_bn(b.net->nodes, FILE_CASES, b.small.c_str(), 1, 0, false);
    SimulateCasesJT_bn(b.net->nodes, 2 * FILE_CASES, b.large.c_str(), 1, 0, false);
    return &b;
}

// Reads every case of the file with the case-line reader alone; the number of cases read.
int64_t readonly(bnet* net, const std::string& path) {
    filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), net->env);
    inchanrec_sy* saved = inchan_sy;
    int64_t cases = 0;
    if (inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, nullptr)) {
        bndlist columns;
        int32_t idcolumn = -1, countcolumn = -1;
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, DONT_ADD_NEW, nullptr);
        inchan_sy = chan;
        Case icase;
        InitCase_bn(&icase, &columns, false);
        for (;;) {
            SkipCaseBlanks_bn();
            int64_t id = -1;
            double count = 1;
            if (ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, 0) < 0) break;
            ++cases;
        }
        FreeCaseValueArray_bn(&icase);
        columns.freearray();
    }
    inchan_sy = saved;
    freefilespec_ut(fs);
    return cases;
}

int32_t learn(bnet* net, const std::string& path) {
    // Learning adds to the counts of the runs before; the work per case stays the same.
    filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), net->env);
    const int32_t result = LearnFromCaseFile_bn(net, net->nodes, fs, 1.0);
    freefilespec_ut(fs);
    return result;
}

// Allocations per case after the first: a run of 2N cases against one of N.
template <typename Run> double allocationspercase(Run run) {
    const size_t few = allocations([&] { run(FILE_CASES, false); });
    const size_t many = allocations([&] { run(2 * FILE_CASES, true); });
    return (double(many) - double(few)) / double(FILE_CASES);
}

// ---- Benchmarks ----

void BM_ReadCaseLines(benchmark::State& state) {
    benchnet* b = loadnet(int(state.range(0)));
    if (!b) return state.SkipWithError("net not read");
    state.SetLabel(NET_NAMES[state.range(0)]);
    int64_t cases = 0;
    for (auto _ : state) cases += readonly(b->net, b->small);
    state.SetItemsProcessed(cases);
    state.counters["allocs_per_case"] =
        allocationspercase([&](int64_t, bool large) { readonly(b->net, large ? b->large : b->small); });
}

void BM_LearnFromCaseFile(benchmark::State& state) {
    benchnet* b = loadnet(int(state.range(0)));
    if (!b) return state.SkipWithError("net not read");
    state.SetLabel(NET_NAMES[state.range(0)]);
    double learning = 0, reading = 0;
    for (auto _ : state) {
        const double start = threadseconds();
        if (learn(b->learner, b->small) != NO_MORE_CASES) return state.SkipWithError("learning failed");
        learning += threadseconds() - start;
        state.PauseTiming();
        const double before = threadseconds();
        readonly(b->net, b->small);
        reading += threadseconds() - before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_CASES);
    state.counters["learn_over_read"] = learning / reading;
    state.counters["allocs_per_case"] =
        allocationspercase([&](int64_t, bool large) { learn(b->learner, large ? b->large : b->small); });
}

void BM_SimulateCasesJT(benchmark::State& state) {
    benchnet* b = loadnet(int(state.range(0)));
    if (!b) return state.SkipWithError("net not read");
    state.SetLabel(NET_NAMES[state.range(0)]);
    const std::string out = tempdir() + "/jt.cas";
    if (b->net->JuncStep < HAS_JUNC_TREE_JS) CompileJunctionTree_bn(b->net, false, false, false);
    for (auto _ : state)
        if (SimulateCasesJT_bn(b->net->nodes, FILE_CASES, out.c_str(), 1, 0, false))
            return state.SkipWithError("sampling failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_CASES);
    state.counters["sampling_allocs_per_case"] = allocationspercase([&](int64_t cases, bool) {
        for (int64_t i = 0; i < cases; ++i) SampleCaseJT_bn(b->net->nodes);
    });
}

void BM_SimulateCasesForward(benchmark::State& state) {
    benchnet* b = loadnet(int(state.range(0)));
    if (!b) return state.SkipWithError("net not read");
    state.SetLabel(NET_NAMES[state.range(0)]);
    const std::string out = tempdir() + "/forward.cas";
    for (auto _ : state)
        if (SimulateCasesForward_bn(b->net->nodes, FILE_CASES, out.c_str(), 1, 0, false) != 0)
            return state.SkipWithError("sampling failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_CASES);
    bndlist order;
    int64_t stamp = 0;
    ForwardSamplingOrder_bn(b->net->nodes, &order, &stamp);
    state.counters["sampling_allocs_per_case"] = allocationspercase([&](int64_t cases, bool) {
        for (int64_t i = 0; i < cases; ++i) ForwardSampleCase_bn(order, stamp, 1);
    });
    order.freearray();
}

// One case of every node entered as findings and retracted again; method 1 updates the
// beliefs first (the retraction made them stale), method 2 samples forward. The allocations
// counted are those of one whole call, the sampling order and the findings included.
void BM_RandomCase(benchmark::State& state) {
    benchnet* b = loadnet(int(state.range(0)));
    if (!b) return state.SkipWithError("net not read");
    const int32_t method = int32_t(state.range(1));
    state.SetLabel(std::string(NET_NAMES[state.range(0)]) + (method == 1 ? " junction tree" : " forward"));
    for (auto _ : state) {
        if (RandomCase_bn(&b->net->nodes, method, 100) != 0) return state.SkipWithError("sampling failed");
        RetractAllFindings_bn(b->net);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["allocs_per_call"] = double(allocations([&] { RandomCase_bn(&b->net->nodes, method, 100); }));
    RetractAllFindings_bn(b->net);
}

BENCHMARK(BM_ReadCaseLines)->DenseRange(0, NUM_NETS - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnFromCaseFile)->DenseRange(0, NUM_NETS - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateCasesJT)->DenseRange(0, NUM_NETS - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateCasesForward)->DenseRange(0, NUM_NETS - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCase)->ArgsProduct({{0, 1, 2, 3}, {1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace
