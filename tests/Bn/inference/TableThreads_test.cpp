#include "Bn/inference/TableThreads.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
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

// Pins the calling thread to the first `count` processors it may use; false when it may
// use fewer.
bool pinto(int count) {
    cpu_set_t allowed, pinned;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < count) return false;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    return sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

// A process pinned to two processors makes two table threads, however many the machine
// has; TARVEK_THREADS still says otherwise. Each case runs in a process of its own, which
// reads the count afresh.
TEST(TableThreadsCount, FollowsThePinnedProcessorsUnlessTheEnvironmentSays) {
    if (ProcessorsAllowed_bn() < 2) GTEST_SKIP() << "fewer than two processors allowed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("TARVEK_THREADS");
            std::exit(pinto(2) ? TableThreads_bn() : 100);
        },
        ::testing::ExitedWithCode(2), "");
    EXPECT_EXIT(
        {
            setenv("TARVEK_THREADS", "3", 1);
            std::exit(pinto(2) ? TableThreads_bn() : 100);
        },
        ::testing::ExitedWithCode(3), "");
}

// The control groups' CPU quota, in either hierarchy, narrows the count, rounded up, and
// the smallest quota on the way up to the root binds.
TEST(TableThreadsCount, ControlGroupQuotaNarrowsTheCount) {
    const int mask = ProcessorsAllowed_bn("/nonexistent", "/nonexistent");
    ASSERT_GE(mask, 1);
    struct quotacase {
        const char* what;
        const char* selfcgroup;
        std::vector<std::pair<const char*, const char*>> files;  // path under the root, first line
        int processors;  // 0: the mask's count
    };
    const std::vector<quotacase> cases = {
        {"unified, 1.5 processors rounded up", "0::/a/b\n", {{"a/b/cpu.max", "150000 100000"}}, 2},
        {"unified, the parent's quota binds a group without one", "0::/a/b\n",
         {{"a/b/cpu.max", "max 100000"}, {"a/cpu.max", "100000 100000"}}, 1},
        {"unified, no quota", "0::/a\n", {{"a/cpu.max", "max 100000"}}, 0},
        {"unified, a tiny quota still gives one", "0::/\n", {{"cpu.max", "1000 100000"}}, 1},
        {"older, listed controllers", "4:memory:/x\n3:cpu,cpuacct:/x\n",
         {{"cpu,cpuacct/x/cpu.cfs_quota_us", "250000"}, {"cpu,cpuacct/x/cpu.cfs_period_us", "100000"}}, 3},
        {"older, no quota", "1:cpu:/\n", {{"cpu/cpu.cfs_quota_us", "-1"}, {"cpu/cpu.cfs_period_us", "100000"}}, 0},
        {"a quota on another controller counts not", "2:cpuacct:/\n",
         {{"cpuacct/cpu.cfs_quota_us", "100000"}, {"cpuacct/cpu.cfs_period_us", "100000"}}, 0},
        {"unreadable lines and values", "garbage\n0::/a\n", {{"a/cpu.max", "12x 100000"}}, 0},
    };
    for (const quotacase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteWholeFile(dir.file("self"), c.selfcgroup);
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
            WriteWholeFile(dir.file(path), std::string(text) + "\n");
        }
        const int expected = c.processors == 0 || c.processors > mask ? mask : c.processors;
        EXPECT_EQ(ProcessorsAllowed_bn(dir.path().c_str(), dir.file("self").c_str()), expected);
    }
}

}  // namespace
