// The table threads: a fixed set of workers taking chunks from a list of open jobs, the
// nested jobs of running tasks first. Chunks are handed out through each job's atomic
// counter; a job's poster returns (or learns that its task is done) only when every chunk
// is done and no other thread still looks at the record, which the pool's lock decides.
// A thread with nothing to do watches the pool's counters for a short while before it
// sleeps, so that the steady stream of a propagation's messages mostly finds a thread
// awake; a post wakes sleepers only as many as it has chunks for that no watcher takes.
#include "Bn/inference/TableThreads.h"

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// More threads than this are never made, whatever TARVEK_THREADS says.
constexpr int MAX_TABLE_THREADS = 256;

// How long a thread with nothing to do watches for work before it sleeps: a few times the
// gap between a propagation's messages, well below the cost of a sleep and a wake-up.
constexpr std::chrono::microseconds WATCH_TIME{50};

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Watches until done() holds or the watch time has passed; whether done() held. The watcher
// gives its processor up now and then: where the machine runs more threads than it has
// processors, a thread that only watched would hold up the very thread it waits for.
template <typename Done> bool watch(Done&& done) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 1;; ++round) {
        if (done()) return true;
        relax();
        if (round % 64 == 0) {
            if (std::chrono::steady_clock::now() - start > WATCH_TIME) return done();
            std::this_thread::yield();
        }
    }
}

using tablejob = TableTask_bn;

struct workerpool {
    std::mutex lock;
    std::condition_variable wake;      // workers wait here for a chunk or the stop
    std::condition_variable finished;  // posters wait here for their jobs' ends
    std::vector<std::thread> workers;
    tablejob* open = nullptr;  // listed jobs, nested ones first
    // Under the lock: workers asleep on `wake`, workers watching `posts` that no post has
    // counted on yet, threads asleep on `finished`.
    int sleepers = 0, watchers = 0, finishsleepers = 0;
    // Jobs listed and ended so far: watched without the lock, changed under it.
    std::atomic<uint64_t> posts{0};
    std::atomic<uint64_t> ends{0};
    std::atomic<bool> stopping{false};

    // A program that ends without closing its environment still joins its workers.
    ~workerpool() { stop(); }

    // The first worker makes the others (see startworkers), so it is joined first: once it
    // has ended, every slot holds its thread.
    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping.store(true, std::memory_order_relaxed);
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            if (worker.joinable()) worker.join();
        workers.clear();
        workers.shrink_to_fit();
    }

    // Under the lock: the first listed job with a chunk left.
    tablejob* firstopen() const {
        for (tablejob* job = open; job; job = job->link)
            if (job->next.load(std::memory_order_relaxed) < job->numchunks) return job;
        return nullptr;
    }

    // Under the lock.
    void list(tablejob& job, bool first) {
        job.listed = true;
        job.link = nullptr;
        tablejob** at = &open;
        if (!first)
            while (*at) at = &(*at)->link;
        else
            job.link = open;
        *at = &job;
        posts.fetch_add(1, std::memory_order_release);
    }

    // Under the lock.
    void unlist(tablejob& job) {
        if (!job.listed) return;
        for (tablejob** at = &open; *at; at = &(*at)->link) {
            if (*at != &job) continue;
            *at = job.link;
            break;
        }
        job.listed = false;
        job.link = nullptr;
    }

    // Under the lock: every chunk done and nobody else inside.
    static bool over(const tablejob& job) {
        return job.inside == 0 && job.done.load(std::memory_order_acquire) == job.numchunks;
    }

    // Under the lock `hold`: sleeps on `finished` until done() holds.
    template <typename Done> void sleepuntil(std::unique_lock<std::mutex>& hold, Done&& done) {
        ++finishsleepers;
        finished.wait(hold, done);
        --finishsleepers;
    }
};

workerpool pool;
int wanted = 0;  // threads asked for through SetTableThreads_bn; 0: the environment's
int threads = 0;  // threads of the running pool (0: none made)
thread_local int threadindex = 0;

// The processors of the calling thread's affinity mask (0: unknown). The mask is grown
// until it holds every processor the system numbers.
int affinityprocessors() {
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<size_t>(size));
        if (!set) return 0;
        const size_t bytes = CPU_ALLOC_SIZE(static_cast<size_t>(size));
        CPU_ZERO_S(bytes, set);
        const int got = sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count;
        if (errno != EINVAL) return 0;
    }
    return 0;
}

// The first line of a file, empty when it cannot be read.
std::string firstline(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// Reads a whole number that fills the text; false for anything else ("max", "-1", "").
bool wholenumber(const std::string& text, long long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (*end != 0 || read <= 0) return false;
    *value = read;
    return true;
}

// The processors a quota of `quota` microseconds every `period` allows, rounded up.
int quotaprocessors(long long quota, long long period) {
    const long long count = (quota + period - 1) / period;
    return count < MAX_TABLE_THREADS ? static_cast<int>(count < 1 ? 1 : count) : MAX_TABLE_THREADS;
}

// The smallest CPU quota on the way from the group at `dir` (below `root`) up to `root`,
// in processors (0: none set). `limit` reads one group's quota.
template <typename Limit> int smallestquota(const std::string& root, std::string dir, Limit&& limit) {
    int smallest = 0;
    for (;;) {
        const int here = limit(root + dir);
        if (here > 0 && (smallest == 0 || here < smallest)) smallest = here;
        if (dir.empty() || dir == "/") return smallest;
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    }
}

// The processors the control groups' CPU quota allows (0: no quota). Both the unified
// hierarchy ("0::/path", cpu.max "QUOTA PERIOD" or "max PERIOD") and the older one (a
// "cpu" controller, cpu.cfs_quota_us and cpu.cfs_period_us, -1 for none) are read; a
// group's limit binds every group below it, so the whole way up is looked at.
int cgroupprocessors(const std::string& cgroupfs, const char* selfcgroup) {
    std::ifstream in(selfcgroup);
    std::string line;
    int smallest = 0;
    const auto take = [&](int count) {
        if (count > 0 && (smallest == 0 || count < smallest)) smallest = count;
    };
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            take(smallestquota(cgroupfs, path, [](const std::string& dir) {
                std::istringstream words(firstline(dir + "/cpu.max"));
                std::string quota, period;
                long long q = 0, p = 0;
                words >> quota >> period;
                return wholenumber(quota, &q) && wholenumber(period, &p) ? quotaprocessors(q, p) : 0;
            }));
            continue;
        }
        std::istringstream list(controllers);
        std::string controller;
        bool cpu = false;
        while (std::getline(list, controller, ','))
            if (controller == "cpu") cpu = true;
        if (!cpu) continue;
        const auto v1limit = [](const std::string& dir) {
            long long q = 0, p = 0;
            return wholenumber(firstline(dir + "/cpu.cfs_quota_us"), &q) &&
                           wholenumber(firstline(dir + "/cpu.cfs_period_us"), &p)
                       ? quotaprocessors(q, p)
                       : 0;
        };
        // Mounted under the controllers' list ("cpu,cpuacct") or, linked, under "cpu".
        take(smallestquota(cgroupfs + "/" + controllers, path, v1limit));
        if (controllers != "cpu") take(smallestquota(cgroupfs + "/cpu", path, v1limit));
    }
    return smallest;
}

int readthreads() {
    if (const char* text = std::getenv("TARVEK_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && count > 0) return count < MAX_TABLE_THREADS ? static_cast<int>(count) : MAX_TABLE_THREADS;
    }
    return ProcessorsAllowed_bn();
}

// TARVEK_THREADS or the machine's count, read on the first call only.
int threadsfromenvironment() {
    static const int count = readthreads();
    return count;
}

// Takes chunks of the job until none is left.
void runchunks(tablejob& job) {
    for (;;) {
        const int64_t chunk = job.next.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= job.numchunks) return;
        job.run(job.context, chunk);
        job.done.fetch_add(1, std::memory_order_acq_rel);
    }
}

// Under the lock `hold`: joins the job, runs its chunks without the lock and leaves it,
// telling the sleeping posters when that ended it.
void takepart(std::unique_lock<std::mutex>& hold, tablejob& job) {
    ++job.inside;
    hold.unlock();
    runchunks(job);
    hold.lock();
    --job.inside;
    if (workerpool::over(job)) {
        pool.ends.fetch_add(1, std::memory_order_release);
        if (pool.finishsleepers > 0) pool.finished.notify_all();
    }
}

void workerloop(int index) {
    threadindex = index;
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        if (pool.stopping.load(std::memory_order_relaxed)) return;
        if (tablejob* job = pool.firstopen()) {
            takepart(hold, *job);
            continue;
        }
        // Nothing open: watch the posts for a while, then sleep.
        const uint64_t seen = pool.posts.load(std::memory_order_relaxed);
        ++pool.watchers;
        hold.unlock();
        watch([&] {
            return pool.posts.load(std::memory_order_acquire) != seen || pool.stopping.load(std::memory_order_relaxed);
        });
        hold.lock();
        // A post may have counted on this watcher, or on another still watching: the count
        // errs low, which only wakes a sleeper more.
        if (pool.watchers > 0) --pool.watchers;
        if (pool.posts.load(std::memory_order_relaxed) != seen) continue;
        ++pool.sleepers;
        pool.wake.wait(hold, [&] { return pool.stopping.load(std::memory_order_relaxed) || pool.firstopen(); });
        --pool.sleepers;
    }
}

// The first worker makes the others before it takes work, so that the thread that asked
// for them makes one thread and goes on: making a thread costs it a system call and the
// new thread's first pages, several of them on a loaded machine. Jobs posted meanwhile are
// shared by the workers already there; the chunks, not the threads, fix every result.
void firstworker(int count) {
    for (int i = 2; i < count; ++i) pool.workers[static_cast<size_t>(i - 1)] = std::thread(workerloop, i);
    workerloop(1);
}

void startworkers() {
    threads = wanted > 0 ? wanted : threadsfromenvironment();
    pool.stopping.store(false, std::memory_order_relaxed);
    if (threads <= 1) return;
    pool.workers.resize(static_cast<size_t>(threads - 1));
    pool.workers[0] = std::thread(firstworker, threads);
}

// Lists the job and wakes the sleepers it has chunks for beyond the poster's own (a task
// has none) and the watchers'.
void post(tablejob& job, void (*run)(const void*, int64_t), const void* context, int64_t numchunks, bool first,
          bool posterhelps) {
    int wakes = 0;
    bool finishers = false;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        job.run = run;
        job.context = context;
        job.numchunks = numchunks;
        job.next.store(0, std::memory_order_relaxed);
        job.done.store(0, std::memory_order_relaxed);
        job.inside = 0;
        pool.list(job, first);
        int64_t helpers = posterhelps ? numchunks - 1 : numchunks;
        const int watching = helpers < pool.watchers ? static_cast<int>(helpers) : pool.watchers;
        pool.watchers -= watching;
        helpers -= watching;
        wakes = helpers < pool.sleepers ? static_cast<int>(helpers) : pool.sleepers;
        finishers = pool.finishsleepers > 0;
    }
    if (wakes >= threads - 1)
        pool.wake.notify_all();
    else
        for (int i = 0; i < wakes; ++i) pool.wake.notify_one();
    if (finishers) pool.finished.notify_all();  // a poster waiting for its tasks may help with this one
}
}  // namespace

int ProcessorsAllowed_bn(const char* cgroupfs, const char* selfcgroup) {
    int count = affinityprocessors();
    if (count <= 0) {
        const unsigned machine = std::thread::hardware_concurrency();
        count = machine > 0 ? static_cast<int>(machine) : 1;
    }
    const int quota = cgroupprocessors(cgroupfs, selfcgroup);
    if (quota > 0 && quota < count) count = quota;
    return count < MAX_TABLE_THREADS ? count : MAX_TABLE_THREADS;
}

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

int TableThreadIndex_bn() {
    return threadindex;
}

void StartTableThreads_bn() {
    if (threads == 0) startworkers();
}

void RunTableChunks_bn(int64_t numchunks, void (*run)(const void* context, int64_t chunk), const void* context) {
    if (numchunks <= 0) return;
    if (numchunks == 1 || TableThreads_bn() == 1) {
        for (int64_t chunk = 0; chunk < numchunks; ++chunk) run(context, chunk);
        return;
    }
    if (threads == 0) startworkers();
    // Listed first: a task waiting for its own chunks holds up all that waits for the task.
    tablejob job;
    post(job, run, context, numchunks, true, true);
    runchunks(job);
    watch([&] { return job.done.load(std::memory_order_acquire) == numchunks; });
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.sleepuntil(hold, [&] { return workerpool::over(job); });
    pool.unlist(job);
}

void PostTableTask_bn(TableTask_bn& task, void (*run)(const void* context, int64_t chunk), const void* context) {
    post(task, run, context, 1, false, false);
}

bool TableTaskDone_bn(TableTask_bn& task) {
    if (task.done.load(std::memory_order_acquire) != task.numchunks) return false;
    std::lock_guard<std::mutex> hold(pool.lock);
    if (!workerpool::over(task)) return false;
    pool.unlist(task);
    return true;
}

bool HelpTableThreads_bn() {
    std::unique_lock<std::mutex> hold(pool.lock);
    tablejob* job = pool.firstopen();
    if (!job) return false;
    takepart(hold, *job);
    return true;
}

void WaitTableThreads_bn(uint64_t* seen) {
    const uint64_t posts = pool.posts.load(std::memory_order_relaxed);
    watch([&] {
        return pool.ends.load(std::memory_order_acquire) != *seen || pool.posts.load(std::memory_order_acquire) != posts;
    });
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.sleepuntil(hold, [&] { return pool.ends.load(std::memory_order_relaxed) != *seen || pool.firstopen() != nullptr; });
    *seen = pool.ends.load(std::memory_order_relaxed);
}
