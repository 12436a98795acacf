// Memory: every block of the program comes from here. A block carries its size in a
// hidden header; a 200,000-byte reserve is held back so that the first failure can
// still be survived (the reserve is released, the user warned, the command stopped).
#pragma once

#include <cstddef>
#include <cstdint>

// Process-wide abort state: 0 normal, -2 memory low, -3999 stop the current command.
// Other negative values are error numbers stored by individual operations.
extern int32_t abortstate_ut;

// The emergency reserve; NULL while it is given up.
extern void* memreserve_ut;

constexpr size_t MEMRESERVE_SIZE_UT = 200000;
// While the reserve is gone, resizes above this size fail at once.
constexpr size_t SMALL_REQUEST_UT = 4000;

// Marker addresses for "no address" and "not yet defined"; never allocated or freed.
extern char naddrmarker_ut;
extern char undefptrmarker_ut;
#define NADDR (static_cast<void*>(&naddrmarker_ut))
#define UNDEF_PTR (static_cast<void*>(&undefptrmarker_ut))

// Whether the pointer is one of the two markers.
inline bool isblockmarker_ut(const void* block) { return block == NADDR || block == UNDEF_PTR; }
// Whether the pointer holds a real block: neither NULL nor a marker.
inline bool realblock_ut(const void* block) { return block && !isblockmarker_ut(block); }
// The count of dimensions an array is laid out over: the count given, and at least one.
constexpr int32_t layoutdims_ut(int32_t numdimensions) {
    return numdimensions > 0 ? numdimensions : 1;
}

// The resizing calls take NADDR (and, after reporting it, UNDEF_PTR) as no block at all.
// Sizes are in bytes; a count x element size that overflows is refused, never shortened.

// Stopping family: never NULL for a request above 0 bytes.
void* newmem_ut(size_t size);
void* newzeromem_ut(size_t count, size_t elemsize);
void* renewmem_ut(void* block, size_t size);
void* growmem_ut(void* block, size_t size);
void* ensuremem_ut(void* block, size_t size);
void* dupblock_ut(const void* source, size_t length);

// Trying family: fail softly, never stop the program.
void* trynewmem_ut(size_t size);
void* trynewzeromem_ut(size_t count, size_t elemsize);
void* tryrenewmem_ut(void* block, size_t size);
void* tryensuremem_ut(void* block, size_t size);
void* trydupblock_ut(const void* source, size_t length);

// Raw layer.
void* rawnewmem_ut(size_t size);
void* rawrenewmem_ut(void* block, size_t size);

// Caller-sized pair for growable buffers that keep their own capacity.
void* resizemem_ut(void* block, size_t oldsize, size_t newsize);
void freemem2_ut(void* block, size_t size);

void freemem_ut(void* block);
size_t blocksize_ut(const void* block);
int xsizeofd(const void* block);

// Regions carved into blocks: one mapping on huge pages where the system offers them,
// whose memory can be had at once instead of page by page as the blocks are first written. A carved block is
// a block like any other to every call here: freeing it gives it back to its region, and
// resizing it moves it to a block of the system. A region is unmapped once its maker has
// let go of it and every block carved from it is freed.
struct carvedregion_ut;
// The room a block of `size` bytes takes in a region.
size_t carvedspace_ut(size_t size);
// A region of at least `bytes`; NULL when the system refuses it.
carvedregion_ut* newcarvedregion_ut(size_t bytes);
// A block of the region, NULL when the region has no room left for it.
void* carvemem_ut(carvedregion_ut* region, size_t size);
// Has the memory of part `part` of `parts` of the region at once; the parts may be had on
// several threads at the same time. Done before the blocks are carved, it spares their
// first writes (the carving's own included) a fault each.
void populateregion_ut(carvedregion_ut* region, size_t part, size_t parts);
void letgoregion_ut(carvedregion_ut* region);

void initmemory_ut(bool start);
void* makereserve_ut();
bool givereserve_ut(size_t size);
void warnlowmemory_ut(size_t size);
[[noreturn]] void outofmemory_ut(size_t size);

// Typed conveniences over the stopping family. An overflowing count asks for SIZE_MAX,
// which no system grants, so it ends on the out-of-memory road and never in a short block.
template <typename T> T* newarray_ut(size_t count) {
    size_t bytes = count > SIZE_MAX / sizeof(T) ? SIZE_MAX : count * sizeof(T);
    return static_cast<T*>(newmem_ut(bytes));
}

// Test hook: when set and it answers true, the system allocation of that size fails
// (the reserve's own allocation included).
extern bool (*memsystemfails_ut)(size_t size);
