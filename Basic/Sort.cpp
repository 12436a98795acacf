// Sorting, swapping and comparing. The sort is a quicksort without recursion: pending
// ranges wait on a 32-entry stack, and because the larger part of each split is the one
// pushed, the stack never holds more entries than the bits of the count.

#include "Basic/Sort.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"

namespace {

// ---- Swap routines ----

template <typename Unit> void swapunit(void* a, void* b, intptr_t) {
    Unit ua, ub;
    std::memcpy(&ua, a, sizeof(Unit));
    std::memcpy(&ub, b, sizeof(Unit));
    std::memcpy(a, &ub, sizeof(Unit));
    std::memcpy(b, &ua, sizeof(Unit));
}

// Moves up to MAX_SWAP_SIZE bytes at a time through a fixed buffer.
// A larger element is still swapped whole, chunk by chunk.
void swapbytes(void* a, void* b, intptr_t arg) {
    size_t elsize = static_cast<size_t>(arg);
    ASSERT_SY(elsize <= MAX_SWAP_SIZE);
    char buffer[MAX_SWAP_SIZE];
    char* pa = static_cast<char*>(a);
    char* pb = static_cast<char*>(b);
    for (size_t left = elsize; left > 0;) {
        size_t chunk = left < MAX_SWAP_SIZE ? left : MAX_SWAP_SIZE;
        std::memcpy(buffer, pa, chunk);
        std::memcpy(pa, pb, chunk);
        std::memcpy(pb, buffer, chunk);
        pa += chunk;
        pb += chunk;
        left -= chunk;
    }
}

void swapthroughblock(void* a, void* b, intptr_t elsize) {
    size_t size = static_cast<size_t>(elsize);
    void* temp = newmem_ut(size);
    std::memcpy(temp, a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, temp, size);
    freemem_ut(temp);
}

// ---- The sort ----

// One sort call's fixed arguments, so the steps below read as the algorithm.
struct Sorter {
    size_t elsize;
    compare_ut compare;
    comparearg_ut comparearg;
    void* data;
    swap_ut swapper;
    intptr_t swaparg;

    int cmp(const char* a, const char* b) const {
        return compare ? compare(a, b) : comparearg(a, b, data);
    }
    void swap(char* a, char* b) const { swapper(a, b, swaparg); }
    size_t count(const char* low, const char* high) const {
        return static_cast<size_t>(high - low) / elsize + 1;
    }

    const char* medianofthree(const char* first, const char* middle, const char* third) const;
    char* partition(char* low, char* high) const;
    void selectionsort(char* low, char* high) const;
};

const char* Sorter::medianofthree(const char* first, const char* middle, const char* third) const {
    if (cmp(first, middle) < 0) {
        if (cmp(middle, third) < 0) return middle;
        return cmp(first, third) >= 0 ? first : third;
    }
    if (cmp(third, middle) < 0) return middle;
    return cmp(third, first) >= 0 ? first : third;
}

// Splits low..high (at least 7 elements) around a pivot element and returns j: every
// element of low..j is at most the pivot and every one of j+1..high at least it, with
// low <= j < high. The pivot is never the last element, so both parts are non-empty.
char* Sorter::partition(char* low, char* high) const {
    size_t n = count(low, high);
    const char* pivot = low + ((n - 1) / 2) * elsize;
    if (n > 25) pivot = medianofthree(low, pivot, high - elsize);
    char* i = low;
    char* j = high;
    for (;;) {
        while (cmp(j, pivot) > 0)
            j -= elsize;
        while (cmp(i, pivot) < 0)
            i += elsize;
        if (i >= j) return j;
        swap(i, j);
        if (pivot == i)
            pivot = j;
        else if (pivot == j)
            pivot = i;
        i += elsize;
        j -= elsize;
    }
}

void Sorter::selectionsort(char* low, char* high) const {
    for (char* pos = low; pos < high; pos += elsize) {
        char* smallest = pos;
        for (char* q = pos + elsize; q <= high; q += elsize)
            if (cmp(q, smallest) < 0) smallest = q;
        if (smallest != pos) swap(smallest, pos);
    }
}

struct Range {
    char* low;
    char* high;
};

// Reports a failed check of sort_ut's arguments; the sort then does nothing whatever the
// answer, since going on would touch memory that is not the caller's array.
bool refused(bool holds, const char* text, int line) {
    if (holds) return false;
    assertfail_sy(text, __FILE__, line);
    return true;
}

} // namespace

void sort_ut(void* arr, int32_t len, size_t elsize, compare_ut compare, comparearg_ut comparearg,
             swap_ut swapper, void* data, intptr_t swaparg) {
    if (refused((arr && arr != NADDR) || len == 0, "(arr && (arr != NADDR)) || len == 0",
                __LINE__) ||
        refused(len >= 0, "len >= 0", __LINE__) || refused(elsize > 0, "elsize > 0", __LINE__) ||
        refused((compare != nullptr) != (comparearg != nullptr),
                "test2 && !test3 || test3 && !test2", __LINE__) ||
        refused((compare && !data) || (comparearg && data),
                "test2 && !testargc || test3 && testargc", __LINE__))
        return;
    if (len < 2) return;
    if (!swapper) {
        swapper = swapperfor_ut(elsize);
        swaparg = static_cast<intptr_t>(elsize);
    }
    const Sorter sorter{elsize, compare, comparearg, data, swapper, swaparg};

    Range pending[32];
    int numpending = 0;
    char* low = static_cast<char*>(arr);
    char* high = low + static_cast<size_t>(len - 1) * elsize;
    for (;;) {
        if (sorter.count(low, high) >= 7) {
            char* j = sorter.partition(low, high);
            // Go on with the smaller part; the larger waits.
            if (sorter.count(j + elsize, high) < sorter.count(low, j)) {
                pending[numpending++] = {low, j};
                low = j + elsize;
            } else {
                pending[numpending++] = {j + elsize, high};
                high = j;
            }
            continue;
        }
        sorter.selectionsort(low, high);
        if (numpending == 0) return;
        --numpending;
        low = pending[numpending].low;
        high = pending[numpending].high;
    }
}

swap_ut swapperfor_ut(size_t elsize) {
    switch (elsize) {
    case 2:
        return swapunit<uint16_t>;
    case 4:
        return swapunit<uint32_t>;
    case 8:
        return swapunit<uint64_t>;
    default:
        return elsize <= MAX_SWAP_SIZE ? swapbytes : swapthroughblock;
    }
}

// ---- Front ends ----

void sortptrs_ut(void* ptrs, int32_t count, compare_ut compare) {
    sort_ut(ptrs, count, sizeof(void*), compare, nullptr, nullptr, nullptr, 0);
}

void sortints_ut(int* ints, int32_t count) {
    sort_ut(ints, count, sizeof(int), compareints_ut, nullptr, nullptr, nullptr, 0);
}

void sortdbls_ut(double* dbls, int32_t count) {
    sort_ut(dbls, count, sizeof(double), comparedbls_ut, nullptr, nullptr, nullptr, 0);
}

namespace {

struct ParallelInts {
    const float* floats;
    int* ints;
};

// Swaps two floats and the ints at the same positions of the parallel array.
void swapfloatwithint(void* a, void* b, intptr_t arg) {
    const ParallelInts* parallel = reinterpret_cast<const ParallelInts*>(arg);
    float* fa = static_cast<float*>(a);
    float* fb = static_cast<float*>(b);
    std::swap(*fa, *fb);
    std::swap(parallel->ints[fa - parallel->floats], parallel->ints[fb - parallel->floats]);
}

} // namespace

void sortfloatswithints_ut(float* floats, int32_t count, int* ints) {
    if (!ints) {
        sort_ut(floats, count, sizeof(float), comparefloats_ut, nullptr, nullptr, nullptr, 0);
        return;
    }
    const ParallelInts parallel{floats, ints};
    sort_ut(floats, count, sizeof(float), comparefloats_ut, nullptr, swapfloatwithint, nullptr,
            reinterpret_cast<intptr_t>(&parallel));
}

// ---- Comparisons ----

int compareints_ut(const void* a, const void* b) {
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return x > y ? 1 : x < y ? -1 : 0;
}

int comparefloats_ut(const void* a, const void* b) {
    float x = *static_cast<const float*>(a);
    float y = *static_cast<const float*>(b);
    return x > y ? 1 : x < y ? -1 : 0;
}

int comparedbls_ut(const void* a, const void* b) {
    double x = *static_cast<const double*>(a);
    double y = *static_cast<const double*>(b);
    return x > y ? 1 : x < y ? -1 : 0;
}

bool nearlyequal_ut(double a, double b, double fraction) {
    if (a == 0) return b == 0;
    double ratio = std::abs(b) <= std::abs(a) ? b / a : a / b;
    return ratio >= 1 - fraction;
}
