// List readers of the input channel and the range-list reader of typed text. A list read
// keeps the list punctuation current and puts the caller's set back on every exit; a
// growing array is the caller's once returned, shrunk to its count (NULL when empty).
// Floats are read through wordtofloat_sy: special values keep their float twins, and numbers
// beyond the float range are illegal like malformed ones.
#include "Basic/ParseList.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Basic/ArrayNum.h"
#include "Basic/ArrayStrings.h"
#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"

bool listparens_sy = true;
int32_t liststrictness_sy = 2;

namespace {

// ---- The general reader ----

// Makes a punctuation set current for the life of the guard.
class punctguard {
  public:
    explicit punctguard(char* set) : saved_(punctchars_sy) { punctchars_sy = set; }
    ~punctguard() { punctchars_sy = saved_; }
    punctguard(const punctguard&) = delete;
    punctguard& operator=(const punctguard&) = delete;

  private:
    char* saved_;
};

// Sets a flag for the life of the guard.
class flagguard {
  public:
    flagguard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~flagguard() { flag_ = saved_; }
    flagguard(const flagguard&) = delete;
    flagguard& operator=(const flagguard&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

bool ispunct(int c) {
    return c >= 0 && punctchars_sy && punctchars_sy[static_cast<unsigned char>(c)] != 0;
}

// The text of one element as the storer is given it.
struct element {
    char* text; // a word buffer, a new string (strings), "(" for a pair that stands next
    bool empty;
};

class listreader {
  public:
    listreader(void** arr, int32_t arrlen, int32_t count, int32_t maxnr, size_t elsize,
               const elemstorer_sy& storer)
        : arr_(arr), count_(count), maxnr_(maxnr), elsize_(elsize), storer_(storer),
          growing_(arrlen < maxnr) {}

    int32_t read() {
        if (listparens_sy && parsepunct_sy() != '(') {
            setparseerr_sy(PE_MISSING_OPEN_PAREN, nullptr);
            return finish();
        }
        bool ended = false;
        int c = takepunct();
        if (c == ')') {
            ended = closelist();
        } else if (c == ',') {
            storeempty();
            ended = afterelement(c);
        } else if (c != 0) {
            straypunct(c);
        }
        while (!ended && abortstate_ut != USER_ABORT) {
            element e = readelement();
            if (e.empty && atinend_sy()) break;
            store(e);
            ended = afterelement(takepunct());
        }
        if (!ended) endedwithoutclose();
        return finish();
    }

  private:
    // The next punctuation character, consumed; 0 when a word, a pair or the end follows.
    int takepunct() {
        if (storer_.kind == LIST_PAIRS) {
            skipspace_sy();
            if (peekchar_sy() == '(') return 0;
        }
        return parsepunct_sy();
    }

    element readelement() {
        switch (storer_.kind) {
        case LIST_STRINGS: {
            char* s = parsenewstring_sy(nullptr);
            return {s, s == nullptr};
        }
        case LIST_PAIRS:
            return readpairelement();
        case LIST_WORDS:
        default:
            parseword_sy(word_, NUMBER_WORD_LEN);
            return {word_, word_[0] == '\0'};
        }
    }

    // A pair must stand in its own parentheses. A word in its place is consumed (so that the
    // read goes on) and recorded as a missing parenthesis.
    element readpairelement() {
        word_[0] = '\0';
        skipspace_sy();
        int c = peekchar_sy();
        if (c == '(') {
            word_[0] = '(';
            word_[1] = '\0';
            return {word_, false};
        }
        if (c != -1 && !ispunct(c)) {
            setparseerr_sy(PE_MISSING_OPEN_PAREN, nullptr);
            parseword_sy(word_, NUMBER_WORD_LEN);
            word_[0] = '\0';
        }
        return {word_, true};
    }

    void store(const element& e) {
        if (count_ >= maxnr_) {
            toomany(e);
            return;
        }
        int32_t index = count_;
        bool nonepending = abortstate_ut >= 0;
        storer_.store(e.text, arr_, &count_, growing_);
        if (nonepending && abortstate_ut == PE_ILLEGAL_NUMBER && firstbad_ < 0) firstbad_ = index;
    }

    void storeempty() {
        word_[0] = '\0';
        store({storer_.kind == LIST_STRINGS ? nullptr : word_, true});
    }

    // An element beyond the maximum is read (so that the list is passed over) and dropped.
    void toomany(const element& e) {
        if (storer_.kind == LIST_STRINGS) freemem_ut(e.text);
        if (storer_.kind == LIST_PAIRS && !e.empty) skipstructure_sy('(', ')', false);
        ++count_;
        if (abortstate_ut >= 0) ownstoomany_ = true;
        setparseerrcount_sy(PE_TOO_MANY_ELEMENTS, count_, maxnr_);
    }

    // Acts on the punctuation after an element; true when the list has ended.
    bool afterelement(int c) {
        lastpunct_ = c;
        if (!listparens_sy && count_ >= maxnr_) {
            // A bare list ends at its maximum; what follows is the caller's, except that a
            // further ',' announces one element too many.
            if (c == ',')
                storeempty();
            else if (c != 0)
                ungetchar_sy(c);
            return true;
        }
        if (c == ',') return false;
        if (c == ')') return closelist();
        if (c != 0)
            straypunct(c);
        else if (!atinend_sy() && liststrictness_sy >= 2)
            setparseerr_sy(PE_MISSING_COMMA, nullptr);
        return false;
    }

    bool closelist() {
        if (!listparens_sy) ungetchar_sy(')');
        return true;
    }

    void straypunct(int c) {
        if (liststrictness_sy >= 1) setparseerrchar_sy(PE_ILLEGAL_PUNCT, static_cast<char>(c));
    }

    void endedwithoutclose() {
        if (abortstate_ut == USER_ABORT) return;
        if (listparens_sy)
            setparseerr_sy(PE_MISSING_CLOSE_PAREN, nullptr);
        else if (lastpunct_ == ',')
            storeempty();
    }

    int32_t finish() {
        if (count_ > maxnr_) {
            if (ownstoomany_) reviseparseerr_sy(PE_TOO_MANY_ELEMENTS, count_, maxnr_);
            count_ = maxnr_;
        }
        if (firstbad_ >= 0 && abortstate_ut == PE_ILLEGAL_NUMBER)
            reviseparseerr_sy(PE_NOT_LEGAL_NUMBER, firstbad_, 0);
        if (growing_) shrink();
        return count_;
    }

    void shrink() {
        if (count_ == 0) {
            freemem_ut(*arr_);
            *arr_ = nullptr;
        } else if (*arr_) {
            *arr_ = renewmem_ut(*arr_, static_cast<size_t>(count_) * elsize_);
        }
    }

    void** arr_;
    int32_t count_;
    int32_t maxnr_;
    size_t elsize_;
    const elemstorer_sy& storer_;
    bool growing_;
    int lastpunct_ = 0;
    int32_t firstbad_ = -1;    // index of the first element that was no number
    bool ownstoomany_ = false; // this list recorded -191, so it may tell the final count
    char word_[NUMBER_WORD_LEN + 1] = {};
};

// ---- Element storers ----

// Room for the element at index count of a growing array. It grows by the array rule only
// once it is full, so that a list of fewer than 32 elements is reserved once.
void* roomfor(void* arr, size_t count, size_t elsize) {
    return blocksize_ut(arr) / elsize > count ? arr : reservearray_ut(arr, count, elsize);
}

// Stores value at index *count: always when growing (room reserved first), in a fixed
// array only for a non-empty element. The count goes up either way.
template <typename T> void put(void** arr, int32_t* count, bool growing, bool empty, T value) {
    if (growing) {
        *arr = roomfor(*arr, static_cast<size_t>(*count), sizeof(T));
        static_cast<T*>(*arr)[*count] = value;
    } else if (!empty) {
        static_cast<T*>(*arr)[*count] = value;
    }
    ++*count;
}

void storeint(char* text, void** arr, int32_t* count, bool growing) {
    put<int32_t>(arr, count, growing, !*text, wordtoint_sy(text));
}

void storereal(char* text, void** arr, int32_t* count, bool growing) {
    put<double>(arr, count, growing, !*text, wordtoreal_sy(text));
}

void storefloat(char* text, void** arr, int32_t* count, bool growing) {
    put<float>(arr, count, growing, !*text, wordtofloat_sy(text));
}

void storestring(char* text, void** arr, int32_t* count, bool growing) {
    put<char*>(arr, count, growing, text == nullptr, text);
}

// The pair itself is read here, in its own parentheses whatever the list's setting.
void storepair(char* text, void** arr, int32_t* count, bool growing) {
    int32_t pair[2] = {0, 0};
    if (*text) {
        flagguard parens(listparens_sy, true);
        parseintpair_sy(pair);
    }
    if (growing) {
        *arr = roomfor(*arr, 2 * static_cast<size_t>(*count) + 1, sizeof(int32_t));
        static_cast<int32_t*>(*arr)[2 * *count] = pair[0];
        static_cast<int32_t*>(*arr)[2 * *count + 1] = pair[1];
    }
    ++*count;
}

const elemstorer_sy INT_STORER{storeint, LIST_WORDS};
const elemstorer_sy REAL_STORER{storereal, LIST_WORDS};
const elemstorer_sy FLOAT_STORER{storefloat, LIST_WORDS};
const elemstorer_sy STRING_STORER{storestring, LIST_STRINGS};
const elemstorer_sy PAIR_STORER{storepair, LIST_PAIRS};

// Exactly n elements into the caller's array.
int32_t readfixed(void* arr, int32_t n, size_t elsize, const elemstorer_sy& storer) {
    int32_t nr = 0;
    parselist_sy(&arr, n, &nr, n, elsize, storer);
    if (nr < n) setparseerrcount_sy(PE_TOO_FEW_ELEMENTS, nr, n);
    return nr;
}

// A new array of any length.
void* readgrowing(int32_t* count, size_t elsize, const elemstorer_sy& storer) {
    void* arr = nullptr;
    int32_t nr = 0;
    parselist_sy(&arr, 0, &nr, INT32_MAX, elsize, storer);
    if (count) *count = nr;
    return arr;
}

} // namespace

// ---- Channel lists ----

int32_t parselist_sy(void** arr, int32_t arrlen, int32_t* nrp, int32_t maxnr, size_t elsize,
                     const elemstorer_sy& storer) {
    if (ASSERT_GIVES_UP_SY(arr && nrp)) return 0;
    int32_t nr = arrlen == 0 ? 0 : *nrp;
    if (arrlen == 0) *arr = nullptr;
    if (ASSERT_GIVES_UP_SY(nr <= arrlen)) return nr;
    punctguard listset(listpunct_sy);
    listreader reader(arr, arrlen, nr, maxnr, elsize, storer);
    *nrp = reader.read();
    return *nrp;
}

int32_t parseintpair_sy(int32_t* pair) {
    return readfixed(pair, 2, sizeof(int32_t), INT_STORER);
}

int32_t parseint4_sy(int32_t* four) {
    return readfixed(four, 4, sizeof(int32_t), INT_STORER);
}

int32_t parseintarray_sy(int32_t* ints, int32_t n) {
    return readfixed(ints, n, sizeof(int32_t), INT_STORER);
}

int32_t parserealpair_sy(double* pair) {
    return readfixed(pair, 2, sizeof(double), REAL_STORER);
}

int32_t parserealarray_sy(double* reals, int32_t n) {
    return readfixed(reals, n, sizeof(double), REAL_STORER);
}

int32_t parsefloatarray_sy(float* floats, int32_t n) {
    return readfixed(floats, n, sizeof(float), FLOAT_STORER);
}

double* parsereallist_sy(int32_t* count) {
    return static_cast<double*>(readgrowing(count, sizeof(double), REAL_STORER));
}

float* parsefloatlist_sy(int32_t* count) {
    return static_cast<float*>(readgrowing(count, sizeof(float), FLOAT_STORER));
}

char** parsewordlist_sy(int32_t* count, int hownull) {
    if (ASSERT_GIVES_UP_SY(-3 <= hownull && hownull <= 3 && hownull != 0)) {
        if (count) *count = 0;
        return nullptr;
    }
    int32_t nr = 0;
    char** strs = static_cast<char**>(readgrowing(&nr, sizeof(char*), STRING_STORER));
    int found = fixnullstrs_ut(strs, nr, std::abs(hownull));
    if (hownull < 0 && found != 0) setparseerr_sy(PE_EMPTY_STRING_IN_LIST, nullptr);
    if (count) *count = nr;
    return strs;
}

int32_t* parsepairlist_sy(int32_t* count) {
    return static_cast<int32_t*>(readgrowing(count, 2 * sizeof(int32_t), PAIR_STORER));
}

// ---- Range lists ----

namespace {

// Quotients within this (relative) distance of a whole number count as that number, and a
// generated point this close to the included high end is that end: decimal steps such as
// 0.1 are not exact in binary, and must neither add a point nor repeat the end.
constexpr double RANGE_TOLERANCE = 1e-9;
constexpr double MAX_RANGE_POINTS = 400;

// The number of steps of size `step` that cover `width`.
double stepsover(double width, double step) {
    double q = std::fabs(width) / std::fabs(step);
    double whole = std::round(q);
    if (whole > 0 && std::fabs(q - whole) <= RANGE_TOLERANCE * whole) return whole;
    return std::ceil(q);
}

bool closeto(double x, double target, double scale) {
    return std::fabs(x - target) <= RANGE_TOLERANCE * scale;
}

// Makes room for `more` values after *count. When memory is short the array is freed and
// the report returned.
rept* reservevalues(double** arr, int32_t* count, size_t more, const ReportDef& refused) {
    size_t needed = static_cast<size_t>(*count) + more;
    *arr = tryreservearray_ut(*arr, needed);
    if (*arr && blocksize_ut(*arr) >= needed * sizeof(double)) return nullptr;
    freemem_ut(*arr);
    *arr = nullptr;
    *count = 0;
    return nomemory_sy(refused.num, static_cast<double>(needed * sizeof(double)), "%s", refused.text);
}

// Scans a typed list of numbers and ranges into a growing array.
class rangetext {
  public:
    explicit rangetext(const char* text) : p_(text) {}
    ~rangetext() { freemem_ut(values_); }
    rangetext(const rangetext&) = delete;
    rangetext& operator=(const rangetext&) = delete;

    rept* read() {
        bool aftercomma = false; // a ',' was read and no element yet after it
        bool afterelement = false;
        for (;;) {
            skipblank();
            if (!*p_) break;
            start_ = p_;
            if (*p_ == ',') {
                ++p_;
                rept* err = afterelement ? nullptr : append(UNDEF_DBL); // an empty element
                if (err) return err;
                afterelement = false;
                aftercomma = true;
                continue;
            }
            rept* err = (*p_ == '[' || *p_ == '(') ? readrange() : readnumber();
            if (err) return err;
            afterelement = true;
            aftercomma = false;
        }
        if (aftercomma) return append(UNDEF_DBL);
        return nullptr;
    }

    // Hands the values over.
    double* take(int32_t* count) {
        double* values = values_;
        *count = count_;
        values_ = nullptr;
        count_ = 0;
        return values;
    }

  private:
    void skipblank() {
        while (cisspace_ut(*p_))
            ++p_;
    }

    bool atseparator() const { return !*p_ || *p_ == ',' || cisspace_ut(*p_); }

    // A number with text, or nothing read (the position is left where it was).
    bool number(double* x) {
        skipblank();
        const char* end = nullptr;
        if (!*p_ || texttoreal_sy(p_, x, &end) != 0 || end == p_) return false;
        p_ = end;
        return true;
    }

    rept* append(double x) {
        if (rept* err = reservevalues(&values_, &count_, 1, basicreport::ListMemory)) return err;
        values_[count_++] = x;
        return nullptr;
    }

    rept* bad(const char* what) { return makeerror_sy(ERROR_SY(basicreport::BadRangeText), what, start_); }

    rept* readnumber() {
        double x = 0;
        if (!number(&x) || !atseparator()) return bad("illegal number");
        return append(x);
    }

    rept* readrange() {
        bool lowincluded = *p_++ == '[';
        double low = 0, high = 0, n = 0;
        if (!number(&low)) return bad("bad first number of range");
        skipblank();
        if (*p_++ != ',') return bad("missing comma in range");
        if (!number(&high)) return bad("bad second number of range");
        skipblank();
        if (*p_ != ']' && *p_ != ')') return bad("bad closing bracket of range");
        bool highincluded = *p_++ == ']';
        skipblank();
        const char* iterator = p_;
        bool increment = *p_ == '+';
        bool logarithmic = false;
        if (*p_ == '/') {
            logarithmic = p_[1] == 'L';
        } else if (*p_ == '+') {
            logarithmic = p_[1] == '%';
        } else {
            char what[40];
            std::snprintf(what, sizeof what, "bad iterator '%.2s' in range", iterator);
            return bad(what);
        }
        p_ += logarithmic ? 2 : 1;
        const char* numtext = p_;
        if (!number(&n) || !atseparator())
            return makeerror_sy(ERROR_SY(basicreport::BadDivisions),
                                numtext, start_);
        rept* err = rangevalues_sy(&values_, &count_, low, high, n, lowincluded, highincluded,
                                   increment, logarithmic);
        if (err) remessage_sy(err, NOT_SHOWN, "%s (in range starting '%.40s')", err->text, start_);
        return err;
    }

    const char* p_;
    const char* start_ = nullptr; // where the element being read begins
    double* values_ = nullptr;
    int32_t count_ = 0;
};

} // namespace

rept* parserangelist_sy(const char* text, double** values, int32_t* count) {
    if (values) *values = nullptr;
    if (count) *count = 0;
    if (ASSERT_GIVES_UP_SY(text)) return intfailure_sy;
    rangetext reader(text);
    if (rept* err = reader.read()) return err;
    int32_t n = 0;
    double* read = reader.take(&n);
    if (values)
        *values = read;
    else
        freemem_ut(read);
    if (count) *count = n;
    return nullptr;
}

rept* rangevalues_sy(double** arr, int32_t* count, double low, double high, double number,
                     bool lowincluded, bool highincluded, bool increment, bool logarithmic) {
    if (!lowincluded) {
        if (highincluded)
            return makeerror_sy(ERROR_SY(basicreport::RangeExcludesFirst));
        return makeerror_sy(ERROR_SY(basicreport::RangeExcludesBoth));
    }
    const double lowwritten = low, written = high;
    double sign = 1;
    if (logarithmic) {
        if (low == 0 || high == 0)
            return makeerror_sy(ERROR_SY(basicreport::LogRangeHoldsZero));
        // Both ends on one side of 0, whichever way round: a logarithm takes no sign.
        if ((low < 0) != (high < 0))
            return makeerror_sy(ERROR_SY(basicreport::LogRangeStraddlesZero));
        if (low < 0) {
            sign = -1;
            low = -low;
            high = -high;
        }
        low = std::log(low);
        high = std::log(high);
        if (increment) number = std::log(1 + std::fabs(number) * 0.01);
    }
    double n = 0, step = 0;
    if (increment) {
        if (number == 0) return makeerror_sy(ERROR_SY(basicreport::ZeroIncrement));
        n = stepsover(high - low, number);
        step = high > low ? std::fabs(number) : -std::fabs(number);
    } else {
        if (!(number == std::floor(number)))
            return makeerror_sy(ERROR_SY(basicreport::DivisionsNotInteger));
        if (number < 1) return makeerror_sy(ERROR_SY(basicreport::TooFewDivisions));
        n = number;
    }
    if (!(n <= MAX_RANGE_POINTS))
        return makeerror_sy(ERROR_SY(basicreport::TooManyDivisions));
    const int32_t points = static_cast<int32_t>(n);
    if (!increment) step = (high - low) / points;
    if (rept* err = reservevalues(arr, count, static_cast<size_t>(points) + 1,
                                  basicreport::SequenceMemory))
        return err;
    double* values = *arr;
    for (int32_t i = 0; i < points; ++i) {
        double x = low + i * step;
        values[(*count)++] = logarithmic ? sign * std::exp(x) : x;
    }
    if (highincluded) {
        double scale = std::fmax(std::fabs(written), std::fabs(written - lowwritten));
        if (points > 0 && closeto(values[*count - 1], written, scale)) --*count;
        values[(*count)++] = written;
    }
    return nullptr;
}
