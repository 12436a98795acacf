// The message kernels on the layouts of pigs' largest messages: a clique table of 3^13 cells
// (three-state nodes) multiplied by, set from and summed onto a sepset, its nodes in runs
// as the junction tree lays them out ("3s 3 9s" is a run of 3 states in the sepset, one of
// 3 not in it, one of 9 in it). Each kernel runs with the table threads TARVEK_THREADS
// gives (one by default here, as the walks by runs run alone); the time per cell tells a
// layout's kernel apart from the memory it moves: "cells" is the clique cells a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Bn/inference/Clique.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "bench/BenchEnv.h"

namespace {

const char* const LAYOUTS[] = {
    "3s 3 9s 3 3s 27 3s 3 3s 3",  // into and out of the clique of five neighbours
    "729s 3 9s 3 9s 3",
    "81s 3 243s 3 9s",
    "9s 81 3s 729",
    "9s 9 9s 243 3s 3",
    "6561s 3 81s",
    "3 531441s",                  // between the two largest cliques
};

sepsetruns runsof(const char* layout) {
    sepsetruns runs;
    runs.numruns = 0;
    runs.cells = runs.sepsetcells = 1;
    std::istringstream words(layout);
    std::string word;
    while (words >> word) {
        const bool shared = word.back() == 's';
        if (shared) word.pop_back();
        const int64_t size = std::stoll(word);
        runs.sizes[runs.numruns] = size;
        runs.shared[runs.numruns++] = shared;
        runs.cells *= size;
        if (shared) runs.sepsetcells *= size;
    }
    return runs;
}

struct tables {
    sepsetruns runs;
    std::vector<float> table, sepset;
    std::vector<double> sums;
    std::vector<int64_t> offsets;

    explicit tables(const char* layout) : runs(runsof(layout)) {
        startedenv();
        const char* threads = std::getenv("TARVEK_THREADS");
        SetTableThreads_bn(threads ? std::atoi(threads) : 1);
        PrepareRunKernelWork_bn(TableThreads_bn());
        table.resize(static_cast<size_t>(runs.cells));
        sepset.resize(static_cast<size_t>(runs.sepsetcells));
        sums.resize(sepset.size());
        int64_t sumcells = 0, offsetcells = 0;
        SumWorkNeeds_bn(runs, &sumcells, &offsetcells);
        offsets.resize(static_cast<size_t>(offsetcells > 0 ? offsetcells : 1));
        for (size_t i = 0; i < table.size(); ++i) table[i] = 0.5f + 0.01f * static_cast<float>(i % 7);
        for (size_t i = 0; i < sepset.size(); ++i) sepset[i] = 1.0f + 1e-7f * static_cast<float>(i % 5);
    }
    sumwork work() { return sumwork{sums.data(), offsets.data()}; }
};

void cellcounters(benchmark::State& state, const tables& t) {
    state.counters["cells"] =
        benchmark::Counter(static_cast<double>(t.runs.cells), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(LAYOUTS[state.range(0)]);
}

void BM_Multiply(benchmark::State& state) {
    tables t(LAYOUTS[state.range(0)]);
    for (auto _ : state) MultiplyByRuns_bn(t.table.data(), t.sepset.data(), t.runs);
    cellcounters(state, t);
}

void BM_Set(benchmark::State& state) {
    tables t(LAYOUTS[state.range(0)]);
    for (auto _ : state) SetByRuns_bn(t.table.data(), t.sepset.data(), t.runs);
    cellcounters(state, t);
}

void BM_Sum(benchmark::State& state) {
    tables t(LAYOUTS[state.range(0)]);
    const sumwork work = t.work();
    for (auto _ : state) SumByRuns_bn(t.table.data(), t.sepset.data(), t.runs, nullptr, &work);
    cellcounters(state, t);
}

constexpr int NUM_LAYOUTS = static_cast<int>(sizeof LAYOUTS / sizeof LAYOUTS[0]);

}  // namespace

BENCHMARK(BM_Multiply)->DenseRange(0, NUM_LAYOUTS - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Set)->DenseRange(0, NUM_LAYOUTS - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sum)->DenseRange(0, NUM_LAYOUTS - 1)->Unit(benchmark::kMicrosecond);
