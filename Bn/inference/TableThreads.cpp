// The table threads: a fixed set of workers waiting on one job at a time. A job's chunks
// are handed out through an atomic counter; the calling thread takes chunks too and returns
// only when every chunk is done and no worker still looks at the job.
#include "Bn/inference/TableThreads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// More threads than this are never made, whatever TARVEK_THREADS says.
constexpr int MAX_TABLE_THREADS = 256;

struct tablejob {
    void (*run)(const void*, int64_t) = nullptr;
    const void* context = nullptr;
    int64_t numchunks = 0;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
};

struct workerpool {
    std::mutex lock;
    std::condition_variable wake;      // workers wait here for a job or the stop
    std::condition_variable finished;  // the caller waits here for the last chunk and worker
    std::vector<std::thread> workers;
    tablejob job;
    uint64_t generation = 0;  // counts the jobs posted
    int inside = 0;           // workers that have joined the current job and not left it
    bool stopping = false;

    // A program that ends without closing its environment still joins its workers.
    ~workerpool() { stop(); }

    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
        workers.shrink_to_fit();
    }
};

workerpool pool;
int wanted = 0;  // threads asked for through SetTableThreads_bn; 0: the environment's
int threads = 0;  // threads of the running pool (0: none made)

int readthreads() {
    if (const char* text = std::getenv("TARVEK_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && count > 0) return count < MAX_TABLE_THREADS ? static_cast<int>(count) : MAX_TABLE_THREADS;
    }
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? static_cast<int>(machine < MAX_TABLE_THREADS ? machine : MAX_TABLE_THREADS) : 1;
}

// TARVEK_THREADS or the machine's count, read on the first call only.
int threadsfromenvironment() {
    static const int count = readthreads();
    return count;
}

// Takes chunks of the job until none is left; true when this call did the last one.
bool runchunks(tablejob& job) {
    bool last = false;
    for (;;) {
        const int64_t chunk = job.next.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= job.numchunks) return last;
        job.run(job.context, chunk);
        last = job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.numchunks;
    }
}

void workerloop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.wake.wait(hold, [&] { return pool.stopping || pool.generation != seen; });
        if (pool.stopping) return;
        seen = pool.generation;
        // A job whose chunks are all taken may already be over: its caller may post the
        // next one at any moment, so a late worker stays out of it.
        if (pool.job.next.load(std::memory_order_relaxed) >= pool.job.numchunks) continue;
        ++pool.inside;
        hold.unlock();
        runchunks(pool.job);
        hold.lock();
        if (--pool.inside == 0) pool.finished.notify_all();
    }
}

void startworkers() {
    threads = wanted > 0 ? wanted : threadsfromenvironment();
    pool.stopping = false;
    pool.workers.reserve(static_cast<size_t>(threads - 1));
    for (int i = 1; i < threads; ++i) pool.workers.emplace_back(workerloop);
}
}  // namespace

int TableThreads_bn() {
    if (threads == 0) return wanted > 0 ? wanted : threadsfromenvironment();
    return threads;
}

void SetTableThreads_bn(int count) {
    StopTableThreads_bn();
    wanted = count > 0 ? (count < MAX_TABLE_THREADS ? count : MAX_TABLE_THREADS) : 0;
}

void StopTableThreads_bn() {
    pool.stop();
    threads = 0;
}

void RunTableChunks_bn(int64_t numchunks, void (*run)(const void* context, int64_t chunk), const void* context) {
    if (numchunks <= 0) return;
    if (threads == 0) startworkers();
    if (threads == 1 || numchunks == 1) {
        for (int64_t chunk = 0; chunk < numchunks; ++chunk) run(context, chunk);
        return;
    }
    tablejob& job = pool.job;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        job.run = run;
        job.context = context;
        job.numchunks = numchunks;
        job.next.store(0, std::memory_order_relaxed);
        job.done.store(0, std::memory_order_relaxed);
        ++pool.generation;
    }
    pool.wake.notify_all();
    runchunks(job);
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.finished.wait(hold, [&] {
        return pool.inside == 0 && job.done.load(std::memory_order_acquire) == job.numchunks;
    });
}
