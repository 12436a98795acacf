// Naming many copies of one node: time expansion of a small dynamic net into thousands of
// copies, each named after its source with the next free number, and the same numbering
// asked for directly while every name given is taken by a new node of the net.
#include <benchmark/benchmark.h>

#include <string>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/TimeExpand.h"
#include "NetModel/expr/Equation.h"
#include "bench/BenchEnv.h"

namespace {

constexpr int CHAIN_NODES = 5;

exprn** numbereqns(int32_t count, double value) {
    exprn** eqns = static_cast<exprn**>(newzeromem_ut(static_cast<size_t>(count), sizeof(exprn*)));
    for (int32_t i = 0; i < count; ++i) eqns[i] = NewNumExprn_pz(value);
    return eqns;
}

// A chain N0 -> N1 -> ... of nodes that each change every unit of time: a self-loop of delay
// 1 and a persistence of 1, the chain's links without delay. Expanded over T, every node is
// copied T + 1 times.
bnet* dynamicchain(environ_pz* env) {
    bnet* net = NewBNet_bn(nullptr, newstr_ut("Chain"), env);
    SetNetNumDimns_bn(net, 1);
    bnode* previous = nullptr;
    for (int i = 0; i < CHAIN_NODES; ++i) {
        bnode* node = NewNodeInNet_bn(("N" + std::to_string(i)).c_str(), 2, net);
        if (previous) AddParent_bn(previous, node);
        AddParent_bn(node, node);
        node->delayeqns = static_cast<exprn**>(newzeromem_ut(static_cast<size_t>(node->preds.count), sizeof(exprn*)));
        node->delayeqns[node->preds.count - 1] = NewNumExprn_pz(1);
        node->persisteqns = numbereqns(1, 1);
        previous = node;
    }
    return net;
}

void BM_ExpandTimeCopies(benchmark::State& state) {
    environ_pz* env = startedenv();
    const int64_t copies = state.range(0);
    const double total = static_cast<double>(copies / CHAIN_NODES - 1);
    bnet* net = dynamicchain(env);
    for (auto _ : state) {
        bnet* expanded = ExpandTime_bn(net, total, nullptr, 40, 0, false);
        const bool whole = expanded && expanded->nodes.count == copies;
        state.PauseTiming();
        if (expanded) FreeNetWithViews_bn(expanded);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the expansion did not make every copy");
            break;
        }
    }
    FreeNetWithViews_bn(net);
    state.SetItemsProcessed(state.iterations() * copies);
}

// Method 6 on a taken name, each answer then taken by a new node, as copies are named.
void BM_NumberedNames(benchmark::State& state) {
    environ_pz* env = startedenv();
    const int64_t count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bnet* net = NewBNet_bn(nullptr, newstr_ut("Names"), env);
        NewNodeInNet_bn("A", 2, net);
        state.ResumeTiming();
        for (int64_t i = 0; i < count; ++i) {
            char* name = UniqueNodeName_bn("A", net, 6);
            NewNodeInNet_bn(name, 2, net);
            freemem_ut(name);
        }
        state.PauseTiming();
        FreeNetWithViews_bn(net);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ExpandTimeCopies)->Arg(1005)->Arg(5005)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberedNames)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
