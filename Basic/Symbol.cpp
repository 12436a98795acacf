// Symbol tables: open addressing with linear probing over caller-owned name pointers.
// Invariant: each name sits at its home slot or after it in probe order with no empty
// slot between; removal shifts later entries back instead of leaving tombstones.

#include "Basic/Symbol.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {

int32_t nextslot(const symtab_sy* st, int32_t i) {
    return i + 1 == st->len ? 0 : i + 1;
}

// True when r lies cyclically in (j, i].
bool cyclicallybetween(int32_t j, int32_t r, int32_t i) {
    return j <= i ? (j < r && r <= i) : (j < r || r <= i);
}

// Fresh empty slot arrays of len entries (objects too when asked).
void makeslots(symtab_sy* st, int32_t len, bool withobjs) {
    st->len = len;
    st->num = 0;
    st->names = static_cast<const char**>(newzeromem_ut(static_cast<size_t>(len), sizeof(char*)));
    st->objs = withobjs ? newarray_ut<void*>(static_cast<size_t>(len)) : nullptr;
}

// Puts name into the first empty slot of its probe run, with no repeat test and no growth.
// The caller guarantees an empty slot exists.
int32_t placeslot(symtab_sy* st, const char* name, void* obj) {
    int32_t nn = hashsym_sy(name, st->len);
    while (st->names[nn])
        nn = nextslot(st, nn);
    st->names[nn] = name;
    if (st->objs) st->objs[nn] = obj;
    ++st->num;
    return nn;
}

// floor(x + 0.5) as a slot count, kept within int32_t.
int32_t roundcount(double x) {
    double r = std::floor(x + 0.5);
    return r >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(r);
}

} // namespace

// ---- Making and freeing ----

symtab_sy* newsymtab_sy(int32_t len, bool withobjs, double fillratio, double lengthmult) {
    if (ASSERT_GIVES_UP_SY(0.0 <= fillratio && fillratio <= 1.0)) return nullptr;
    if (ASSERT_GIVES_UP_SY(0.0 == fillratio || lengthmult > 1.0)) return nullptr;
    if (ASSERT_GIVES_UP_SY(len >= 0)) return nullptr;
    symtab_sy* st = static_cast<symtab_sy*>(newmem_ut(sizeof(symtab_sy)));
    makeslots(st, len, withobjs);
    st->maxnum = fillratio == 0.0 ? INT32_MAX : static_cast<int32_t>(std::floor(fillratio * len));
    st->lengthmult = lengthmult;
    st->removals = 0;
    return st;
}

void freesymtab_sy(symtab_sy* st) {
    if (!st) return;
    freemem_ut(st->names);
    freemem_ut(st->objs);
    freemem_ut(st);
}

// ---- Hash ----

int32_t hashsym_sy(const char* name, int32_t len) {
    if (!name || !*name || len <= 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    uint32_t h = 0;
    // Two characters a word, the first in the low byte; an odd name ends on its NUL.
    for (; p[0]; p += 2) {
        uint32_t word = p[0] | static_cast<uint32_t>(p[1]) << 8;
        h = std::rotl(h ^ word, 1);
        if (!p[1]) break;
    }
    int64_t magnitude = std::abs(static_cast<int64_t>(static_cast<int32_t>(h)));
    return static_cast<int32_t>(magnitude % len);
}

// ---- Insert, find, remove ----

int32_t insertsym_sy(symtab_sy* st, const char* name, void* obj, bool refuserepeats) {
    if (ASSERT_GIVES_UP_SY(st)) return -1;
    if (ASSERT_GIVES_UP_SY(name)) return -1;
    if (st->num >= st->maxnum) resizesym_sy(st, roundcount(st->len * st->lengthmult + 1));
    if (ASSERT_GIVES_UP_SY(st->num < st->len)) return -1;
    int32_t nn = hashsym_sy(name, st->len);
    if (ASSERT_GIVES_UP_SY(0 <= nn && nn < st->len)) return -1;
    const int32_t startnp = nn;
    while (st->names[nn]) {
        if (refuserepeats && streql(st->names[nn], name)) return -1;
        nn = nextslot(st, nn);
        if (ASSERT_GIVES_UP_SY(nn != startnp)) return -1;
    }
    st->names[nn] = name;
    if (st->objs) st->objs[nn] = obj;
    ++st->num;
    return nn;
}

int32_t findsym_sy(const symtab_sy* st, const char* name) {
    if (ASSERT_GIVES_UP_SY(st)) return -1;
    if (!name || st->len == 0) return -1;
    int32_t nn = hashsym_sy(name, st->len);
    if (ASSERT_GIVES_UP_SY(0 <= nn && nn < st->len)) return -1;
    const int32_t startnp = nn;
    while (st->names[nn]) {
        if (streql(st->names[nn], name)) return nn;
        nn = nextslot(st, nn);
        if (nn == startnp) break;
    }
    return -1;
}

void* findsymobj_sy(const symtab_sy* st, const char* name) {
    if (ASSERT_GIVES_UP_SY(st)) return nullptr;
    if (ASSERT_GIVES_UP_SY(st->objs)) return nullptr;
    int32_t nn = findsym_sy(st, name);
    return nn < 0 ? nullptr : st->objs[nn];
}

bool removesym_sy(symtab_sy* st, const char* name) {
    int32_t nn = findsym_sy(st, name);
    if (nn < 0) return false;
    removesymat_sy(st, nn);
    return true;
}

bool removesymobj_sy(symtab_sy* st, const char* name, const void* obj) {
    if (ASSERT_GIVES_UP_SY(st)) return false;
    if (ASSERT_GIVES_UP_SY(st->objs)) return false;
    if (!name || st->len == 0) return false;
    int32_t nn = hashsym_sy(name, st->len);
    if (ASSERT_GIVES_UP_SY(0 <= nn && nn < st->len)) return false;
    const int32_t startnp = nn;
    while (st->names[nn]) {
        if (st->objs[nn] == obj && streql(st->names[nn], name)) {
            removesymat_sy(st, nn);
            return true;
        }
        nn = nextslot(st, nn);
        if (nn == startnp) break;
    }
    return false;
}

// Empties slot nn, then walks the rest of its run: an entry whose home slot does not lie
// cyclically in (hole, entry] would be cut off from its home by the hole, so it moves
// into the hole and leaves a new hole behind.
void removesymat_sy(symtab_sy* st, int32_t nn) {
    if (ASSERT_GIVES_UP_SY(st)) return;
    if (nn == -1) return;
    if (ASSERT_GIVES_UP_SY(0 <= nn && nn < st->len)) return;
    if (!st->names[nn]) return;
    st->names[nn] = nullptr;
    --st->num;
    ++st->removals;
    int32_t hole = nn;
    for (int32_t i = nextslot(st, hole); st->names[i]; i = nextslot(st, i)) {
        int32_t rr = hashsym_sy(st->names[i], st->len);
        if (ASSERT_GIVES_UP_SY(0 <= rr && rr < st->len)) return;
        if (cyclicallybetween(hole, rr, i)) continue;
        st->names[hole] = st->names[i];
        st->names[i] = nullptr;
        if (st->objs) {
            st->objs[hole] = st->objs[i];
            st->objs[i] = nullptr;
        }
        hole = i;
    }
}

// ---- Resizing ----

void resizesym_sy(symtab_sy* st, int32_t newlen) {
    if (ASSERT_GIVES_UP_SY(st)) return;
    if (ASSERT_GIVES_UP_SY(newlen >= st->num)) return;
    const int32_t oldlen = st->len;
    const char** oldnames = st->names;
    void** oldobjs = st->objs;
    makeslots(st, newlen, oldobjs != nullptr);
    // A limit scaled down to 0 would make every later insert grow the table again.
    if (st->maxnum != INT32_MAX && oldlen > 0) {
        int32_t scaled = roundcount(static_cast<double>(st->maxnum) * newlen / oldlen);
        st->maxnum = scaled < 1 ? 1 : scaled;
    }
    for (int32_t i = 0; i < oldlen; ++i) {
        if (oldnames[i]) placeslot(st, oldnames[i], oldobjs ? oldobjs[i] : nullptr);
    }
    freemem_ut(oldnames);
    freemem_ut(oldobjs);
}
