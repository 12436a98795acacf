// The threads that share arithmetic on large clique tables. A job is a number of chunks
// fixed by the table alone, each written by whichever thread takes it, so a job's result
// never depends on how many threads there are. The workers are made on the first job and
// stopped with the environment; they run arithmetic only (no reports, no allocation, no
// access to the environment).
#pragma once

#include <cstdint>

// The number of threads table jobs use: TARVEK_THREADS when it holds a positive number
// (read once, when the threads are first made), else the machine's processor count.
int TableThreads_bn();
// Sets the number of threads for the next jobs (0: as TARVEK_THREADS or the machine says);
// the workers running stop first. For tests and benchmarks.
void SetTableThreads_bn(int count);
// Stops and joins the workers (the environment's close); the next job makes them again.
void StopTableThreads_bn();

// Runs run(context, chunk) for every chunk in [0, numchunks) and returns when all are
// done. With one thread, or one chunk, the calling thread runs them in order.
void RunTableChunks_bn(int64_t numchunks, void (*run)(const void* context, int64_t chunk), const void* context);

template <typename Job> void RunTableChunks_bn(int64_t numchunks, const Job& job) {
    RunTableChunks_bn(
        numchunks, [](const void* context, int64_t chunk) { (*static_cast<const Job*>(context))(chunk); }, &job);
}
