// Memory allocator with its emergency reserve. Invariant: a block handed out points just
// behind a 16-byte header whose first word is the usable size (a request of 0 counts as
// 1) and whose second is NULL for a block of the system allocator, else the region the
// block was carved from; the header keeps the caller's area aligned for any type. The reserve carries no
// header and is either NULL or a live system allocation of MEMRESERVE_SIZE_UT bytes.
// The marker addresses NADDR and UNDEF_PTR never reach the system allocator.

#include "Basic/Memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "Basic/Error.h"

namespace {

constexpr size_t HEADER_SIZE = 16;
static_assert(HEADER_SIZE >= alignof(max_align_t) && HEADER_SIZE >= sizeof(size_t) + sizeof(void*));

// No system grants more than this; larger requests (and overflowed products, which are
// SIZE_MAX) fail without a system call.
constexpr size_t MAX_BLOCK_SIZE = static_cast<size_t>(PTRDIFF_MAX) - HEADER_SIZE;

size_t* headerof(void* block) {
    return reinterpret_cast<size_t*>(static_cast<char*>(block) - HEADER_SIZE);
}
const size_t* headerof(const void* block) {
    return reinterpret_cast<const size_t*>(static_cast<const char*>(block) - HEADER_SIZE);
}

carvedregion_ut*& regionword(void* header) {
    return *reinterpret_cast<carvedregion_ut**>(static_cast<char*>(header) + sizeof(size_t));
}
carvedregion_ut* regionof(const void* block) {
    return regionword(const_cast<size_t*>(headerof(block)));
}

bool ismarker(const void* block) { return block == NADDR || block == UNDEF_PTR; }
bool isrealblock(const void* block) { return block && !ismarker(block); }

bool systemrefuses(size_t size) {
    return size > MAX_BLOCK_SIZE || (memsystemfails_ut && memsystemfails_ut(size));
}

void releasecarved(void* block);

// Asks the system for a block with header (a NULL block is a new allocation); NULL on
// failure, the old block then still valid. A carved block moves to a block of the system.
void* systemresize(void* block, size_t size) {
    if (systemrefuses(size)) return nullptr;
    size_t usable = size == 0 ? 1 : size;
    if (block && regionof(block)) {
        void* moved = systemresize(nullptr, size);
        if (!moved) return nullptr;
        std::memcpy(moved, block, std::min(usable, *headerof(block)));
        releasecarved(block);
        return moved;
    }
    void* old = block ? headerof(block) : nullptr;
    void* header = std::realloc(old, usable + HEADER_SIZE);
    if (!header) return nullptr;
    *static_cast<size_t*>(header) = usable;
    regionword(header) = nullptr;
    return static_cast<char*>(header) + HEADER_SIZE;
}

// The block the resizing calls work on: markers stand for no block at all, and
// UNDEF_PTR (which should never get here) is reported first.
void* resizable(void* mp) {
    ASSERT_SY(mp != UNDEF_PTR);
    return ismarker(mp) ? nullptr : mp;
}

// count x elemsize, or SIZE_MAX when the product overflows, which no system grants.
size_t product(size_t count, size_t elemsize) {
    size_t bytes;
    if (__builtin_mul_overflow(count, elemsize, &bytes)) return std::numeric_limits<size_t>::max();
    return bytes;
}

void releasereserve() {
    std::free(memreserve_ut);
    memreserve_ut = nullptr;
}

// Memory is low. A pending stop of the command is never lowered to a mere warning state,
// or the loops that should stop would go on eating memory.
void notelowmemory() {
    if (abortstate_ut != USER_ABORT) abortstate_ut = -2;
}

long asmessagesize(size_t size) {
    return size > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(size);
}

// Checks the marker rule of the release and query routines: true for a block that may be
// looked into or freed. UNDEF_PTR is reported and, whatever the answer, left alone.
bool mayuse(const void* mp) {
    ASSERT_SY(mp != UNDEF_PTR);
    return isrealblock(mp);
}

}  // namespace

int32_t abortstate_ut = 0;
void* memreserve_ut = nullptr;
char naddrmarker_ut;
char undefptrmarker_ut;
bool (*memsystemfails_ut)(size_t size) = nullptr;

// ---- Raw layer ----

void* rawnewmem_ut(size_t size) { return systemresize(nullptr, size); }

void* rawrenewmem_ut(void* block, size_t size) {
    block = resizable(block);
    void* resized = systemresize(block, size);
    if (resized) return resized;
    notelowmemory();
    return block;
}

// ---- Stopping family ----

void* newmem_ut(size_t size) {
    void* block = rawnewmem_ut(size);
    if (block) return block;
    if (size == 0) return nullptr;
    if (!memreserve_ut || size > MAX_BLOCK_SIZE) outofmemory_ut(size);
    releasereserve();
    block = rawnewmem_ut(size);
    if (!block) outofmemory_ut(size);
    showwarning_sy(-2043, "dangerously low on memory. (%ld)", asmessagesize(size));
    abortstate_ut = USER_ABORT;
    return block;
}

void* newzeromem_ut(size_t count, size_t elemsize) {
    size_t bytes = product(count, elemsize);
    void* block = newmem_ut(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

// The try counts as failed only by its own result: a -2 left in the abort state by an
// earlier call says nothing about this one.
void* renewmem_ut(void* block, size_t size) {
    block = resizable(block);
    void* resized = systemresize(block, size);
    if (resized) return resized;
    if (!memreserve_ut || size > MAX_BLOCK_SIZE) outofmemory_ut(size);
    releasereserve();
    abortstate_ut = 0;
    resized = systemresize(block, size);
    if (!resized) outofmemory_ut(size);
    showwarning_sy(-2044, "dangerously low on memory. (%ld)", asmessagesize(size));
    abortstate_ut = USER_ABORT;
    return resized;
}

void* growmem_ut(void* block, size_t size) {
    return blocksize_ut(block) < size ? renewmem_ut(block, size) : block;
}

void* ensuremem_ut(void* block, size_t size) {
    if (isrealblock(block) && blocksize_ut(block) >= size) return block;
    freemem_ut(block);
    return newmem_ut(size);
}

void* dupblock_ut(const void* source, size_t length) {
    if (!isrealblock(source)) return const_cast<void*>(source);
    void* copy = newmem_ut(length);
    if (length) std::memcpy(copy, source, length);
    return copy;
}

// ---- Trying family ----

void* trynewmem_ut(size_t size) { return memreserve_ut ? rawnewmem_ut(size) : nullptr; }

void* trynewzeromem_ut(size_t count, size_t elemsize) {
    size_t bytes = product(count, elemsize);
    void* block = trynewmem_ut(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

void* tryrenewmem_ut(void* block, size_t size) {
    if (!memreserve_ut) {
        notelowmemory();
        return block;
    }
    return rawrenewmem_ut(block, size);
}

void* tryensuremem_ut(void* block, size_t size) {
    if (isrealblock(block) && blocksize_ut(block) >= size) return block;
    freemem_ut(block);
    return trynewmem_ut(size);
}

void* trydupblock_ut(const void* source, size_t length) {
    if (ismarker(source)) return const_cast<void*>(source);
    if (!source) return trynewmem_ut(0);
    void* copy = trynewmem_ut(length);
    if (copy && length) std::memcpy(copy, source, length);
    return copy;
}

// ---- Caller-sized pair ----

// A large request never consumes the reserve and a small one may; neither stops the
// program. The header holds the same size as the caller's record, so oldsize is unused.
void* resizemem_ut(void* block, size_t /*oldsize*/, size_t newsize) {
    if (!memreserve_ut && newsize > SMALL_REQUEST_UT) {
        warnlowmemory_ut(newsize);
        return nullptr;
    }
    block = resizable(block);
    void* resized = systemresize(block, newsize);
    if (resized) return resized;
    if (!givereserve_ut(newsize)) {
        warnlowmemory_ut(newsize);
        return nullptr;
    }
    resized = systemresize(block, newsize);
    if (!resized) warnlowmemory_ut(newsize);
    return resized;
}

void freemem2_ut(void* block, size_t /*size*/) { freemem_ut(block); }

// ---- Release and queries ----

void freemem_ut(void* mp) {
    if (!mayuse(mp)) return;
    if (regionof(mp)) {
        releasecarved(mp);
        return;
    }
    std::free(headerof(mp));
    if (!memreserve_ut) makereserve_ut();
}

size_t blocksize_ut(const void* mp) { return mayuse(mp) ? *headerof(mp) : 0; }

int xsizeofd(const void* mp) { return mayuse(mp) ? std::numeric_limits<int>::max() : 0; }

void initmemory_ut(bool start) {
    if (start)
        makereserve_ut();
    else
        releasereserve();
}

void* makereserve_ut() {
    if (!memreserve_ut && !systemrefuses(MEMRESERVE_SIZE_UT))
        memreserve_ut = std::malloc(MEMRESERVE_SIZE_UT);
    return memreserve_ut;
}

bool givereserve_ut(size_t size) {
    if (!memreserve_ut || size > SMALL_REQUEST_UT) return false;
    releasereserve();
    warnlowmemory_ut(size);
    return true;
}

void warnlowmemory_ut(size_t size) {
    if (abortstate_ut == -2 || abortstate_ut == USER_ABORT) return;
    showwarning_sy(-2106, "dangerously low on memory. (%ld)", asmessagesize(size));
    abortstate_ut = -2;
}

// Reporting needs a little memory of its own; should that fail too, the process ends
// without a second report instead of recursing.
void outofmemory_ut(size_t size) {
    static bool stopping = false;
    if (!stopping) {
        stopping = true;
        long needed = asmessagesize(size);
        logmessage_sy(-2103, "Out of memory (%ld bytes needed)", needed);
        internalerror_sy(-2103, "Out of memory (%ld bytes needed)", needed);
    }
    std::exit(1);
}

// ---- Carved regions ----

struct carvedregion_ut {
    char* base;
    size_t length;
    size_t used;
    std::atomic<size_t> holds;  // the maker's, until it lets go, and one for each live block
};

namespace {

// Blocks start on a cache line, their header just before.
constexpr size_t CARVE_ALIGN = 64;
static_assert(CARVE_ALIGN >= HEADER_SIZE && CARVE_ALIGN % alignof(max_align_t) == 0);
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;

size_t roundedup(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

void drophold(carvedregion_ut* region) {
    if (region->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    munmap(region->base, region->length);
    delete region;
}

void releasecarved(void* block) { drophold(regionof(block)); }

}  // namespace

size_t carvedspace_ut(size_t size) {
    return CARVE_ALIGN + roundedup(size == 0 ? 1 : size, CARVE_ALIGN);
}

carvedregion_ut* newcarvedregion_ut(size_t bytes) {
    if (bytes == 0 || systemrefuses(bytes)) return nullptr;
    const size_t length = roundedup(bytes, HUGE_PAGE_BYTES);
    // One huge page more than asked, so that the region can start on a huge page.
    const size_t mapped = length + HUGE_PAGE_BYTES;
    void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(map);
    char* base = reinterpret_cast<char*>(roundedup(reinterpret_cast<uintptr_t>(start), HUGE_PAGE_BYTES));
    if (base > start) munmap(start, static_cast<size_t>(base - start));
    if (start + mapped > base + length) munmap(base + length, static_cast<size_t>(start + mapped - (base + length)));
    madvise(base, length, MADV_HUGEPAGE);
    auto* region = new (std::nothrow) carvedregion_ut{base, length, 0, {1}};
    if (!region) munmap(base, length);
    return region;
}

void* carvemem_ut(carvedregion_ut* region, size_t size) {
    if (!region) return nullptr;
    const size_t space = carvedspace_ut(size);
    if (space > region->length - region->used) return nullptr;
    char* block = region->base + region->used + CARVE_ALIGN;
    region->used += space;
    void* header = block - HEADER_SIZE;
    *static_cast<size_t*>(header) = size == 0 ? 1 : size;
    regionword(header) = region;
    region->holds.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void populateregion_ut(carvedregion_ut* region, size_t part, size_t parts) {
    if (!region || parts == 0 || part >= parts) return;
    const size_t each = roundedup((region->used + parts - 1) / parts, HUGE_PAGE_BYTES);
    const size_t from = part * each;
    const size_t to = std::min(from + each, roundedup(region->used, HUGE_PAGE_BYTES));
    // An older system refuses this; the pages then come by faults as they are first written.
    if (to > from) madvise(region->base + from, to - from, MADV_POPULATE_WRITE);
}

void letgoregion_ut(carvedregion_ut* region) {
    if (region) drophold(region);
}
