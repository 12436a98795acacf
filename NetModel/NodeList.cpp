// Node lists: growth of an owning list, sorted copies and searches, and the position map
// of one list in another (the tests by visit labels live with the other label users).
// The map needs no marks on the nodes: small lists are matched by scanning, larger ones
// through a table of the other list's nodes sorted by address.
#include "NetModel/NodeList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Node.h"

namespace {

// Takes the capacity from the size of the block itself, so any room the allocator gave beyond the
// request is used. With 8-byte pointers, a block of 256 bytes gives a capacity of 32. The cap at
// INT_MAX keeps the result within int32_t.
void setcapacityfromblock(bndlist& list) {
    const size_t room = blocksize_ut(list.items) / sizeof(bnode*);
    list.capacity = room > INT_MAX ? INT_MAX : static_cast<int32_t>(room);
}
}  // namespace

bnet* bndlist::firstnet() const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i]) return items[i]->innet;
    return nullptr;
}

void bndlist::add(bnode* node) {
    if (count >= capacity) {
        items = reservearray_ut(items, static_cast<size_t>(count));
        setcapacityfromblock(*this);
    }
    items[count++] = node;
}

// Never shrinks: a request at or below the present capacity returns before touching the array.
void bndlist::reserve(int32_t room) {
    if (ASSERT_GIVES_UP_SY(room >= 0) || room <= capacity) return;
    items = static_cast<bnode**>(growmem_ut(items, static_cast<size_t>(room) * sizeof(bnode*)));
    setcapacityfromblock(*this);
}

void bndlist::alloc(int32_t room) {
    // A list that still has an array is refused, because the assignment below would lose the only
    // reference this list holds to it.
    if (ASSERT_GIVES_UP_SY(room >= 0 && !items)) return;
    items = room > 0 ? newarray_ut<bnode*>(static_cast<size_t>(room)) : nullptr;
    capacity = room;
}

// The previous array is neither freed nor kept, so an owning list must have given its own up
// first.
void bndlist::set(bnode** array, int32_t num, int32_t room) {
    items = array;
    count = num;
    capacity = room == -1 ? num : room;
}

void bndlist::freearray() {
    freemem_ut(items);
    items = nullptr;
    count = 0;
    capacity = 0;
}

void bndlist::trim(int32_t slack) {
    // With count 3 and slack 2, a capacity of 5 is left alone and a capacity of 6 is cut to 3.
    if (capacity - count <= slack) return;
    if (count <= 0) {
        freemem_ut(items);
        items = nullptr;
        capacity = 0;
        return;
    }
    items = static_cast<bnode**>(renewmem_ut(items, static_cast<size_t>(count) * sizeof(bnode*)));
    capacity = count;
}

void bndlist::remove_nth(int32_t index) {
    if (ASSERT_GIVES_UP_SY(0 <= index && index < count)) return;
    // For the last entry the length is 0 and nothing moves. The regions overlap otherwise, hence
    // memmove.
    std::memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(bnode*));
    --count;
}

// ---- Sorted lists ----

int CompareNodeSerials_bn(const void* a, const void* b) {
    const bnode* x = *static_cast<const bnode* const*>(a);
    const bnode* y = *static_cast<const bnode* const*>(b);
    if (x == y) return 0;
    // Compared rather than subtracted, so a large difference cannot overflow or be narrowed to the
    // wrong sign. Both entries are dereferenced here, so a list sorted this way must not mix nulls
    // with nodes.
    return x->serial < y->serial ? -1 : x->serial > y->serial ? 1 : 0;
}

void bndlist::copy(const bndlist& source) {
    // Copying onto itself would free the source's array before it is read.
    if (ASSERT_GIVES_UP_SY(this != &source)) return;
    freearray();
    if (!source.items || source.count <= 0) return;
    items = newarray_ut<bnode*>(static_cast<size_t>(source.count));
    std::memcpy(items, source.items, static_cast<size_t>(source.count) * sizeof(bnode*));
    count = capacity = source.count;
}

void bndlist::copy_sorted(const bndlist& source, compare_ut compare) {
    if (ASSERT_GIVES_UP_SY(this != &source)) return;
    freearray();
    if (source.count <= 0) return;
    items = newarray_ut<bnode*>(static_cast<size_t>(source.count));
    std::memcpy(items, source.items, static_cast<size_t>(source.count) * sizeof(bnode*));
    count = capacity = source.count;
    sortptrs_ut(items, count, compare);
}

// Halves by serial but matches by address, so the node and the entries probed must not be null. In
// serials 2, 5, 9, 12 a search for 9 probes index 1 (5, too low), then index 2, and finds it.
bool bndlist::has_sorted(const bnode* node) const {
    int32_t low = 0, high = count - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const bnode* probe = items[mid];
        if (probe == node) return true;
        if (probe->serial < node->serial)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return false;
}

// ---- Position map ----

namespace {
// Up to this many comparisons the lists are matched by scanning, which allocates nothing.
constexpr long SCAN_LIMIT = 64 * 1024;

struct Occurrence {
    const bnode* node;
    int position;
};

// For entry i, k counts its earlier occurrences in `list`, and the k-th occurrence in `other` is
// the answer. With `other` = A B A, the list A A A B B gives 0, 2, -1, 1, 1.
void positionsbyscan(const bndlist& list, const bndlist& other, int* positions) {
    for (int i = 0; i < list.count; ++i) {
        const bnode* node = list.items[i];
        int k = 0;  // earlier occurrences of the node in `list`
        for (int j = 0; j < i; ++j)
            if (list.items[j] == node) ++k;
        int numfound = 0, first = -1, kth = -1;
        for (int j = 0; j < other.count; ++j) {
            if (other.items[j] != node) continue;
            if (numfound == 0) first = j;
            if (numfound == k) kth = j;
            ++numfound;
        }
        positions[i] = numfound == 0 ? -1 : numfound == 1 ? first : kth;
    }
}

// Gives the same answers as the scan, but finds each node's run of occurrences by binary search.
// `taken` is indexed by where a run starts in the table and counts how often that run has been
// used.
void positionsbysorting(const bndlist& list, const bndlist& other, int* positions) {
    Occurrence* table = newarray_ut<Occurrence>(static_cast<size_t>(other.count));
    int* taken = newints_ut(static_cast<size_t>(other.count), 0);
    for (int j = 0; j < other.count; ++j)
        table[j] = {other.items[j], j};
    auto less = [](const Occurrence& a, const Occurrence& b) {
        // std::less orders unrelated pointers consistently, which a bare < does not promise. The
        // position as second key puts a node's occurrences in ascending order.
        return a.node != b.node ? std::less<const bnode*>()(a.node, b.node) : a.position < b.position;
    };
    std::sort(table, table + other.count, less);
    for (int i = 0; i < list.count; ++i) {
        // Position -1 sorts before every real position, so lower_bound lands on the first entry of
        // the node's run.
        const Occurrence key{list.items[i], -1};
        const Occurrence* first = std::lower_bound(table, table + other.count, key, less);
        const Occurrence* end = first;
        while (end < table + other.count && end->node == key.node)
            ++end;
        if (first == end) {
            positions[i] = -1;
            continue;
        }
        // A node standing once gives its position every time; a repeated one hands out its
        // positions in order, counted at the start of its run.
        int& uses = taken[first - table];
        const long numfound = end - first;
        positions[i] = numfound == 1 ? first->position : uses < numfound ? first[uses].position : -1;
        ++uses;
    }
    freemem_ut(taken);
    freemem_ut(table);
}
}  // namespace

bool SameNodes_bn(const bndlist& a, const bndlist& b) {
    // The count test lets an empty list without an array through without handing memcmp a null
    // pointer.
    return a.count == b.count &&
           (a.count <= 0 || std::memcmp(a.items, b.items, sizeof(bnode*) * static_cast<size_t>(a.count)) == 0);
}

void PositionsInList_bn(const bndlist& list, const bndlist& other, int* positions, int* reverse) {
    // The product estimates the scanning work: 300 by 200 entries (60000) are scanned, 300 by 300
    // (90000) are sorted. An empty list on either side gives 0 and is scanned.
    if (static_cast<long>(list.count) * other.count <= SCAN_LIMIT)
        positionsbyscan(list, other, positions);
    else
        positionsbysorting(list, other, positions);
    if (!reverse) return;
    for (int j = 0; j < other.count; ++j)
        reverse[j] = -1;
    // When several entries of `list` share one position, the last of them stays in `reverse`: list
    // A A against other A gives positions 0, 0 and reverse[0] = 1.
    for (int i = 0; i < list.count; ++i)
        if (positions[i] >= 0) reverse[positions[i]] = i;
}
