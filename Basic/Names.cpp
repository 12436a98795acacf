// Legal and distinct names, and the small list forms of the text writers. Names never
// grow past 30 characters; joined texts never pass their buffer's capacity; a special
// value is always written as the word that reads back to it.

#include "Basic/Names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Basic/ArrayStrings.h"
#include "Basic/Coord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"

namespace {

char errortext[] = "error";

char legalchar(char ch) {
    if (cisalnum_ut(ch)) return ch;
    switch (ch) {
        case '=': return 'E';
        case '<': return 'L';
        case '>': return 'G';
        default: return '_';
    }
}

// Replaces every character that a name may not hold, in place.
void replaceillegal(char* str) {
    for (char* p = str; *p; ++p)
        *p = legalchar(*p);
}

bool isempty(const char* s) { return !s || !*s; }

// The word a special value is written as, or NULL for an ordinary number. An undefined
// entry of a list is left empty; alone it needs a word.
const char* specialword(double x, bool inlist) {
    if (x == INFINITY_DBL) return "INFINITY";
    if (x == NEG_INFINITY_DBL) return "-INFINITY";
    if (x == UNDEF_DBL) return inlist ? "" : "@undef";
    if (x == IMPOSS_DBL) return "@imposs";
    if (x == EVERY_DBL) return "*";
    return nullptr;
}

void printlistreal(double x, const char* format) {
    const char* word = specialword(x, true);
    if (word)
        outstr_sy(word);
    else
        outprintf_sy(format, x);
}

// Appends texts into a caller's buffer, cutting what does not fit and remembering it.
class Joiner {
  public:
    Joiner(char* buffer, size_t capacity) : buf_(buffer), capacity_(capacity) {
        if (capacity_) buf_[0] = '\0';
    }
    void append(const char* text) {
        if (!capacity_) {
            whole_ = whole_ && !*text;
            return;
        }
        char* end = strcpyend_ut(buf_ + used_, capacity_ - used_, text);
        size_t added = static_cast<size_t>(end - (buf_ + used_));
        if (added < std::strlen(text)) whole_ = false;
        used_ += added;
    }
    void appendreal(double x, const char* format) {
        const char* word = specialword(x, true);
        if (word) {
            append(word);
            return;
        }
        char number[64];
        int length = formatc_sy(number, sizeof number, format, x);
        if (length >= 0 && static_cast<size_t>(length) < sizeof number) {
            append(number);
            return;
        }
        // A format that writes a long text (a wide field, "%f" of a huge value).
        if (length < 0) return;
        char* longer = newarray_ut<char>(static_cast<size_t>(length) + 1);
        formatc_sy(longer, static_cast<size_t>(length) + 1, format, x);
        append(longer);
        freemem_ut(longer);
    }
    bool whole() const { return whole_; }

  private:
    char* buf_;
    size_t capacity_;
    size_t used_ = 0;
    bool whole_ = true;
};

} // namespace

// ---- Names ----

char* legalname_sy(char* str) {
    if (ASSERT_GIVES_UP_SY(str && str != UNDEF_PTR && *str)) return errortext;
    replaceillegal(str);
    truncstr_ut(str, MAX_LEGALNAME_LEN_SY);
    if (!cisalpha_ut(str[0])) str[0] = 'N';
    return str;
}

char* legalnameprefix_sy(const char* str, char letter) {
    if (ASSERT_GIVES_UP_SY(str && str != UNDEF_PTR)) return newstr_ut(errortext);
    size_t length = std::strlen(str);
    char* name = newarray_ut<char>(length + 2);
    name[0] = letter;
    std::memcpy(name + 1, str, length + 1);
    replaceillegal(name + 1);
    char* start = cisalpha_ut(name[1]) ? name + 1 : name;
    truncstr_ut(start, MAX_LEGALNAME_LEN_SY);
    if (start != name) std::memmove(name, start, std::strlen(start) + 1);
    return name;
}

namespace {

// The first of base0, base1, base2 ... from `number` on that is not taken (the base being the
// name's first 20 characters), with `number` left on the one returned.
template <typename Taken>
char* firstfreenumbered(const char* name, int64_t& number, Taken taken) {
    // Room for the base, the digits of any int and the NUL.
    char candidate[UNIQUE_BASE_LEN_SY + 24];
    char* digits = strncpyend_ut(candidate, name, UNIQUE_BASE_LEN_SY);
    for (;; ++number) {
        inttostr_sy(digits, number);
        if (!taken(candidate)) return newstr_ut(candidate);
    }
}

} // namespace

char* uniquelegalname_sy(const char* str, char* const* names, int n) {
    char* name = legalnameprefix_sy(str, 'N');
    auto taken = [names, n](const char* s) { return findstr_ut(s, names, n, 0) >= 0; };
    if (!isempty(str) && !taken(name)) return name;
    int64_t number = 0;
    char* numbered = firstfreenumbered(name, number, taken);
    freemem_ut(name);
    return numbered;
}

// The same names as uniquelegalname_sy gives one after another, without searching every
// earlier name for every number: a foreign file can hold thousands of equal (or empty) state
// names, which made that search cubic. Names only ever become taken, so a base's numbering
// goes on from the number it last gave.
char** legalnames_sy(char* const* strings, int n) {
    if (!strings) return nullptr;
    char** names = newarray_ut<char*>(n > 0 ? static_cast<size_t>(n) : 0);
    std::unordered_set<std::string_view> given;
    std::unordered_map<std::string, int64_t> nextnumber;
    auto taken = [&given](const char* s) { return given.count(s) > 0; };
    char cut[MAX_LEGALNAME_LEN_SY + 1];
    for (int i = 0; i < n; ++i) {
        strncpyend_ut(cut, strings[i] ? strings[i] : "", MAX_LEGALNAME_LEN_SY);
        char* name = legalnameprefix_sy(cut, 'N');
        if (isempty(cut) || taken(name)) {
            std::string base(name, std::min(std::strlen(name), UNIQUE_BASE_LEN_SY));
            int64_t& number = nextnumber[base];
            char* numbered = firstfreenumbered(name, number, taken);
            ++number;
            freemem_ut(name);
            name = numbered;
        }
        names[i] = name;
        given.insert(name);
    }
    return names;
}

// ---- Lists ----

void printwordlist_sy(char* const* strings, int n) {
    outstr_sy("(");
    if (strings && n > 0) {
        if (n == 1 && isempty(strings[0]))
            outstr_sy("\"\"");
        else
            outstr_sy(strings[0]);
        for (int i = 1; i < n; ++i) {
            outstr_sy(", ");
            outstr_sy(strings[i]);
        }
    }
    outstr_sy(")");
}

void printquotedlist_sy(char* const* strings, int n, int width) {
    outstr_sy("(");
    if (strings && n > 0) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) outstr_sy(", ");
            if (strings[i] || n == 1) printquoted_sy(strings[i], width);
        }
    }
    outstr_sy(")");
}

void printreallist_sy(const double* reals, int n, const char* format) {
    outstr_sy("(");
    for (int i = 0; reals && i < n; ++i) {
        if (i > 0) outstr_sy(", ");
        printlistreal(reals[i], format);
    }
    outstr_sy(")");
}

// ---- Joined texts ----

bool joinwords_sy(char* const* strings, int n, const char* sep, const char* emptysep,
                  char* buffer, size_t capacity) {
    Joiner joined(buffer, capacity);
    for (int i = 0; strings && i < n; ++i) {
        if (i > 0)
            joined.append(!isempty(strings[i - 1]) && !isempty(strings[i]) ? sep : emptysep);
        joined.append(strings[i] ? strings[i] : "");
    }
    return joined.whole();
}

bool joinreals_sy(const double* reals, int n, const char* sep, const char* emptysep,
                  const char* format, char* buffer, size_t capacity) {
    Joiner joined(buffer, capacity);
    for (int i = 0; reals && i < n; ++i) {
        if (i > 0)
            joined.append(reals[i - 1] != UNDEF_DBL && reals[i] != UNDEF_DBL ? sep : emptysep);
        joined.appendreal(reals[i], format);
    }
    return joined.whole();
}

// ---- Small writers ----

void printintpair_sy(int32_t a, int32_t b) { outprintf_sy("(%d, %d)", a, b); }

void printintpairfmt_sy(int32_t a, int32_t b, const char* format) { outprintf_sy(format, a, b); }

void printrect_sy(const rect& r) {
    outprintf_sy("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
}

void printbool_sy(bool b) { outstr_sy(boolwords_sy[b ? 1 : 0]); }

void printreal_sy(double x, const char* format) {
    const char* word = specialword(x, false);
    if (word)
        outstr_sy(word);
    else
        outprintf_sy(format, x);
}
