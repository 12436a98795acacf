// Pointer maps: parallel arrays of keys and values with a count and a capacity that
// grows by a fixed step. Lookups scan from the front, so the first entry for a key wins.

#include "Basic/Map.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"

namespace {

constexpr int32_t DEFAULT_STEP = 100;

} // namespace

ptrmap* newptrmap_ut(int32_t step) {
    // The step is also the first capacity, so it must be positive: a step of 0 would leave a full
    // map no larger after ptrmapadd_ut grows it.
    if (step <= 0) step = DEFAULT_STEP;
    ptrmap* mp = static_cast<ptrmap*>(newmem_ut(sizeof(ptrmap)));
    mp->keys = newarray_ut<uintptr_t>(static_cast<size_t>(step));
    mp->values = newarray_ut<uintptr_t>(static_cast<size_t>(step));
    mp->capacity = step;
    mp->step = step;
    mp->count = 0;
    return mp;
}

void freeptrmap_ut(ptrmap* mp) {
    if (!mp) return;
    // The marker addresses are not NULL but have no map behind them, so they must be stopped
    // before mp->keys is read.
    if (ASSERT_GIVES_UP_SY(mp != NADDR && mp != UNDEF_PTR)) return;
    freemem_ut(mp->keys);
    freemem_ut(mp->values);
    freemem_ut(mp);
}

void ptrmapadd_ut(uintptr_t key, uintptr_t value, ptrmap* mp) {
    if (ASSERT_GIVES_UP_SY(mp)) return;
    if (mp->count == mp->capacity) {
        // With a step of 100, the 101st entry finds count == capacity == 100 and grows both arrays
        // to 200 entries.
        size_t newcapacity = static_cast<size_t>(mp->capacity) + static_cast<size_t>(mp->step);
        mp->keys = static_cast<uintptr_t*>(renewmem_ut(mp->keys, newcapacity * sizeof(uintptr_t)));
        mp->values =
            static_cast<uintptr_t*>(renewmem_ut(mp->values, newcapacity * sizeof(uintptr_t)));
        // Raised only once both arrays have the new room, since one capacity bounds the two.
        mp->capacity = static_cast<int32_t>(newcapacity);
    }
    mp->keys[mp->count] = key;
    mp->values[mp->count] = value;
    ++mp->count;
}

bool ptrmapfind_ut(uintptr_t key, uintptr_t* value, const ptrmap* mp) {
    if (!mp) return false;
    for (int32_t i = 0; i < mp->count; ++i) {
        if (mp->keys[i] == key) {
            *value = mp->values[i];
            return true;
        }
    }
    // *value is untouched on a miss, which lets ptrmapfindmany_ut keep a caller's preset defaults.
    return false;
}

void ptrmapfindmany_ut(const ptrmap* mp, const uintptr_t* keys, uintptr_t* values, int32_t count) {
    if (!mp) return;
    for (int32_t i = 0; i < count; ++i)
        ptrmapfind_ut(keys[i], &values[i], mp);
}
