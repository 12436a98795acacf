// Reading and writing the text net file at the size where the writer turns compact: a
// generated net of thousands of nodes, each with three states and up to three parents,
// whose tables hold more than 130,000 entries in a file of more than 800,000 bytes. The
// reads go through a string channel and a file channel; every run reports bytes per second.
// One more read gives every node a statement the reader warns of, so that each warning
// asks for the line it was found on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/NetWrite.h"
#include "bench/BenchEnv.h"

namespace {

constexpr int NUM_NODES = 3000;
constexpr int NUM_STATES = 3;
constexpr int MAX_PARENTS = 3;

// One probability row of NUM_STATES entries in ten-thousandths that sum to exactly 1.
void probrow(std::mt19937& random, std::ostringstream& out) {
    std::uniform_int_distribution<int> cut(1, 9998);
    int a = cut(random), b = cut(random);
    if (a > b) std::swap(a, b);
    if (a == b) ++b;
    const int parts[NUM_STATES] = {a, b - a, 10000 - b};
    out << '(';
    for (int k = 0; k < NUM_STATES; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%s%.4f", k ? ", " : "", parts[k] / 10000.0);
        out << text;
    }
    out << ')';
}

// The text of a net whose node i has up to three parents among the nodes before it; with
// `warned`, each node also has a statement of an unknown field.
std::string generatednet(bool warned) {
    std::mt19937 random(20261214);
    std::ostringstream out;
    out << "// ~->[DNET-1]->~\n\nbnet Generated {\nautoupdate = FALSE;\n";
    for (int i = 0; i < NUM_NODES; ++i) {
        const int numparents = i < MAX_PARENTS ? i : MAX_PARENTS;
        out << "\nnode N" << i << " {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n"
            << "\tstates = (low, medium, high);\n";
        if (warned) out << "\tcolour = blue;\n";
        out << "\tparents = (";
        std::uniform_int_distribution<int> earlier(0, i > 0 ? i - 1 : 0);
        int parents[MAX_PARENTS] = {};
        for (int p = 0; p < numparents; ++p) {
            // Distinct parents: drawn from disjoint thirds of the earlier nodes.
            const int span = i / numparents;
            parents[p] = p * span + earlier(random) % span;
            out << (p ? ", N" : "N") << parents[p];
        }
        out << ");\n\tprobs = \n\t\t";
        int rows = 1;
        for (int p = 0; p < numparents; ++p) rows *= NUM_STATES;
        for (int p = 0; p < numparents; ++p) out << '(';
        for (int r = 0; r < rows; ++r) {
            probrow(random, out);
            int closes = 0;
            for (int m = r + 1; closes < numparents && m % NUM_STATES == 0; m /= NUM_STATES) ++closes;
            if (r + 1 == rows) closes = numparents;
            for (int c = 0; c < closes; ++c) out << ')';
            if (r + 1 < rows) {
                out << ",\n\t\t";
                for (int c = 0; c < closes; ++c) out << '(';
            }
        }
        out << ";\n\t};\n";
    }
    out << "};\n";
    return out.str();
}

const std::string& nettext() {
    static const std::string text = generatednet(false);
    return text;
}

const std::string& warnednettext() {
    static const std::string text = generatednet(true);
    return text;
}

std::string temppath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("tarvek_bench_" + std::to_string(getpid()) + "_" + name))
        .string();
}

void freenet(bnet* net) {
    if (!net) return;
    FreeBNet_bn(net);
    freemem_ut(net);
}

// A read that made reports or no net is a broken benchmark, not a slow one.
bool readclean(bnet* net, benchmark::State& state) {
    if (net && startedenv()->rootgroup->nummembers == 0) return true;
    state.SkipWithError("the generated net does not read cleanly");
    return false;
}

// The net read from the channel opened over source (the text, or a file's path).
bnet* readnet(const char* source, const char* mode, int32_t srckind, const char* filename) {
    inchanrec_sy* chan = openinchan_sy(source, mode, srckind);
    bnet* net = ReadNetText_bn(chan, filename);
    closeinchan_sy(&chan);
    return net;
}

// Reads the net over and over, freeing each copy outside the timing.
void timedreads(benchmark::State& state, const char* source, const char* mode, int32_t srckind,
                const char* filename) {
    for (auto _ : state) {
        bnet* net = readnet(source, mode, srckind, filename);
        const bool clean = readclean(net, state);
        state.PauseTiming();
        freenet(net);
        state.ResumeTiming();
        if (!clean) break;
    }
}

void BM_ReadNetFromString(benchmark::State& state) {
    startedenv();
    const std::string& text = nettext();
    timedreads(state, text.c_str(), nullptr, FROM_STRING, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

void BM_ReadNetFromFile(benchmark::State& state) {
    startedenv();
    const std::string& text = nettext();
    const std::string path = temppath("read.dne");
    std::ofstream(path, std::ios::binary) << text;
    timedreads(state, path.c_str(), "rb", FROM_FILE, path.c_str());
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Every node's unknown statement is warned of with its line; the warnings are let go
// after each read.
void BM_ReadWarnedNetFromString(benchmark::State& state) {
    environ_pz* env = startedenv();
    const std::string& text = warnednettext();
    for (auto _ : state) {
        bnet* net = readnet(text.c_str(), nullptr, FROM_STRING, nullptr);
        state.PauseTiming();
        const bool whole = net && net->nodes.count == NUM_NODES && env->numgenerated >= NUM_NODES;
        freenet(net);
        flushmessages_sy(env);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the warned net does not read as expected");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WriteNet(benchmark::State& state) {
    environ_pz* env = startedenv();
    const std::string& text = nettext();
    bnet* net = readnet(text.c_str(), nullptr, FROM_STRING, nullptr);
    if (!readclean(net, state)) return freenet(net);
    const std::string path = temppath("write.dne");
    for (auto _ : state) {
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        rept* failure = WriteNetText_bn(net, file);
        freefilespec_ut(file);
        if (failure) {
            state.SkipWithError("writing the net failed");
            break;
        }
    }
    const auto written = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    freenet(net);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["file_bytes"] = static_cast<double>(written);
}

BENCHMARK(BM_ReadNetFromString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNetFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWarnedNetFromString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNet)->Unit(benchmark::kMillisecond);

}  // namespace
