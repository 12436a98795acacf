#include "Bn/inference/TableThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

class TableThreadsTest : public ::testing::Test {
  protected:
    void TearDown() override { SetTableThreads_bn(0); }
};

// The workers are made in the background, by the first of them: jobs posted at once after
// the start, while they are still coming, and the stop right after a start lose no chunk,
// run none twice and leave no thread behind.
TEST_F(TableThreadsTest, JobsPostedWhileTheWorkersStartRunEveryChunkOnce) {
    for (int round = 0; round < 20; ++round) {
        SetTableThreads_bn(8);
        StartTableThreads_bn();
        for (int job = 0; job < 3; ++job) {
            std::vector<std::atomic<int>> runs(97);
            RunTableChunks_bn(static_cast<int64_t>(runs.size()), [&](int64_t chunk) {
                runs[static_cast<size_t>(chunk)].fetch_add(1, std::memory_order_relaxed);
            });
            for (const std::atomic<int>& count : runs) ASSERT_EQ(count.load(), 1);
        }
        SetTableThreads_bn(8);  // stops and joins every worker
        StartTableThreads_bn();
        StopTableThreads_bn();  // at once after a start
    }
}

// Every worker comes: given chunks that wait for one another, a job of as many chunks as
// threads finds each on a thread of its own.
TEST_F(TableThreadsTest, EveryWorkerTakesPart) {
    SetTableThreads_bn(4);
    StartTableThreads_bn();
    std::atomic<int> arrived{0};
    std::vector<int> indexes(4, -1);
    RunTableChunks_bn(4, [&](int64_t chunk) {
        indexes[static_cast<size_t>(chunk)] = TableThreadIndex_bn();
        arrived.fetch_add(1);
        while (arrived.load() < 4) std::this_thread::yield();
    });
    EXPECT_EQ(std::set<int>(indexes.begin(), indexes.end()), (std::set<int>{0, 1, 2, 3}));
}

// A single chunk, or one thread, runs on the caller.
TEST_F(TableThreadsTest, OneChunkOrOneThreadRunsOnTheCaller) {
    for (int threads : {1, 8}) {
        SetTableThreads_bn(threads);
        const int chunks = threads == 1 ? 5 : 1;
        int ran = 0;
        RunTableChunks_bn(chunks, [&](int64_t) {
            EXPECT_EQ(TableThreadIndex_bn(), 0);
            ++ran;
        });
        EXPECT_EQ(ran, chunks);
    }
}

}  // namespace
