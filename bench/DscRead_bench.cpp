// Reading a DSC file on either side of a megabyte: pigs written as DSC text and padded with
// blank lines to 990,000 and to 1,010,000 bytes, each read as the program opens it. The two
// should read at about the same bytes per second: one road serves every size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "NetModel/Net.h"
#include "bench/BenchEnv.h"
#include "tests/support/ForeignWriters.h"

namespace {

void freenet(bnet* net) {
    if (!net) return;
    FreeNetWithViews_bn(net);
}

// pigs as DSC text: its nodes, states and every CPT row.
const std::string& dsctext() {
    static const std::string text = [] {
        const std::string path = std::string(TARVEK_BENCH_NETS_DIR) + "/pigs.dne";
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        bnet* net = chan ? ReadNetText_bn(chan, path.c_str()) : nullptr;
        closeinchan_sy(&chan);
        std::string made = net ? DscText(net) : std::string();
        freenet(net);
        return made;
    }();
    return text;
}

// The DSC text padded with blank lines to `bytes`, written to a file of its own.
std::string paddedfile(int64_t bytes) {
    std::string text = dsctext();
    while (static_cast<int64_t>(text.size()) + 80 <= bytes) text += std::string(79, ' ') + "\n";
    text += std::string(static_cast<size_t>(bytes - static_cast<int64_t>(text.size())), '\n');
    const std::string name =
        "tarvek_bench_" + std::to_string(getpid()) + "_" + std::to_string(bytes) + ".dsc";
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_ReadDsc(benchmark::State& state) {
    startedenv();
    const int64_t bytes = state.range(0);
    if (dsctext().empty() || static_cast<int64_t>(dsctext().size()) > bytes) {
        state.SkipWithError("pigs could not be written as DSC text within the size");
        return;
    }
    const std::string path = paddedfile(bytes);
    for (auto _ : state) {
        bnet* net = ReadForeignNet_bn(path.c_str(), DSC_FILETYPE);
        state.PauseTiming();
        const bool read = net && net->nodes.count > 0;
        freenet(net);
        flushmessages_sy(startedenv());
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("the DSC file did not read");
            break;
        }
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(BM_ReadDsc)->Arg(990000)->Arg(1010000)->Unit(benchmark::kMillisecond);

}  // namespace
