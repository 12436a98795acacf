// List readers of the parser objects: bracketed lists shaped by the parser's syntax, and runs
// of raw text split at a delimiter, of integers, floats or strings. Punctuation and count
// problems are reported through the parser as they are met; an element that fails to convert
// is thrown once the whole list has been read. On every exit, a thrown report included, the
// caller's array holds exactly its count of stored elements (strings owned by the array).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Basic/ArrayNum.h"
#include "Basic/ArrayStrings.h"
#include "Basic/BasicReports.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"

namespace {

// Number elements are read as words of at most this many characters.
constexpr int32_t MAX_NUMBER_WORD = 40;

size_t elementsize(listelemkind_sy kind) {
    switch (kind) {
        case INT_ELEM: return sizeof(int32_t);
        case FLOAT_ELEM: return sizeof(float);
        case STRING_ELEM: return sizeof(char*);
    }
    return 0;
}

// The character that closes a list opened by `listopen`; ';' closes a list without an
// opener, and a list without brackets has none (0).
int closingof(char listopen) {
    switch (listopen) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        case ';': return ';';
        default: return 0;
    }
}

// Puts the syntax's list classes in use for the life of the object. The caller's syntax
// record is left untouched (it may serve other parsers): the parser reads a copy meanwhile.
class listclassesinuse {
  public:
    explicit listclassesinuse(parser& p) : parser_(p), saved_(p.syntax) {
        if (!saved_ || !saved_->listclasses) return;
        swapped_ = *saved_;
        swapped_.classes = saved_->listclasses;
        swapped_.listclasses = saved_->classes;
        parser_.syntax = &swapped_;
    }
    ~listclassesinuse() { parser_.syntax = saved_; }
    listclassesinuse(const listclassesinuse&) = delete;
    listclassesinuse& operator=(const listclassesinuse&) = delete;

  private:
    parser& parser_;
    const parsersyntax* saved_;
    parsersyntax swapped_{};
};

// The array a list is read into: the caller's fixed array, or a growing one reserved 32
// elements at a time. Every element met is counted; only those below the maximum are
// stored. The caller's array pointer and count are written back whenever the object goes,
// the count cut to the elements stored.
class elementarray {
  public:
    elementarray(void** arr, int32_t arrlen, int32_t* count, int32_t maximum, listelemkind_sy kind)
        : arr_(arr), countp_(count), maximum_(maximum), growing_(arrlen < maximum), kind_(kind),
          elemsize_(elementsize(kind)) {
        if (arrlen == 0) {
            *count = 0;
            if (growing_) *arr = nullptr;
        }
        items_ = *arr;
        count_ = *count;
    }
    ~elementarray() {
        *arr_ = items_;
        *countp_ = stored();
    }
    elementarray(const elementarray&) = delete;
    elementarray& operator=(const elementarray&) = delete;

    int32_t count() const { return count_; }
    bool full() const { return count_ >= maximum_; }

    // An empty element: growing arrays get 0, the undefined float or NULL; a fixed array's
    // slot is left as it was.
    void addempty() {
        if (!full() && growing_) {
            void* slot = nextslot();
            switch (kind_) {
                case INT_ELEM: *static_cast<int32_t*>(slot) = 0; break;
                case FLOAT_ELEM: *static_cast<float*>(slot) = UNDEF_FLT; break;
                case STRING_ELEM: *static_cast<char**>(slot) = nullptr; break;
            }
        }
        ++count_;
    }

    // A number element's text (NULL or "" is empty). Returns the conversion's report, or NULL.
    rept* addnumber(const char* text) {
        if (!text || !*text) {
            addempty();
            return nullptr;
        }
        rept* err = nullptr;
        if (!full()) {
            void* slot = nextslot();
            if (kind_ == INT_ELEM)
                err = toint(text, static_cast<int32_t*>(slot));
            else
                err = tofloat(text, static_cast<float*>(slot));
        }
        ++count_;
        return err;
    }

    // A string element, taken over (NULL is empty): stored, or freed when past the maximum.
    void addstring(char* text) {
        if (!text) {
            addempty();
            return;
        }
        if (full())
            freemem_ut(text);
        else
            *static_cast<char**>(nextslot()) = text;
        ++count_;
    }

    // Cuts the count to the maximum and shrinks a growing array to it.
    void finish() {
        count_ = stored();
        if (!growing_) return;
        if (count_ == 0) {
            freemem_ut(items_);
            items_ = nullptr;
        } else {
            items_ = renewmem_ut(items_, static_cast<size_t>(count_) * elemsize_);
        }
    }

  private:
    int32_t stored() const { return std::min(count_, maximum_); }

    // The slot of the element being added (count_ is below the maximum), made room for.
    void* nextslot() {
        if (growing_) items_ = reservearray_ut(items_, static_cast<size_t>(count_), elemsize_);
        return static_cast<char*>(items_) + static_cast<size_t>(count_) * elemsize_;
    }

    static rept* toint(const char* text, int32_t* slot) {
        int32_t value = 0;
        rept* err = strtoint_sy(text, &value);
        *slot = value;
        return err;
    }

    // A number beyond the float range is an error of the element, not a float limit.
    static rept* tofloat(const char* text, float* slot) { return strtofloat_sy(text, slot); }

    void** arr_;
    int32_t* countp_;
    int32_t maximum_;
    bool growing_;
    listelemkind_sy kind_;
    size_t elemsize_;
    void* items_;
    int32_t count_;
};

// Frees a string array that a front end cannot hand on.
void dropstrings(void* block, int32_t* count) {
    freestrs_ut(static_cast<char**>(block), *count);
    *count = 0;
}

// ---- Checks shared by the general readers ----

// False (after an assertion) when the arguments cannot describe a list; the count is then
// set to what the caller's array can hold.
bool listargsok(void** arr, int32_t arrlen, int32_t* count, int32_t maximum, size_t elemsize,
                listelemkind_sy kind) {
    ASSERT_OR_RETURN_SY(arr && count && arrlen >= 0 && maximum >= 0, false);
    ASSERT_OR_RETURN_SY(elemsize == elementsize(kind), false);
    int32_t nr = arrlen == 0 ? 0 : *count;
    if (!(nr >= 0 && nr <= arrlen)) {
        bool giveup = ASSERT_GIVES_UP_SY(nr <= arrlen);
        *count = std::clamp(nr, 0, arrlen);
        if (giveup) return false;
    }
    return true;
}

// Rewrites an element's conversion error to name the element, and keeps the list's first.
void keepelementerror(parser* p, rept* err, int32_t index, rept** kept) {
    if (!err || err->severity < ERROR_SEV) return;
    char ordinal[BUF_ordinal_to_str];
    parserrewrite_sy(p, err, "list's %s element %s", ordinalof_sy(index, ordinal), err->text);
    if (!*kept) *kept = err;
}
}  // namespace

// ---- Bracketed lists ----

int32_t parser::getlist(void** arr, int32_t arrlen, int32_t* count, int32_t maximum,
                        size_t elemsize, listelemkind_sy kind) {
    if (!listargsok(arr, arrlen, count, maximum, elemsize, kind)) return count ? *count : 0;
    listclassesinuse classes(*this);
    elementarray elems(arr, arrlen, count, maximum, kind);
    const char listopen = syntax ? syntax->listopen : 0;
    const int32_t strictness = syntax ? syntax->strictness : 0;
    const int close = closingof(listopen);
    const int end = endchar();

    // A quoted string opens an element: its quote is never list punctuation, even where
    // the syntax makes it end words.
    auto punct = [this, end]() {
        int c = peekchar();
        if (c != end && (classof(c) & QUOTE_CLASS)) return 0;
        return getpunct();
    };

    peekchar();
    const int64_t start = getposn();
    if (listopen && listopen != ';') {
        int c = punct();
        if (c != static_cast<unsigned char>(listopen)) {
            parserwarn_sy(this, WARNING_SY(basicreport::MissingOpenParen), listopen);
            if (c) unget(c);
        }
    }

    bool closed = false;
    bool atmaximum = false;  // a list without brackets that reached its maximum
    int last = punct();      // the punctuation read last
    if (last == ',')
        elems.addempty();
    else if (last && last == close)
        closed = true;
    else if (last && strictness >= 1)
        parserwarn_sy(this, WARNING_SY(basicreport::IllegalPunctFirst), charstr_sy(last));

    rept* elemerr = nullptr;
    char word[MAX_NUMBER_WORD + 1];
    bool reachedend = false;
    while (!closed && abortstate_ut != USER_ABORT) {
        const int32_t index = elems.count();
        const int next = peekchar();
        const int64_t before = getposn();
        char* text = nullptr;
        if (kind == STRING_ELEM)
            text = getnewstring();
        else
            getword(word, MAX_NUMBER_WORD);
        if (kind == STRING_ELEM ? !text : !*word) {
            reachedend = atend();
            // A class table may mark a character that neither an element nor punctuation
            // takes: no reader would ever pass it, so the list ends there.
            bool stuck = getposn() == before && !(classof(next) & PUNCT_CLASS);
            if (reachedend || stuck) break;
        }
        if (kind == STRING_ELEM)
            elems.addstring(text);
        else
            keepelementerror(this, elems.addnumber(word), index, &elemerr);
        if (!listopen && elems.full()) {
            atmaximum = true;
            break;
        }
        last = punct();
        if (last == ',') continue;
        if (last && last == close) {
            closed = true;
        } else if (last) {
            if (strictness >= 1) parserwarn_sy(this, WARNING_SY(basicreport::IllegalPunct), charstr_sy(last));
        } else if (!atend() && strictness >= 2) {
            parsererr_sy(this, ERROR_SY(basicreport::MissingComma));
        }
    }

    if (listopen) {
        if (!closed && abortstate_ut != USER_ABORT)
            parsererrat_sy(this, start, ERROR_SY(basicreport::MissingCloseParen));
    } else if (atmaximum) {
        // What follows a full list belongs to the caller, except a comma that adds one more.
        int c = punct();
        if (c == ',')
            elems.addempty();
        else if (c)
            unget(c);
    } else if (reachedend && last == ',') {
        elems.addempty();  // a comma at the end of input
    }

    if (elems.count() > maximum)
        parserwarn_sy(this, WARNING_SY(basicreport::TooManyElements),
                      elems.count(), maximum);
    elems.finish();
    if (elemerr) throwrept_sy(elemerr);
    return elems.count();
}

// ---- Delimited lists ----

int32_t parser::getdelimlist(void** arr, int32_t arrlen, int32_t* count, int32_t maximum,
                             const char* stops, size_t elemsize, listelemkind_sy kind) {
    if (!listargsok(arr, arrlen, count, maximum, elemsize, kind)) return count ? *count : 0;
    ASSERT_OR_RETURN_SY(stops && *stops, *count);
    elementarray elems(arr, arrlen, count, maximum, kind);
    const int separator = static_cast<unsigned char>(stops[0]);
    rept* elemerr = nullptr;
    if (!atend()) {
        int stop;
        do {
            int32_t index = elems.count();
            char* text = nullptr;
            size_t capacity = 0;
            stop = readupto(stops, &text, &capacity, nullptr, true);
            if (kind == STRING_ELEM) {
                if (text && !*text) {
                    freemem_ut(text);
                    text = nullptr;
                }
                elems.addstring(text);
            } else {
                keepelementerror(this, elems.addnumber(text), index, &elemerr);
                freemem_ut(text);
            }
        } while (stop == separator && abortstate_ut != USER_ABORT && !atend());
    }
    if (elems.count() > maximum)
        parserwarn_sy(this, WARNING_SY(basicreport::TooManyElementsUnbracketed),
                      elems.count(), maximum);
    elems.finish();
    if (elemerr) throwrept_sy(elemerr);
    return elems.count();
}

// ---- Front ends ----

int32_t parser::getintarray(int32_t* arr, int32_t n) {
    ASSERT_OR_RETURN_SY(arr && n >= 0, 0);
    void* block = arr;
    int32_t count = 0;
    getlist(&block, n, &count, n, sizeof(int32_t), INT_ELEM);
    if (count < n)
        throwrept_sy(parsererr_sy(this, ERROR_SY(basicreport::TooFewElements),
                                  count, n));
    return count;
}

int32_t parser::getintpair(int32_t* pair) { return getintarray(pair, 2); }

int32_t parser::getfloatarray(float* arr, int32_t n) {
    ASSERT_OR_RETURN_SY(arr && n >= 0, 0);
    void* block = arr;
    int32_t count = 0;
    getlist(&block, n, &count, n, sizeof(float), FLOAT_ELEM);
    if (count < n)
        throwrept_sy(parsererr_sy(this, ERROR_SY(basicreport::TooFewElements),
                                  count, n));
    return count;
}

char** parser::getwordlist(int32_t* count, int32_t hownull) {
    ASSERT_OR_RETURN_SY(count, nullptr);
    *count = 0;
    ASSERT_OR_RETURN_SY(-3 <= hownull && hownull <= 3 && hownull != 0, nullptr);
    void* block = nullptr;
    try {
        getlist(&block, 0, count, INT32_MAX, sizeof(char*), STRING_ELEM);
    } catch (...) {
        dropstrings(block, count);
        throw;
    }
    char** strs = static_cast<char**>(block);
    int found = fixnullstrs_ut(strs, *count, std::abs(hownull));
    if (hownull < 0 && found != 0) {
        dropstrings(strs, count);
        throwrept_sy(parsererr_sy(this, ERROR_SY(basicreport::EmptyStringInList)));
    }
    return strs;
}

char** parser::getdelimwords(const char* stops, int32_t* count) {
    ASSERT_OR_RETURN_SY(count, nullptr);
    *count = 0;
    void* block = nullptr;
    try {
        getdelimlist(&block, 0, count, INT32_MAX, stops, sizeof(char*), STRING_ELEM);
    } catch (...) {
        dropstrings(block, count);
        throw;
    }
    return static_cast<char**>(block);
}
