// Pointer maps: an association list of pointer-sized key and value words, keys compared
// by identity (texts used as keys must be interned). Entries stay in the order added;
// the first entry for a key is the one found.
#pragma once

#include <cstdint>

struct ptrmap {
    uintptr_t* keys;
    int32_t capacity;  // entries the arrays hold
    int32_t step;      // entries added to the capacity when full
    int32_t count;     // entries in use
    uintptr_t* values; // parallel to keys
};

// An empty map with room for `step` entries, growing by step; step <= 0 means 100.
ptrmap* newptrmap_ut(int32_t step);
// Frees both arrays and the map. NULL is ignored.
void freeptrmap_ut(ptrmap* mp);
// Appends the pair; a later entry for a key already present is never found.
void ptrmapadd_ut(uintptr_t key, uintptr_t value, ptrmap* mp);
// True with *value set when key is present; false when absent or mp is NULL.
bool ptrmapfind_ut(uintptr_t key, uintptr_t* value, const ptrmap* mp);
// Looks up each of the count keys, storing the values found; values of absent keys are
// left unchanged. A NULL map does nothing.
void ptrmapfindmany_ut(const ptrmap* mp, const uintptr_t* keys, uintptr_t* values, int32_t count);

// The same over object pointers, such as old nodes mapped to their copies.
template <typename K, typename V> void ptrmapadd_ut(const K* key, V* value, ptrmap* mp) {
    ptrmapadd_ut(reinterpret_cast<uintptr_t>(key), reinterpret_cast<uintptr_t>(value), mp);
}
template <typename K, typename V> bool ptrmapfind_ut(const K* key, V** value, const ptrmap* mp) {
    uintptr_t found;
    if (!ptrmapfind_ut(reinterpret_cast<uintptr_t>(key), &found, mp)) return false;
    *value = reinterpret_cast<V*>(found);
    return true;
}
template <typename K, typename V>
void ptrmapfindmany_ut(const ptrmap* mp, K* const* keys, V** values, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        ptrmapfind_ut(keys[i], &values[i], mp);
}
