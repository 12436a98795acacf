// Node lists: an ordered array of node references {items, count, capacity}, count never
// above capacity. A list owns its array unless it is a view into another list's array,
// which it never grows or frees. A net's or node's own list that a getter hands out is
// marked `lent`: the programming interface reads it but refuses to change or free it.
// The type registry knows the record as code 39.
#pragma once

#include <cstdint>

#include "Basic/Sort.h"

struct CharBuf;
struct bnet;
struct bnode;

struct bndlist {
    bnode** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    bool lent = false;  // belongs to a net or node; callers of the interface only read it

    int32_t num() const { return count; }
    bnode* nth(int32_t i) const { return items[i]; }
    bnode* last() const { return items[count - 1]; }
    bool empty() const { return count <= 0; }
    bnode*& operator[](int32_t i) { return items[i]; }
    bnode* operator[](int32_t i) const { return items[i]; }

    // Appends the node; a full array grows to twice its capacity plus 32 entries.
    void add(bnode* node);
    // Makes room for `room` entries in all; the entries and count are kept.
    void reserve(int32_t room);
    // Gives a list without an array one with room for `room` entries (none for 0) and
    // sets its capacity to that; the count is not touched.
    void alloc(int32_t room);
    void clear() { count = 0; }
    // Removes the entry at `index` (0..count-1), moving the later ones down.
    void remove_nth(int32_t index);
    // Takes `array` as its own without copying; a capacity of -1 means the count.
    void set(bnode** array, int32_t num, int32_t room);
    // Frees the array of an owning list and leaves it empty without storage.
    void freearray();
    // Shrinks the array to the count when more than `slack` entries stand empty; an empty
    // list loses its array.
    void trim(int32_t slack);

    // This (owning) list becomes a copy of `source`: an array of exactly its count (none
    // for 0), capacity = count; a source without an array gives none and its count.
    void copy(const bndlist& source);
    // This (owning) list becomes a copy of `source` (capacity = count) sorted by
    // `compare`, which receives pointers to two entries.
    void copy_sorted(const bndlist& source, compare_ut compare);
    // Binary search in a list sorted by serial number.
    bool has_sorted(const bnode* node) const;
    // The net of the first node the list holds (entries may be NULL); NULL when it holds none.
    bnet* firstnet() const;
    // The tests below stamp visit labels (defined with the other label users).
    // Every node of this list is in `other`; true when both are the same list.
    bool is_subset(const bndlist& other) const;
    // Some non-null node stands twice. Leaves the nodes with the fixed label 1 or 6.
    bool has_repeats_nosave() const;
    // The same, with the nodes' first labels put back afterwards.
    bool has_repeats() const;

    // Appends the nodes' names to `buffer`, separated by `separator` (none when NULL).
    void append_names(CharBuf* buffer, const char* separator) const;
};

// The same nodes in the same order.
bool SameNodes_bn(const bndlist& a, const bndlist& b);

// For each node of `list`, its position in `other` or -1. A node that stands several times
// in `other` takes its positions in ascending order at its successive occurrences in `list`
// and -1 once they run out; a node that stands once gives that position every time.
// `positions` holds list.num() entries; `reverse` (when given) other.num() entries: -1, or
// the index in `list` whose position it is.
void PositionsInList_bn(const bndlist& list, const bndlist& other, int* positions, int* reverse);

// Comparison of two node references by serial number (for copy_sorted and sortptrs_ut).
int CompareNodeSerials_bn(const void* a, const void* b);
