// The growable arrays of visual nodes and of drawn links. Arrays come from the counting
// allocator; a full one grows to twice its capacity plus 32 entries.

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Grows, shifts, copies and frees the arrays behind the visual node list and the drawn link list,
// which share these templates. The lists hold plain pointers, or pairs of a pointer and a parent
// index, so removing an entry or freeing an array leaves the nodes themselves alone. Adding to a
// full list goes through reserve, which may move the array, so a pointer into items must not be
// kept across an add or insert.
template <typename T> void growarray(T*& items, int32_t& capacity, int32_t room) {
    if (room <= capacity) return;
    items = static_cast<T*>(renewmem_ut(items, static_cast<size_t>(room) * sizeof(T)));
    capacity = room;
}

template <typename T> void removeat(T* items, int32_t& count, int32_t at) {
    if (ASSERT_GIVES_UP_SY(0 <= at && at < count)) return;
    // With 5 entries and at = 1, the 3 entries behind it move down one place; for the last entry
    // nothing moves. The order is kept and the capacity stays.
    std::memmove(items + at, items + at + 1, static_cast<size_t>(count - at - 1) * sizeof(T));
    --count;
}

// All three fields are reset together, so the emptied list can be filled again at once.
template <typename T> void freeitems(T*& items, int32_t& count, int32_t& capacity) {
    freemem_ut(items);
    items = nullptr;
    count = capacity = 0;
}

template <typename T> void copyitems(T*& items, int32_t& count, int32_t& capacity, const T* from, int32_t num) {
    // The old array goes before the source is read, which is why both copy methods refuse to copy
    // a list onto itself.
    freeitems(items, count, capacity);
    if (!from || num <= 0) return;
    items = static_cast<T*>(newmem_ut(static_cast<size_t>(num) * sizeof(T)));
    std::memcpy(items, from, static_cast<size_t>(num) * sizeof(T));
    // The copy has no spare room, so the first add after it grows the array.
    count = capacity = num;
}

}  // namespace

// ---- Visual nodes ----

void vnodelist::reserve(int32_t room) { growarray(items, capacity, room); }

void vnodelist::add(vnode* vnd) {
    // An empty list thus grows to 32, then 96, then 224 entries.
    if (count == capacity) reserve(2 * capacity + 32);
    items[count++] = vnd;
}

void vnodelist::insert(int32_t at, vnode* vnd) {
    // An index equal to the count is allowed and appends.
    if (ASSERT_GIVES_UP_SY(0 <= at && at <= count)) return;
    if (count == capacity) reserve(2 * capacity + 32);
    std::memmove(items + at + 1, items + at, static_cast<size_t>(count - at) * sizeof(vnode*));
    items[at] = vnd;
    ++count;
}

int32_t vnodelist::find(const vnode* vnd) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == vnd) return i;
    return -1;
}

void vnodelist::remove_nth(int32_t at) { removeat(items, count, at); }

bool vnodelist::remove(const vnode* vnd) {
    // Only the first occurrence is removed.
    const int32_t at = find(vnd);
    if (at < 0) return false;
    remove_nth(at);
    return true;
}

void vnodelist::freearray() { freeitems(items, count, capacity); }

void vnodelist::copy(const vnodelist& source) {
    if (ASSERT_GIVES_UP_SY(this != &source)) return;
    copyitems(items, count, capacity, source.items, source.count);
}

void vnodelist::trim(int32_t slack) {
    // With 10 entries, a capacity of 96 and a slack of 20, the 86 spare places exceed the slack
    // and the capacity drops to 10.
    if (capacity - count <= slack) return;
    // An empty list frees its array instead of asking for a resize to zero bytes.
    if (count <= 0) {
        freearray();
        return;
    }
    items = static_cast<vnode**>(renewmem_ut(items, static_cast<size_t>(count) * sizeof(vnode*)));
    capacity = count;
}

// ---- Drawn links ----

void vlinklist::reserve(int32_t room) { growarray(items, capacity, room); }

void vlinklist::add(vnode* vnd, int32_t parent) {
    if (count == capacity) reserve(2 * capacity + 32);
    items[count++] = vlinkref{vnd, parent};
}

int32_t vlinklist::find(const vnode* vnd, int32_t parent) const {
    // A link matches only when both its node and its parent index agree, since one node can have
    // several links in the list.
    for (int32_t i = 0; i < count; ++i)
        if (items[i].vnd == vnd && items[i].parent == parent) return i;
    return -1;
}

void vlinklist::remove_nth(int32_t at) { removeat(items, count, at); }

void vlinklist::freearray() { freeitems(items, count, capacity); }

void vlinklist::copy(const vlinklist& source) {
    if (ASSERT_GIVES_UP_SY(this != &source)) return;
    copyitems(items, count, capacity, source.items, source.count);
}
