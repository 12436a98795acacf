// Strings. Allocated strings come from the allocator and are freed with freemem_ut. Buffer
// copies write through a BoundedWriter, so no copy passes the room its caller gave. The
// interned-name table holds distinct non-empty strings and owns them.

#include "Basic/Strings.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Basic/ArrayStrings.h"
#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"

namespace {

// Compares addresses and reads nothing through s, so callers can test a pointer here before they
// measure or copy its text.
bool ismarker(const char* s) {
    return s == static_cast<const char*>(NADDR) || s == static_cast<const char*>(UNDEF_PTR);
}

// Appends characters to a caller's buffer of `size` bytes, keeping room for the NUL. Once
// full it drops the rest and remembers that the text was cut. Writing never overtakes
// reading when each source character gives at most one, so those copies may work in place.
class BoundedWriter {
  public:
    // A null dest counts as no room at all, so put() and finish() never write through it.
    BoundedWriter(char* dest, size_t size) : dest_(dest), size_(dest ? size : 0) {}

    void put(char c) {
        // Adding to pos_ rather than subtracting from size_ keeps a size of 0 from wrapping
        // around. With size_ 4, positions 0 to 2 take characters and position 3 stays free for the
        // NUL.
        if (pos_ + 1 < size_)
            dest_[pos_++] = c;
        else
            cut_ = true;
    }
    void put(const char* s) {
        for (; s && *s; ++s) put(*s);
    }
    // NUL-terminates; true when nothing was cut.
    bool finish() {
        // put() keeps pos_ below size_, so the NUL always has a place. With no room, nothing is
        // written, and an empty text still counts as uncut.
        if (size_ > 0) dest_[pos_] = 0;
        return !cut_;
    }
    char* end() const { return dest_ + pos_; }

  private:
    char* dest_;
    size_t size_;
    size_t pos_ = 0;
    bool cut_ = false;
};

}  // namespace

// ---- Allocating copies ----

char* newstr_ut(const char* str) {
    if (!str) return nullptr;
    if (ismarker(str)) {
        // Inside this branch the condition is false, so reaching it is the failure being reported.
        // The marker is then handed back without being read.
        ASSERT_SY(str != (const char*) NADDR && str != (const char*) UNDEF_PTR);
        return const_cast<char*>(str);
    }
    size_t length = std::strlen(str);
    char* copy = static_cast<char*>(newmem_ut(length + 1));
    std::memcpy(copy, str, length + 1);
    return copy;
}

char* trynewstr_ut(const char* str) {
    if (!str) return nullptr;
    if (ismarker(str)) {
        ASSERT_SY(str != (const char*) NADDR && str != (const char*) UNDEF_PTR);
        return const_cast<char*>(str);
    }
    size_t length = std::strlen(str);
    char* copy = static_cast<char*>(trynewmem_ut(length + 1));
    if (!copy) {
        // The size reported includes the NUL, as in the request that failed. Callers must test for
        // NULL, which here can also mean that str itself was NULL.
        NOMEMORY_SY(basicreport::TextMemoryShort, static_cast<double>(length + 1),
                    str);
        return nullptr;
    }
    std::memcpy(copy, str, length + 1);
    return copy;
}

char* newstrcat_ut(const char* a, const char* b) {
    return newstrcatn_ut(2, a, b);
}

// Works in two passes, one to add up the lengths and one to copy, so a single block of the exact
// size is enough: "ab", NULL and "c" give 3 characters and a block of 4. The n arguments must all
// be character pointers, since va_arg reads them as such unchecked.
char* newstrcatn_ut(int n, ...) {
    va_list args;
    va_start(args, n);
    va_list again;
    // A va_list cannot be rewound once walked, so the second pass needs its own copy, taken before
    // the first va_arg.
    va_copy(again, args);
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        const char* part = va_arg(args, const char*);
        if (part) total += std::strlen(part);
    }
    va_end(args);
    char* joined = static_cast<char*>(newmem_ut(total + 1));
    char* end = joined;
    for (int i = 0; i < n; ++i) {
        const char* part = va_arg(again, const char*);
        if (!part) continue;
        size_t length = std::strlen(part);
        std::memcpy(end, part, length);
        end += length;
    }
    va_end(again);
    *end = 0;
    return joined;
}

size_t strsize_ut(const char* s) {
    return blocksize_ut(s);
}

// ---- Copies into a caller's buffer ----

char* strcpyend_ut(char* dest, size_t destsize, const char* src) {
    // Without room there is no NUL to point at, so dest itself comes back and a chain of appends
    // can go on.
    if (!dest || destsize == 0) return dest;
    BoundedWriter out(dest, destsize);
    out.put(src);
    out.finish();
    // After a cut this is the last byte of the buffer. A caller that lowers destsize by the
    // distance advanced has 1 byte left, and further appends then add nothing.
    return out.end();
}

// Here n counts characters, not room. strnlen looks at no more than n bytes, so src needs no NUL
// when it has at least n characters. The two ranges must not overlap, because memcpy does the
// copying.
char* strncpyend_ut(char* dest, const char* src, size_t n) {
    if (!dest) return nullptr;
    size_t length = src ? strnlen(src, n) : 0;
    // memcpy must not be given a null pointer even for a length of 0, hence the empty string.
    std::memcpy(dest, src ? src : "", length);
    dest[length] = 0;
    return dest + length;
}

int strncpylen_ut(char* str1, const char* str2, int max) {
    ASSERT_OR_RETURN_SY(str1, 0);
    ASSERT_OR_RETURN_SY(str2, 0);
    if (max < 0) {
        ASSERT_FAILED_SY("max >= 0");
        // Cast to size_t, a negative max would become a huge limit; as 0 it yields an empty copy.
        max = 0;
    }
    size_t length = strnlen(str2, static_cast<size_t>(max));
    std::memcpy(str1, str2, length);
    str1[length] = 0;
    return static_cast<int>(length);
}

int strncpyellipsis_ut(char* str1, const char* str2, int max) {
    ASSERT_OR_RETURN_SY(str1, 0);
    ASSERT_OR_RETURN_SY(str2, 0);
    if (max < 0) {
        ASSERT_FAILED_SY("Max >= 0");
        max = 0;
    }
    int length = strncpylen_ut(str1, str2, max);
    // The copy stopped either at the NUL of str2 or at max, and the character at that place tells
    // which. The source is read again after the copy, so str2 must be NUL-terminated and separate
    // from str1.
    bool wascut = str2[length] != 0;
    if (wascut) {
        // The dots overwrite the end of the copy, so the length stays within max: "abcdef" with
        // max 5 becomes "ab...", and with max 2 it becomes "..".
        int dots = length > 3 ? 3 : length;
        std::memset(str1 + length - dots, '.', static_cast<size_t>(dots));
    }
    return length;
}

char* printablecopy_ut(const char* str, char* buf, size_t max) {
    ASSERT_OR_RETURN_SY(buf, nullptr);
    if (!str) {
        ASSERT_FAILED_SY("str");
        *buf = 0;
        return buf;
    }
    // Counts characters written, not read, so dropped ones use up none of max. Only replacements
    // are merged: "a\t\nb" gives "a b", but a real space is always copied, so "a\t b" keeps two.
    size_t length = 0;
    for (; *str && length < max; ++str) {
        if (cisprint_ut(*str))
            buf[length++] = *str;
        else if (length == 0 || buf[length - 1] != ' ')
            buf[length++] = ' ';
    }
    buf[length] = 0;
    return buf;
}

bool replacechar_ut(char* deststr, size_t destsize, const char* srcstr, char a, char b) {
    ASSERT_OR_RETURN_SY(deststr, false);
    ASSERT_OR_RETURN_SY(srcstr, false);
    BoundedWriter out(deststr, destsize);
    for (; *srcstr; ++srcstr) out.put(*srcstr == a ? b : *srcstr);
    return out.finish();
}

bool replacecharstr_ut(char* deststr, size_t destsize, const char* srcstr, char c,
                       const char* rep) {
    // rep may be longer than the character it replaces, so an in-place copy could overwrite source
    // text not yet read. A NULL or empty rep simply deletes every c.
    ASSERT_OR_RETURN_SY(deststr != srcstr, false);
    ASSERT_OR_RETURN_SY(deststr, false);
    ASSERT_OR_RETURN_SY(srcstr, false);
    BoundedWriter out(deststr, destsize);
    for (; *srcstr; ++srcstr) {
        if (*srcstr == c)
            out.put(rep);
        else
            out.put(*srcstr);
    }
    return out.finish();
}

bool crlftolf_ut(char* deststr, size_t destsize, const char* srcstr) {
    ASSERT_OR_RETURN_SY(deststr, false);
    ASSERT_OR_RETURN_SY(srcstr, false);
    BoundedWriter out(deststr, destsize);
    for (; *srcstr; ++srcstr) {
        // Looking one character ahead is within bounds because the current one is not the NUL. A
        // lone CR stays, and "\r\r\n" becomes "\r\n", as only the second CR stands before the LF.
        if (!(srcstr[0] == '\r' && srcstr[1] == '\n')) out.put(*srcstr);
    }
    return out.finish();
}

bool strlowercopy_ut(const char* srcstr, char* deststr, size_t destsize) {
    ASSERT_OR_RETURN_SY(srcstr && deststr, false);
    BoundedWriter out(deststr, destsize);
    for (; *srcstr; ++srcstr) out.put(ctolower_ut(*srcstr));
    return out.finish();
}

bool spacestotabs_ut(const char* src, char* dest, size_t destsize) {
    if (!src || !dest) return false;
    BoundedWriter out(dest, destsize);
    while (*src) {
        if (*src == ' ') {
            // Pass the run before writing: in place, the TAB lands on its first space.
            while (*src == ' ') ++src;
            out.put('\t');
        } else {
            out.put(*src++);
        }
    }
    return out.finish();
}

// Repeated calls on the returned position walk through all identifiers of a text; an empty dest
// marks the end. Characters beyond the limit are skipped rather than left behind, so the tail of a
// long identifier is not taken for a new one. dest may be NULL to skip only.
const char* scanident_ut(char* dest, const char* text) {
    if (dest) *dest = 0;
    if (!text) return nullptr;
    auto isidentchar = [](char c) { return cisalnum_ut(c) || c == '_'; };
    while (*text && !isidentchar(*text)) ++text;
    size_t kept = 0;
    for (; isidentchar(*text); ++text) {
        if (dest && kept < SCANIDENT_MAX_UT) dest[kept++] = *text;
    }
    if (dest) dest[kept] = 0;
    return text;
}

// ---- In-place editors ----

void strlower_ut(char* str) {
    ASSERT_OR_RETURN_SY(str);
    for (; *str; ++str) *str = ctolower_ut(*str);
}

// Keeps one flag, set by white space and cleared by the first character that is neither space nor
// punctuation. "(hello" becomes "(Hello", while in "3rd" the digit uses up the word start and the
// letters stay as they are.
void capitalizewords_ut(char* str) {
    ASSERT_OR_RETURN_SY(str);
    bool atwordstart = true;
    for (; *str; ++str) {
        if (cisspace_ut(*str)) {
            atwordstart = true;
        } else if (atwordstart && !cispunct_ut(*str)) {
            *str = ctoupper_ut(*str);
            atwordstart = false;
        }
    }
}

void truncstr_ut(char* s, size_t n) {
    // A result of n proves that s[n] lies within the string or on its NUL. For a shorter string
    // that byte may be outside the block, so it is left alone.
    if (s && strnlen(s, n) == n) s[n] = 0;
}

// ---- Equalities and queries ----

namespace {

bool sametext(const char* a, const char* b, bool ignorecase) {
    if (!ignorecase) return std::strcmp(a, b) == 0;
    // b needs no end test of its own: its NUL differs from the nonzero *a and stops the loop. The
    // final comparison is then true only if both strings ended together.
    for (; *a && ctolower_ut(*a) == ctolower_ut(*b); ++a, ++b) {
    }
    return ctolower_ut(*a) == ctolower_ut(*b);
}

bool equalnulls(const char* a, const char* b, bool nullisempty, bool ignorecase) {
    // Also settles the case of two NULLs, so below this line a NULL on either side means the
    // strings differ unless NULL counts as empty.
    if (a == b) return true;
    if (nullisempty) {
        if (!a) a = "";
        if (!b) b = "";
    } else if (!a || !b) {
        return false;
    }
    return sametext(a, b, ignorecase);
}

}  // namespace

bool streql(const char* a, const char* b) {
    return equalnulls(a, b, false, false);
}

bool streqlempty(const char* a, const char* b) {
    return equalnulls(a, b, true, false);
}

bool streqli(const char* a, const char* b) {
    return equalnulls(a, b, false, true);
}

bool streqliempty(const char* a, const char* b) {
    return equalnulls(a, b, true, true);
}

int strncmpi_ut(const char* a, const char* b, size_t n) {
    if (!a) a = "";
    if (!b) b = "";
    for (size_t i = 0; i < n; ++i) {
        // Unsigned values put bytes 128-255 after ASCII whether or not char is signed. Folding to
        // upper case affects the order too: '_' sorts after the letters.
        auto ca = static_cast<unsigned char>(ctoupper_ut(a[i]));
        auto cb = static_cast<unsigned char>(ctoupper_ut(b[i]));
        if (ca != cb) return ca > cb ? 1 : -1;
        // Both strings end here, and reading on would pass their NULs.
        if (ca == 0) break;
    }
    return 0;
}

bool isprefix_ut(const char* prefix, const char* s) {
    if (!prefix) return true;
    if (!s) return *prefix == 0;
    return std::strncmp(prefix, s, std::strlen(prefix)) == 0;
}

bool isprefixi_ut(const char* prefix, const char* s) {
    if (!prefix) return true;
    return strncmpi_ut(prefix, s, std::strlen(prefix)) == 0;
}

bool issuffix_ut(const char* suffix, const char* s) {
    if (!suffix) return true;
    if (!s) return *suffix == 0;
    size_t slen = std::strlen(s);
    size_t suffixlen = std::strlen(suffix);
    // The length test must come first, or the start position would fall before s. For ".txt" in
    // "file.txt" the comparison starts at 8 - 4 = 4.
    return suffixlen <= slen && std::strcmp(s + slen - suffixlen, suffix) == 0;
}

// Only the text is folded, so a pattern holding an upper-case letter never matches. The NUL of the
// text differs from any remaining pattern character, which keeps the inner loop inside the text.
const char* findlower_ut(const char* text, const char* pattern) {
    if (!text) return nullptr;
    if (!pattern || !*pattern) return text;
    for (; *text; ++text) {
        size_t i = 0;
        while (pattern[i] && ctolower_ut(text[i]) == pattern[i]) ++i;
        if (!pattern[i]) return text;
    }
    return nullptr;
}

const char* skiptospace_ut(const char* s) {
    if (!s) return nullptr;
    while (*s && !cisspace_ut(*s)) ++s;
    return s;
}

bool strshorter_ut(const char* s, size_t n) {
    // NULL counts as length 0, which is shorter than every n but 0.
    if (!s) return n > 0;
    return strnlen(s, n) < n;
}

int countchar_ut(const char* s, char c) {
    int count = 0;
    for (; s && *s; ++s) count += *s == c;
    return count;
}

bool hasanyof_ut(const char* s, const char* set) {
    if (!s || !set) return false;
    return s[std::strcspn(s, set)] != 0;
}

bool hasunprintable_ut(const char* s) {
    for (; s && *s; ++s) {
        if (!cisprint_ut(*s)) return true;
    }
    return false;
}

bool isblankstr_ut(const char* s) {
    for (; s && *s; ++s) {
        if (!cisspace_ut(*s)) return false;
    }
    return true;
}

// Finds the digits by walking back from the end, then reads them forwards. "item042" gives 42 with
// a base length of 4; leading zeros are not reported, so the name cannot be rebuilt from the two
// results.
int64_t trailingnum_ut(const char* str, size_t* baselen) {
    if (!str) {
        ASSERT_FAILED_SY("str");
        if (baselen) *baselen = 0;
        return -1;
    }
    size_t end = std::strlen(str);
    size_t start = end;
    while (start > 0 && cisdigit_ut(str[start - 1])) --start;
    if (baselen) *baselen = start;
    if (start == end) return -1;
    int64_t number = 0;
    for (size_t i = start; i < end; ++i) {
        int digit = str[i] - '0';
        // Tests before multiplying, because signed overflow is undefined. After 922337203685477580
        // a digit 7 still fits, while an 8 saturates.
        if (number > (INT64_MAX - digit) / 10) return INT64_MAX;
        number = number * 10 + digit;
    }
    return number;
}

char nextletter_ut(char c) {
    if (c == 'z') return 'a';
    if (cislower_ut(c)) return static_cast<char>(c + 1);
    // The lower-case test has to come earlier, as those letters also lie above 'Z'. The unsigned
    // cast sends bytes 128-255 to 'A' as well.
    if (static_cast<unsigned char>(c) >= 'Z') return 'A';
    return static_cast<char>(c + 1);
}

char* newcharset_ut(const char* chars) {
    char* set = static_cast<char*>(newzeromem_ut(256, 1));
    // The cast keeps bytes above 127 from becoming negative indexes. Entry 0 is never set, so a
    // scan that runs while the table gives 1 stops at the NUL.
    for (; chars && *chars; ++chars) set[static_cast<unsigned char>(*chars)] = 1;
    return set;
}

// ---- Interned names ----

namespace {

// Distinct non-empty strings, owned by the table; capacity is the block's size.
char** internednames = nullptr;
int numinterned = 0;

constexpr int INTERN_GROWTH = 32;

}  // namespace

// Callers must go on with the returned pointer, since s may be freed here. Never pass a pointer
// that came from this table: it would match itself and be freed while still listed. As kept texts
// are distinct, two interned names are equal exactly when their pointers are.
char* internstr_ut(char* s) {
    if (!s) return nullptr;
    if (!*s) {
        freemem_ut(s);
        return nullptr;
    }
    for (int i = 0; i < numinterned; ++i) {
        if (std::strcmp(internednames[i], s) == 0) {
            freemem_ut(s);
            return internednames[i];
        }
    }
    // The table starts as NULL with capacity 0, so the first name makes room for 32 pointers and
    // the 33rd name at the earliest makes it grow again.
    size_t capacity = blocksize_ut(internednames) / sizeof(char*);
    if (static_cast<size_t>(numinterned) >= capacity) {
        internednames = static_cast<char**>(
            renewmem_ut(internednames, (capacity + INTERN_GROWTH) * sizeof(char*)));
    }
    internednames[numinterned++] = s;
    return s;
}

// Every pointer internstr_ut gave out becomes invalid. Resetting both variables lets interning
// start afresh afterwards.
void freeinternedstrs_ut() {
    for (int i = 0; i < numinterned; ++i) freemem_ut(internednames[i]);
    freemem_ut(internednames);
    internednames = nullptr;
    numinterned = 0;
}

char* nextname_ut(const char* name, char* const* strings, int count) {
    constexpr size_t MAX_BASE = 19;
    if (!name) name = "";
    size_t baselen = 0;
    // The number comes from the full name, even when the base is cut afterwards. "ab9" tries
    // "ab10" first, "ab" tries "ab1", and "item042" tries "item43", without the zero.
    int64_t trailing = trailingnum_ut(name, &baselen);
    if (baselen > MAX_BASE) baselen = MAX_BASE;
    // Unsigned, so that a trailing number near the largest one still counts on.
    uint64_t candidate = trailing < 0 ? 1 : static_cast<uint64_t>(trailing) + 1;
    // A 64-bit number has at most 20 digits, so 24 bytes beyond the base hold it and the NUL.
    char text[MAX_BASE + 24];
    // No NUL is needed after the base, because snprintf writes the number and its NUL right behind
    // it on each round.
    std::memcpy(text, name, baselen);
    int from = 0;
    for (;;) {
        std::snprintf(text + baselen, sizeof text - baselen, "%" PRIu64, candidate);
        int found = findstr_ut(text, strings, count, from);
        if (found < 0) break;
        from = found;
        ++candidate;
    }
    // text lives on the stack, so the caller gets an allocated copy to free.
    return newstr_ut(text);
}
