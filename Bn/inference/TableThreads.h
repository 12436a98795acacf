// The threads that share arithmetic on large clique tables. A job is a number of chunks
// fixed by the table alone, each written by whichever thread takes it, so a job's result
// never depends on how many threads there are. A task is a job of one chunk that its
// poster does not wait for, so that the messages of separate subtrees run at once. Jobs
// and tasks may be posted from any of the threads, nested jobs included; the workers are
// made on the first job and stopped with the environment and run arithmetic only (no
// reports, no allocation, no access to the environment).
#pragma once

#include <atomic>
#include <cstdint>

// The number of threads table jobs use: TARVEK_THREADS when it holds a positive number
// (read once, when the threads are first made), else ProcessorsAllowed_bn().
int TableThreads_bn();
// The processors this process may run on: those of its affinity mask, fewer when its
// control group's CPU quota allows less time than that (a quota of 1.5 processors gives 2),
// at least 1. The control groups are read under `cgroupfs` as listed in `selfcgroup`
// (the system's own by default; other ones for tests).
int ProcessorsAllowed_bn(const char* cgroupfs = "/sys/fs/cgroup", const char* selfcgroup = "/proc/self/cgroup");
// Sets the number of threads for the next jobs (0: as TARVEK_THREADS or the processors allowed say);
// the workers running stop first. For tests and benchmarks.
void SetTableThreads_bn(int count);
// Stops and joins the workers (the environment's close); the next job makes them again.
void StopTableThreads_bn();
// The calling thread's number among the table threads: 0 for the thread that posts the
// messages, 1 to TableThreads_bn() - 1 for the workers. Indexes per-thread work areas.
int TableThreadIndex_bn();

// Runs run(context, chunk) for every chunk in [0, numchunks) and returns when all are
// done. With one thread, or one chunk, the calling thread runs them in order.
void RunTableChunks_bn(int64_t numchunks, void (*run)(const void* context, int64_t chunk), const void* context);

template <typename Job> void RunTableChunks_bn(int64_t numchunks, const Job& job) {
    RunTableChunks_bn(
        numchunks, [](const void* context, int64_t chunk) { (*static_cast<const Job*>(context))(chunk); }, &job);
}

// A task's record, kept by its poster from PostTableTask_bn until TableTaskDone_bn says
// it is done. The fields are the pool's.
struct TableTask_bn {
    void (*run)(const void*, int64_t) = nullptr;
    const void* context = nullptr;
    int64_t numchunks = 0;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    int inside = 0;  // threads running it or about to; under the pool's lock
    bool listed = false;
    TableTask_bn* link = nullptr;  // the next open job of the pool
};

// Queues run(context, 0) for the first free table thread (the table threads must have been
// made: TableThreads_bn() > 1 and a job posted, or StartTableThreads_bn()).
void PostTableTask_bn(TableTask_bn& task, void (*run)(const void* context, int64_t chunk), const void* context);
// True once the task has run and no thread looks at its record any more.
bool TableTaskDone_bn(TableTask_bn& task);
// Makes the workers when none run yet.
void StartTableThreads_bn();
// Runs a chunk of any posted job or task that has one left; false when none has.
bool HelpTableThreads_bn();
// Waits until a job or task ends after `*seen` was taken (0 at first), or one has a chunk
// left to help with; `*seen` then counts the ends so far.
void WaitTableThreads_bn(uint64_t* seen);
