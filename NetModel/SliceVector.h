// Time-indexed slice vectors: the copies of a node made by time expansion, one per step of
// a fixed length from a start time; the copy current at time t sits at index
// floor((t - start) / step). Entries below `count` are valid (NULL for a step without a
// copy). Any record that begins with two owned arrays is freed by FreeTwoArrayRecord_bn.
#pragma once

#include <cstdint>

struct bnode;

// The common head of the records freed by FreeTwoArrayRecord_bn. Such records are made in
// raw memory (newmem_ut) and hold nothing that needs a destructor.
struct twoarrayrecord {
    void* first = nullptr;
    void* second = nullptr;
};

struct slicevector : twoarrayrecord {  // first: the copies; second: always NULL
    bnode* node = nullptr;
    double start = 0;
    double step = 0;
    int32_t count = 0;

    bnode** slices() const { return static_cast<bnode**>(first); }
};

slicevector* NewSliceVector_bn(bnode* node, double step);
// NULL before the start, NADDR past the last slice.
bnode* SliceAt_bn(const slicevector* vs, double t);
// Stores the copy at t's index; entries between get NULL and the vector ends there.
void SetSliceAt_bn(slicevector* vs, double t, bnode* copy);
// Frees both arrays and the record; NULL is allowed.
void FreeTwoArrayRecord_bn(twoarrayrecord* record);
