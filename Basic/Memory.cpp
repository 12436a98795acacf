// Memory allocator with its emergency reserve. Invariant: a block handed out points just
// behind a 16-byte header whose first word is the usable size (a request of 0 counts as
// 1); the header keeps the caller's area aligned for any type. The reserve carries no
// header and is either NULL or a live system allocation of MEMRESERVE_SIZE_UT bytes.

#include "Basic/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Basic/Error.h"

namespace {

const char* const SOURCE = "Basic/Memory";

constexpr size_t HEADER_SIZE = 16;
static_assert(HEADER_SIZE >= alignof(max_align_t));

size_t* headerof(void* block) {
    return reinterpret_cast<size_t*>(static_cast<char*>(block) - HEADER_SIZE);
}
const size_t* headerof(const void* block) {
    return reinterpret_cast<const size_t*>(static_cast<const char*>(block) - HEADER_SIZE);
}
void* areaof(void* header) { return static_cast<char*>(header) + HEADER_SIZE; }

bool ismarker(const void* block) { return block == NADDR || block == UNDEF_PTR; }

bool systemfails(size_t size) { return memsystemfails_ut && memsystemfails_ut(size); }

// Size with header, or 0 when it would overflow.
size_t withheader(size_t size) {
    if (size == 0) size = 1;
    return size > std::numeric_limits<size_t>::max() - HEADER_SIZE ? 0 : size + HEADER_SIZE;
}

void* systemalloc(size_t size) {
    size_t total = withheader(size);
    if (total == 0 || systemfails(size)) return nullptr;
    void* header = std::malloc(total);
    if (!header) return nullptr;
    *static_cast<size_t*>(header) = size == 0 ? 1 : size;
    return areaof(header);
}

// Resizes with header; NULL on failure, leaving the old block valid.
void* systemrealloc(void* block, size_t size) {
    if (!block) return systemalloc(size);
    size_t total = withheader(size);
    if (total == 0 || systemfails(size)) return nullptr;
    void* header = std::realloc(headerof(block), total);
    if (!header) return nullptr;
    *static_cast<size_t*>(header) = size == 0 ? 1 : size;
    return areaof(header);
}

// count x elemsize, or SIZE_MAX when the product overflows (no system grants that).
size_t product(size_t count, size_t elemsize) {
    size_t bytes;
    if (__builtin_mul_overflow(count, elemsize, &bytes)) return std::numeric_limits<size_t>::max();
    return bytes;
}

void releasereserve() {
    std::free(memreserve_ut);
    memreserve_ut = nullptr;
}

void systemfree(void* block) {
    std::free(headerof(block));
    if (!memreserve_ut) makereserve_ut();
}

}  // namespace

int32_t abortstate_ut = 0;
void* memreserve_ut = nullptr;
char naddrmarker_ut;
char undefptrmarker_ut;
bool (*memsystemfails_ut)(size_t size) = nullptr;

// ---- Raw layer ----

void* rawnewmem_ut(size_t size) { return systemalloc(size); }

void* rawrenewmem_ut(void* block, size_t size) {
    void* resized = systemrealloc(block, size);
    if (resized) return resized;
    abortstate_ut = -2;
    return block;
}

// ---- Stopping family ----

void* newmem_ut(size_t size) {
    void* block = rawnewmem_ut(size);
    if (block) return block;
    if (size == 0) return nullptr;
    if (!memreserve_ut) outofmemory_ut(size);
    releasereserve();
    block = rawnewmem_ut(size);
    if (!block) outofmemory_ut(size);
    showwarning_sy(-2043, "dangerously low on memory. (%ld)", static_cast<long>(size));
    abortstate_ut = USER_ABORT;
    return block;
}

void* newzeromem_ut(size_t count, size_t elemsize) {
    size_t bytes = product(count, elemsize);
    void* block = newmem_ut(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

void* renewmem_ut(void* block, size_t size) {
    void* resized = systemrealloc(block, size);
    if (resized) return resized;
    if (!memreserve_ut) outofmemory_ut(size);
    releasereserve();
    abortstate_ut = 0;
    resized = systemrealloc(block, size);
    if (!resized) outofmemory_ut(size);
    showwarning_sy(-2044, "dangerously low on memory. (%ld)", static_cast<long>(size));
    abortstate_ut = USER_ABORT;
    return resized;
}

void* growmem_ut(void* block, size_t size) {
    return blocksize_ut(block) < size ? renewmem_ut(block, size) : block;
}

void* ensuremem_ut(void* block, size_t size) {
    if (block && blocksize_ut(block) >= size) return block;
    freemem_ut(block);
    return newmem_ut(size);
}

void* dupblock_ut(const void* source, size_t length) {
    if (!source || ismarker(source)) return const_cast<void*>(source);
    void* copy = newmem_ut(length);
    if (copy && length) std::memcpy(copy, source, length);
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
        abortstate_ut = -2;
        return block;
    }
    return rawrenewmem_ut(block, size);
}

void* tryensuremem_ut(void* block, size_t size) {
    if (block && blocksize_ut(block) >= size) return block;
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

void* resizemem_ut(void* block, size_t /*oldsize*/, size_t newsize) {
    if (!memreserve_ut && newsize > SMALL_REQUEST_UT) {
        warnlowmemory_ut(newsize);
        return nullptr;
    }
    void* resized = systemrealloc(block, newsize);
    if (resized) return resized;
    if (!givereserve_ut(newsize)) {
        warnlowmemory_ut(newsize);
        return nullptr;
    }
    resized = systemrealloc(block, newsize);
    if (!resized) warnlowmemory_ut(newsize);
    return resized;
}

void freemem2_ut(void* block, size_t /*size*/) { freemem_ut(block); }

// ---- Release and queries ----

void freemem_ut(void* block) {
    if (block == UNDEF_PTR) {
        assertfail_sy("mp != UNDEF_PTR", SOURCE, __LINE__);
        return;
    }
    if (!block || block == NADDR) return;
    systemfree(block);
}

size_t blocksize_ut(const void* block) {
    if (block == UNDEF_PTR) {
        assertfail_sy("mp != UNDEF_PTR", SOURCE, __LINE__);
        return 0;
    }
    if (!block || block == NADDR) return 0;
    return *headerof(block);
}

int xsizeofd(const void* block) {
    if (block == UNDEF_PTR) {
        assertfail_sy("mp != UNDEF_PTR", SOURCE, __LINE__);
        return 0;
    }
    if (!block || block == NADDR) return 0;
    return std::numeric_limits<int>::max();
}

void initmemory_ut(bool start) {
    if (start)
        makereserve_ut();
    else
        releasereserve();
}

void* makereserve_ut() {
    if (!memreserve_ut && !systemfails(MEMRESERVE_SIZE_UT))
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
    if (abortstate_ut == -2) return;
    showwarning_sy(-2106, "dangerously low on memory. (%ld)", static_cast<long>(size));
    abortstate_ut = -2;
}

void outofmemory_ut(size_t size) {
    logmessage_sy(-2103, "Out of memory (%ld bytes needed)", static_cast<long>(size));
    internalerror_sy(-2103, "Out of memory (%ld bytes needed)", static_cast<long>(size));
    std::exit(1);
}
