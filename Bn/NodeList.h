// Node lists: an ordered array of node references {items, count, capacity}, count never
// above capacity. A list owns its array unless it is a view into another list's array,
// which it never grows or frees. The type registry knows the record as code 39.
#pragma once

#include <cstdint>

struct bnode;

struct bndlist {
    bnode** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    bnode* nth(int32_t i) const { return items[i]; }
    bnode*& operator[](int32_t i) { return items[i]; }
    bnode* operator[](int32_t i) const { return items[i]; }

    // Appends the node; a full array grows to twice its capacity plus 32 entries.
    void add(bnode* node);
    // Makes room for `room` entries in all; the entries and count are kept.
    void reserve(int32_t room);
    void clear() { count = 0; }
    // Frees the array of an owning list and leaves it empty without storage.
    void freearray();
};

// For each node of `list`, its position in `other` or -1. A node that stands several times
// in `other` takes its positions in ascending order at its successive occurrences in `list`
// and -1 once they run out; a node that stands once gives that position every time.
// `positions` holds list.num() entries; `reverse` (when given) other.num() entries: -1, or
// the index in `list` whose position it is.
void PositionsInList_bn(const bndlist& list, const bndlist& other, int* positions, int* reverse);
