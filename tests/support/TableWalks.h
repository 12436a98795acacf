// The table roads a test may ask for: the number of table threads and the size from which
// tables are cut into chunks (and folded, and their products fused), for the scope of a
// test. With a small size the small nets of tests take the chunked kernels too.
#pragma once

#include <cstdint>
#include <string>

#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"

class TableWalkScope {
  public:
    TableWalkScope(int threads, int64_t largecells) {
        SetTableThreads_bn(threads);
        SetLargeTableCells_bn(largecells);
    }
    ~TableWalkScope() {
        SetTableThreads_bn(0);
        SetLargeTableCells_bn(0);
    }
    TableWalkScope(const TableWalkScope&) = delete;
    TableWalkScope& operator=(const TableWalkScope&) = delete;
};

// Tables of this many cells or more are chunked where a test asks (chunks of 2 cells).
constexpr int64_t SMALL_LARGE_TABLE = 32;

struct tablewalk {
    int threads;
    int64_t largecells;  // 0: the usual size
};

// The roads every walked test takes: one thread, and one, two and eight threads chunked.
constexpr tablewalk TABLE_WALKS[] = {{1, 0}, {1, SMALL_LARGE_TABLE}, {2, SMALL_LARGE_TABLE}, {8, SMALL_LARGE_TABLE}};

inline std::string TableWalkName(const tablewalk& walk) {
    return std::to_string(walk.threads) + "threads" + (walk.largecells ? "Chunked" : "");
}
