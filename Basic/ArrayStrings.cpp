// String arrays: searches, normalising of empty entries, sorting, joining, comparing, and
// copying or freeing whole arrays. Entries are owned strings or NULL; routines that free or
// replace entries keep that true.

#include "Basic/ArrayStrings.h"

#include <cstdint>
#include <cstring>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/Strings.h"

namespace {

// Compares only the address with the two marker pointers and never reads an entry, so it can run
// before the array is known to be real.
bool ismarkerarray(char* const* strs) {
    const void* p = strs;
    return p == NADDR || p == UNDEF_PTR;
}

// Index of the first entry in [from, to) that matches, else -1.
template <typename Match>
int findin(char* const* strs, int from, int to, Match matches) {
    for (int i = from; i < to; ++i) {
        if (matches(strs[i])) return i;
    }
    return -1;
}

// Searches [start, len) and then [0, start).
template <typename Match>
int findwrapped(char* const* strs, int len, int start, Match matches) {
    // With len 5 and start 3 the order is 3, 4, 0, 1, 2. A start equal to len leaves the first
    // range empty, so the whole array is still searched from 0.
    int found = findin(strs, start, len, matches);
    return found >= 0 ? found : findin(strs, 0, start, matches);
}

// Takes the caller's line so that the failed assertion points there. A negative len fails for
// every start.
bool startinrange(int start, int len, int line) {
    if (0 <= start && start <= len) return true;
    assertfail_sy("0 <= start && start <= len", __FILE__, line);
    return false;
}

}  // namespace

int findstr_ut(const char* s, char* const* strs, int len, int start) {
    if (!startinrange(start, len, __LINE__)) return -1;
    if (!strs) return -1;
    // For a NULL or empty s the start index is checked but otherwise ignored: both searches run
    // from 0 and do not wrap.
    if (!s) return findin(strs, 0, len, [](const char* entry) { return entry == nullptr; });
    if (!*s) return findin(strs, 0, len, [](const char* entry) { return entry && !*entry; });
    return findwrapped(strs, len, start,
                       [s](const char* entry) { return entry && std::strcmp(entry, s) == 0; });
}

int findstri_ut(const char* s, char* const* strs, int len, int start) {
    if (!startinrange(start, len, __LINE__)) return -1;
    if (!strs) return -1;
    // An exact match anywhere beats a nearer one that differs in case: "ab" in {"AB", "ab"} from 0
    // gives 1, not 0.
    int exact = findstr_ut(s, strs, len, start);
    if (exact >= 0) return exact;
    return findwrapped(strs, len, start, [s](const char* entry) { return streqli(entry, s); });
}

int fixnullstrs_ut(char** strs, int count, int hownull) {
    if (!(1 <= hownull && hownull <= 4)) {
        // Whatever the answer, an unknown mode changes nothing.
        ASSERT_FAILED_SY("1 <= hownull && hownull <= 4");
        hownull = 1;
    }
    if (!strs) return 5;
    bool hadnull = false, hadempty = false, hadtext = false;
    for (int i = 0; i < count; ++i) {
        // A reference, so that the assignments below change the caller's array. The flags record
        // each entry as it was before its replacement.
        char*& entry = strs[i];
        if (!entry) {
            hadnull = true;
            if (hownull == 2) entry = newstr_ut("");
        } else if (!*entry) {
            hadempty = true;
            // Must come before the pointer is cleared, which would lose the block. Mode 4 skips
            // this, so the block stays with whoever else holds it.
            if (hownull == 3) freemem_ut(entry);
            if (hownull == 3 || hownull == 4) entry = nullptr;
        } else {
            hadtext = true;
        }
    }
    if (!hadtext) return 4;
    // {NULL, "", "a"} gives 3, {NULL, "a"} gives 2, and entries that all hold text give 0.
    return 2 * hadnull + hadempty;
}

int strcmpiptr_ut(const void* a, const void* b) {
    // The arguments are addresses of array entries, not the strings themselves, hence the extra
    // dereference.
    const char* sa = *static_cast<const char* const*>(a);
    const char* sb = *static_cast<const char* const*>(b);
    // A NULL against a string gives 0 - 1 = -1, and two NULLs give 0, so NULL entries sort to the
    // front.
    if (!sa || !sb) return (sa != nullptr) - (sb != nullptr);
    return strncmpi_ut(sa, sb, SIZE_MAX);
}

void sortstrsi_ut(char** strs, int count) {
    sortptrs_ut(strs, count, strcmpiptr_ut);
}

char* joinstrs_ut(char* const* strs, int count, const char* sep) {
    if (count <= 0 || !strs) return newstr_ut("");
    CharBuf joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) joined.append(sep);
        joined.append(strs[i]);
    }
    // A failed buffer is empty too, so it is told apart here and goes on to takestr, which returns
    // NULL for it.
    if (joined.empty() && !joined.failed) return newstr_ut("");
    return joined.takestr();
}

namespace {

bool comparestrs(char* const* a, char* const* b, int count, bool (*equal)(const char*, const char*)) {
    if (a == b) return true;
    for (int i = 0; i < count; ++i) {
        // A NULL array is read as if every entry were NULL, which equivstrs_ut relies on;
        // equalstrs_ut turns away a single NULL array beforehand.
        if (!equal(a ? a[i] : nullptr, b ? b[i] : nullptr)) return false;
    }
    return true;
}

}  // namespace

bool equalstrs_ut(char* const* a, char* const* b, int count, bool casesensitive) {
    if (a == b) return true;
    if (!a || !b) return false;
    return comparestrs(a, b, count, casesensitive ? streql : streqli);
}

bool equivstrs_ut(char* const* a, char* const* b, int count, bool casesensitive) {
    return comparestrs(a, b, count, casesensitive ? streqlempty : streqliempty);
}

size_t sizeofstrs_ut(char* const* strs, int count) {
    if (!strs) return 0;
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += strsize_ut(strs[i]) + sizeof(char*);
    return total;
}

char** copystrs_ut(char* const* strs, int count) {
    if (!strs) return nullptr;
    if (ismarkerarray(strs)) return const_cast<char**>(strs);
    // A negative count would become a huge size in the cast below.
    if (count < 0) count = 0;
    char** copy = newarray_ut<char*>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) copy[i] = newstr_ut(strs[i]);
    return copy;
}

void freestrs_ut(char** strs, int count) {
    if (!strs || ismarkerarray(strs)) return;
    // The strings go first, because their pointers can no longer be read once the array is freed.
    for (int i = 0; i < count; ++i) freemem_ut(strs[i]);
    freemem_ut(strs);
}
