// Memory allocator with its emergency reserve. Invariant: a block handed out points just
// behind a 16-byte header whose first word is the usable size (a request of 0 counts as
// 1) and whose second is NULL for a block of the system allocator, else the region the
// block was carved from; the header keeps the caller's area aligned for any type. The reserve carries no
// header and is either NULL or a live system allocation of MEMRESERVE_SIZE_UT bytes.
// The marker addresses NADDR and UNDEF_PTR never reach the system allocator.

#include "Basic/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <malloc.h>

#include "Basic/BasicReports.h"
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

// ---- Memory had at once ----
// A page first written costs a fault, and on a virtual machine a small page costs as much
// again when it is first touched, however it was had: writing fresh memory then runs at a
// hundredth of its usual speed. Huge pages had at once cost neither. So the heap grows by
// a huge page or more at a time, and what it grows by, as every large block, is advised
// onto huge pages; a large block is had at once, and so are the small pages of a growth
// that small blocks made, which the next small blocks fill. The growth's whole huge pages
// come by one fault each when first written, which costs what having them does, and the
// rest of a growth that a large block made is room kept for later: having all of that at
// once cost a first propagation 4 ms for one 256 kB block. Freed memory stays with the heap
// to be used again rather than given back and faulted in anew. An older system refuses the
// advice or the having; its pages then come by faults as before.

constexpr size_t PAGE_BYTES = 4096;
constexpr size_t HUGE_BYTES = size_t{2} << 20;
// Blocks from this size on are had at once; smaller ones only through the heap's growth.
constexpr size_t HAD_AT_ONCE_BYTES = 64 * 1024;
// The heap grows by at least the first at a time (so that each step holds a whole huge
// page), keeps up to the second free at its top, and serves every block below the third
// (the system maps larger ones apart).
constexpr size_t HEAP_STEP_BYTES = 2 * HUGE_BYTES;
constexpr size_t HEAP_KEEP_BYTES = 32 * HUGE_BYTES;
constexpr size_t MAPPED_APART_BYTES = 16 * HUGE_BYTES;

uintptr_t rounddown(uintptr_t at, size_t unit) { return at & ~(unit - 1); }
uintptr_t roundup(uintptr_t at, size_t unit) { return rounddown(at + unit - 1, unit); }

void populate(uintptr_t start, uintptr_t end) {
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

// The whole huge pages of [first, last), advised onto huge pages; false when it holds none.
bool advisehuge(uintptr_t first, uintptr_t last) {
    const uintptr_t hugestart = roundup(first, HUGE_BYTES), hugeend = rounddown(last, HUGE_BYTES);
    if (hugeend <= hugestart) return false;
    madvise(reinterpret_cast<void*>(hugestart), hugeend - hugestart, MADV_HUGEPAGE);
    return true;
}

void haveatonce(void* from, size_t bytes) {
    const auto first = reinterpret_cast<uintptr_t>(from);
    advisehuge(first, first + bytes);
    populate(roundup(first, PAGE_BYTES), rounddown(first + bytes, PAGE_BYTES));
}

// The heap's end as last seen; what lies beyond it when the heap has grown is new.
std::atomic<uintptr_t> heapseen{0};

void configureheap() {
#ifdef __GLIBC__
    heapseen.store(reinterpret_cast<uintptr_t>(sbrk(0)), std::memory_order_relaxed);
    mallopt(M_TOP_PAD, static_cast<int>(HEAP_STEP_BYTES));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(HEAP_KEEP_BYTES));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MAPPED_APART_BYTES));
#endif
}

// The heap's growth [first, last): advised onto huge pages, and, when small blocks made it,
// its small pages had at once.
void havegrowth(uintptr_t first, uintptr_t last, bool bylargeblock) {
    const bool huge = advisehuge(first, last);
    if (bylargeblock) return;
    const uintptr_t start = roundup(first, PAGE_BYTES), end = rounddown(last, PAGE_BYTES);
    if (!huge) {
        populate(start, end);
        return;
    }
    populate(start, std::min(roundup(first, HUGE_BYTES), end));
    populate(std::max(rounddown(last, HUGE_BYTES), start), end);
}

void haveheapgrowth(bool bylargeblock) {
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    uintptr_t seen = heapseen.load(std::memory_order_relaxed);
    if (end == static_cast<uintptr_t>(-1) || end <= seen) {
        // A trimmed heap grows again from its new end.
        if (end < seen) heapseen.compare_exchange_strong(seen, end, std::memory_order_relaxed);
        return;
    }
    if (!heapseen.compare_exchange_strong(seen, end, std::memory_order_relaxed)) return;
    // Before the heap was configured nothing was seen: what it holds then stays as it is.
    if (seen != 0) havegrowth(seen, end, bylargeblock);
}

// Has the pages of a block the system allocator just gave (`bytes` from `header` on, of
// which the first `kept` held the block before it was resized).
void havenewblock(void* header, size_t kept, size_t bytes) {
    const bool large = bytes - kept >= HAD_AT_ONCE_BYTES;
    if (large) haveatonce(static_cast<char*>(header) + kept, bytes - kept);
    haveheapgrowth(large);
}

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
    const size_t kept = block ? std::min(*headerof(block), usable) + HEADER_SIZE : 0;
    void* header = std::realloc(old, usable + HEADER_SIZE);
    if (!header) return nullptr;
    havenewblock(header, kept, usable + HEADER_SIZE);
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
    showwarning_sy(WARNING_SY(basicreport::LowOnMemory), asmessagesize(size));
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
    showwarning_sy(WARNING_SY(basicreport::LowOnMemoryResizing), asmessagesize(size));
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
    if (start) {
        configureheap();
        makereserve_ut();
    } else {
        releasereserve();
    }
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
    showwarning_sy(WARNING_SY(basicreport::LowOnMemoryReserve), asmessagesize(size));
    abortstate_ut = -2;
}

// Reporting needs a little memory of its own; should that fail too, the process ends
// without a second report instead of recursing.
void outofmemory_ut(size_t size) {
    static bool stopping = false;
    if (!stopping) {
        stopping = true;
        long needed = asmessagesize(size);
        logmessage_sy(LOGGED_SY(basicreport::OutOfMemory), needed);
        internalerror_sy(INTERNAL_SY(basicreport::OutOfMemory), needed);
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
    const size_t each = roundedup((region->length + parts - 1) / parts, HUGE_PAGE_BYTES);
    const size_t from = part * each;
    const size_t to = std::min(from + each, region->length);
    // An older system refuses this; the pages then come by faults as they are first written.
    if (to > from) madvise(region->base + from, to - from, MADV_POPULATE_WRITE);
}

void letgoregion_ut(carvedregion_ut* region) {
    if (region) drophold(region);
}
