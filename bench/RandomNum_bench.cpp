// Draws per second of the generator that every sampler, randomised table and random layout
// stands on: uniform reals, integers below a small and a large bound, and normal deviates.
// The samplers draw one or more of these per node of every case (Cases_bench times them
// whole).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Basic/RandomNum.h"

namespace {

// A generator record of the benchmark's own, freed at the end.
class SeededGenerator {
  public:
    SeededGenerator() : rg_(newrandgen_ut(20261215)) {}
    ~SeededGenerator() { freerandgen_ut(rg_); }
    SeededGenerator(const SeededGenerator&) = delete;
    SeededGenerator& operator=(const SeededGenerator&) = delete;
    randgen_ut* get() const { return rg_; }

  private:
    randgen_ut* rg_;
};

void BM_Uniform(benchmark::State& state) {
    SeededGenerator g;
    for (auto _ : state) benchmark::DoNotOptimize(randgenuniform_ut(g.get()));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The process-wide generator's integers below n: a table's states, a layout's cells, a
// file name's digits; 1.5 x 10^9 stands for a bound beyond any float's reach.
void BM_Randint(benchmark::State& state) {
    initrandom_ut(true);
    seedrandgen_ut(20261215, globalrandgen_ut);
    const int32_t n = int32_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(randint_ut(n));
    state.SetItemsProcessed(int64_t(state.iterations()));
    initrandom_ut(false);
}

void BM_Normal(benchmark::State& state) {
    SeededGenerator g;
    for (auto _ : state) benchmark::DoNotOptimize(randgennormal_ut(g.get()));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_Uniform);
BENCHMARK(BM_Randint)->Arg(7)->Arg(1500000000);
BENCHMARK(BM_Normal);

}  // namespace
