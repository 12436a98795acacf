// Number text: the format-record formatter, its short entry points with shared records
// and static buffers, integer text and ordinals. Every conversion goes through
// std::to_chars, so the process locale never changes a text, and every write is bounded
// by the room its buffer has.
#include "Basic/NumText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"

numformat_sy numformat12_sy = {.sigdigits = 12, .notation = MIXED_NOTATION};
numformat_sy numformat6_sy = {.sigdigits = 6, .notation = MIXED_NOTATION};
numformat_sy defaultnumformat_sy = {.sigdigits = 12, .notation = MIXED_NOTATION};

namespace {

const char* const ERROR_TEXT = "@error";
const char* const NO_FIT_TEXT = "*";

// Room for the longest number text any record can ask for: fixed form of the smallest
// subnormal ("0." and 323 zeros before 29 digits) or of the largest double, with its sign.
constexpr size_t NUMBER_ROOM = 400;

// A bounded text under construction; writes past its end are dropped and remembered.
struct TextOut {
    char* begin;
    char* end;
    char* pos;
    bool overflowed = false;

    TextOut(char* buffer, size_t size) : begin(buffer), end(buffer + size), pos(buffer) {}
    void put(char c) {
        if (pos < end)
            *pos++ = c;
        else
            overflowed = true;
    }
    void put(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            put(s[i]);
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    size_t length() const { return static_cast<size_t>(pos - begin); }
};

// The significant digits of a number and its decimal exponent: value = 0.d1d2.. x 10^(E+1).
struct DigitString {
    char digits[MAX_SIGDIGITS_SY + 2];
    int len;
    int exponent;
};

int effectivedigits(int sigdigits) {
    if (sigdigits == DEFAULT_SIGDIGITS_SY) return 5;
    return std::clamp(sigdigits, 1, MAX_SIGDIGITS_SY);
}

// x > 0 rounded to d significant digits by the standard exponent-form conversion.
// False (after the internal-error report) when x is not a finite number.
bool scientificdigits(double x, int d, DigitString& s) {
    char wstr[64];
    auto [end, ec] =
        std::to_chars(wstr, wstr + sizeof wstr - 1, x, std::chars_format::scientific, d - 1);
    if (ec != std::errc()) end = wstr;
    *end = '\0';
    if (std::strncmp(wstr, "nan", 3) == 0 || std::strncmp(wstr, "NAN", 3) == 0) {
        ASSERT_FAILED_SY("strncmpi_ut (wstr, \"NAN\", 3)");
        return false;
    }
    const char* strp = std::strchr(wstr, 'e');
    if (!strp) {
        ASSERT_FAILED_SY("*strp != '\\0'");
        return false;
    }
    s.len = 0;
    for (const char* p = wstr; p < strp; ++p)
        if (*p >= '0' && *p <= '9') s.digits[s.len++] = *p;
    std::from_chars(strp + 1 + (strp[1] == '+'), end, s.exponent);
    return true;
}

// Rounds away near-round endings: ...00d (d <= 3) is cut, ...99d (d >= 7) rounds up
// through its run of 9s. With `keepzeros` the digit count is kept by refilling with '0'.
void snapdigits(DigitString& s, bool keepzeros) {
    const int d = s.len;
    if (d < 3) return;
    const char* tail = s.digits + d - 3;
    if (tail[0] == '0' && tail[1] == '0' && tail[2] <= '3') {
        s.len -= 3;
    } else if (tail[0] == '9' && tail[1] == '9' && tail[2] >= '7') {
        int keep = d - 3;
        while (keep > 0 && s.digits[keep - 1] == '9')
            --keep;
        if (keep == 0) {
            s.digits[0] = '1';
            s.len = 1;
            s.exponent += 1;
        } else {
            s.digits[keep - 1] += 1;
            s.len = keep;
        }
    } else {
        return;
    }
    if (keepzeros)
        while (s.len < d)
            s.digits[s.len++] = '0';
}

void trimzeros(DigitString& s) {
    while (s.len > 1 && s.digits[s.len - 1] == '0')
        --s.len;
}

bool onlyzeros(const DigitString& s) {
    return std::all_of(s.digits, s.digits + s.len, [](char c) { return c == '0'; });
}

bool exponentform(int32_t notation, int exponent) {
    return notation == EXPONENT_NOTATION ||
           (notation == MIXED_NOTATION && (exponent <= -4 || exponent >= 5));
}

// The layouts below write the number without its sign in at most `limit` places; false
// when it cannot be written there at all (the whole result is then "*").

bool layoutexponent(const DigitString& s, int limit, TextOut& out) {
    char etext[16];
    auto [eend, ec] = std::to_chars(etext, etext + sizeof etext, s.exponent);
    const int elen = ec == std::errc() ? static_cast<int>(eend - etext) : 0;
    const int full = s.len + (s.len > 1 ? 1 : 0) + 1 + elen;
    int mantissa = s.len + (s.len > 1 ? 1 : 0);
    if (full > limit) {
        if (limit < elen + 2) return false;
        mantissa = limit - 1 - elen; // digits are cut, not rounded
    }
    for (int i = 0; i < mantissa; ++i)
        out.put(i == 0 ? s.digits[0] : i == 1 ? '.' : s.digits[i - 1]);
    out.put('e');
    out.put(etext, static_cast<size_t>(elen));
    return true;
}

bool layoutfraction(const DigitString& s, int limit, TextOut& out) {
    const int zeros = -s.exponent - 1;
    if (2 + zeros + 1 > limit) return false;
    out.put("0.");
    for (int i = 0; i < zeros; ++i)
        out.put('0');
    const int digits = std::min(s.len, limit - 2 - zeros);
    out.put(s.digits, static_cast<size_t>(digits));
    return true;
}

bool layoutfixed(const DigitString& s, int limit, TextOut& out) {
    const int intdigits = s.exponent + 1;
    if (intdigits > limit) return false;
    for (int i = 0; i < intdigits; ++i)
        out.put(i < s.len ? s.digits[i] : '0');
    int places = limit - intdigits;
    if (s.len > intdigits && places > 0) {
        out.put('.');
        --places;
        out.put(s.digits + intdigits, static_cast<size_t>(std::min(s.len - intdigits, places)));
    }
    return true;
}

// The texts of the special values, by how many characters they may take.
bool specialtext(double x, int limit, TextOut& out) {
    if (x == UNDEF_DBL) return true;
    if (x == INFINITY_DBL)
        out.put(limit < 3 ? NO_FIT_TEXT : limit < 8 ? "Inf" : "Infinity");
    else if (x == NEG_INFINITY_DBL)
        out.put(limit < 4 ? NO_FIT_TEXT : limit < 9 ? "-Inf" : "-Infinity");
    else
        return false;
    return true;
}

// The unpadded text of x by the record; false on an internal error.
bool numbertext(double x, const numformat_sy& format, TextOut& out) {
    int limit = format.maxchars > 0 ? format.maxchars : INT_MAX;
    if (x == UNDEF_DBL || x == INFINITY_DBL || x == NEG_INFINITY_DBL)
        return specialtext(x, limit, out);

    const int d = std::min(effectivedigits(format.sigdigits), limit);
    if (x < 0) {
        out.put('-');
        x = -x;
        limit -= 1;
    }
    DigitString s;
    if (x == 0) {
        s.digits[0] = '0';
        s.len = 1;
        s.exponent = 0;
    } else {
        if (!scientificdigits(x, d, s)) return false;
        if (d > 1 && format.snap) snapdigits(s, format.keepzeros);
        if (!format.keepzeros) {
            trimzeros(s);
        } else if (format.zeroplus && onlyzeros(s)) {
            out.put("0+");
            return true;
        }
    }

    bool fits;
    if (exponentform(format.notation, s.exponent))
        fits = layoutexponent(s, limit, out);
    else if (s.exponent < 0)
        fits = layoutfraction(s, limit, out);
    else
        fits = layoutfixed(s, limit, out);
    if (!fits) {
        out.pos = out.begin; // the sign goes too
        out.overflowed = false;
        out.put(NO_FIT_TEXT);
    }
    return true;
}

// Pads the text to the record's width (within the buffer) into the buffer; NULL when the
// alignment is unknown and the reporter says to give up.
const char* padtext(const char* text, size_t len, char* buffer, size_t bufsize,
                    const numformat_sy& format) {
    size_t width = format.width > 0 ? static_cast<size_t>(format.width) : 0;
    width = std::min(width, bufsize - 1);
    size_t before = 0;
    size_t after = 0;
    if (width > len) {
        const size_t spaces = width - len;
        switch (format.align) {
        case ALIGN_LEFT:
            after = spaces;
            break;
        case ALIGN_RIGHT:
            before = spaces;
            break;
        case ALIGN_CENTER:
            before = spaces / 2;
            after = spaces - before;
            break;
        default:
            if (ASSERT_FAILED_SY("0")) return nullptr;
            break;
        }
    }
    char* p = buffer;
    std::memset(p, ' ', before);
    p += before;
    std::memmove(p, text, len);
    p += len;
    std::memset(p, ' ', after);
    p += after;
    *p = '\0';
    return buffer;
}

const char* formatshared(double x, int digits, numformat_sy& format, char* buffer, size_t size) {
    format.sigdigits = static_cast<int16_t>(
        digits == DEFAULT_SIGDIGITS_SY ? digits : std::clamp(digits, 1, MAX_SIGDIGITS_SY));
    return formatnum_sy(x, buffer, size, format);
}

// Digits of n and the English suffix; the buffer holds BUF_ordinal_to_str bytes.
const char* numberedordinal(int64_t n, char* buf) {
    auto [end, ec] = std::to_chars(buf, buf + BUF_ordinal_to_str - 3, n);
    if (ec != std::errc()) end = buf;
    const char* suffix = "th";
    if ((n / 10) % 10 != 1) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    *end++ = suffix[0];
    *end++ = suffix[1];
    *end = '\0';
    ASSERT_SY(end < buf + BUF_ordinal_to_str);
    return buf;
}

const char* ordinalword(int64_t nn, char* buf) {
    static const char* const words[] = {"zeroth", "first",   "second", "third", "fourth", "fifth",
                                        "sixth",  "seventh", "eighth", "ninth", "tenth"};
    if (nn < 0) {
        ASSERT_FAILED_SY("nn >= 0");
        return "error";
    }
    return nn <= 10 ? words[nn] : numberedordinal(nn, buf);
}

const char* ordinalabbreviation(int64_t nn, char* buf) {
    if (nn < 0) {
        ASSERT_FAILED_SY("nn >= 0");
        return "error";
    }
    return numberedordinal(nn, buf); // 0..10 follow the same rule: 0th, 1st .. 10th
}
} // namespace

// ---- The formatter ----

const char* formatnum_sy(double x, char* buffer, size_t bufsize, const numformat_sy& format) {
    if (!buffer || bufsize < 2) return NO_FIT_TEXT;
    char text[NUMBER_ROOM];
    TextOut out(text, sizeof text);
    if (!numbertext(x, format, out)) return ERROR_TEXT;
    size_t len = out.length();
    if (out.overflowed || len >= bufsize) {
        text[0] = '*';
        len = 1;
    }
    const char* result = padtext(text, len, buffer, bufsize, format);
    return result ? result : ERROR_TEXT;
}

// ---- Short entry points ----

const char* realtostr_sy(double x, int digits) {
    static char buffer[40];
    return formatshared(x, digits, numformat12_sy, buffer, sizeof buffer);
}

const char* realtostr6_sy(double x, int digits) {
    static char buffer[40];
    numformat6_sy.snap = digits > 6;
    return formatshared(x, digits, numformat6_sy, buffer, sizeof buffer);
}

char* realtonewstr_sy(double x) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::general, 20);
    if (ec != std::errc()) end = text;
    *end = '\0';
    return newstr_ut(text);
}

char* floatstonewstr_sy(const float* floats, size_t n) {
    constexpr size_t PER_VALUE = 20;
    char* text = static_cast<char*>(newmem_ut(n * PER_VALUE + 1));
    char* p = text;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            *p++ = ',';
            *p++ = ' ';
        }
        // At most 15 characters ("-1.1754944e-38"), so each value keeps within its 20.
        p = std::to_chars(p, text + (i + 1) * PER_VALUE, static_cast<double>(floats[i]),
                          std::chars_format::general, 8)
                .ptr;
    }
    *p = '\0';
    return text;
}

// ---- Integers ----

int inttostr_sy(char* buffer, int64_t n) {
    char* end = std::to_chars(buffer, buffer + 20, n).ptr;
    *end = '\0';
    return static_cast<int>(end - buffer);
}

char* inttonewstr_sy(int64_t n) {
    char text[24];
    inttostr_sy(text, n);
    return newstr_ut(text);
}

// ---- Ordinals ----

const char* ordinal_sy(int nn, char* buffer) {
    return ordinalword(nn, buffer);
}
const char* ordinalabbr_sy(int nn, char* buffer) {
    return ordinalabbreviation(nn, buffer);
}
const char* ordinalof_sy(int n, char* buffer) {
    return ordinalword(int64_t{n} + 1, buffer);
}
const char* ordinalabbrof_sy(int n, char* buffer) {
    return ordinalabbreviation(int64_t{n} + 1, buffer);
}

char digitchar_sy(int v) {
    if (v < 0) return '_';
    if (v < 10) return static_cast<char>('0' + v);
    if (v < 36) return static_cast<char>('A' + v - 10);
    if (v < 62) return static_cast<char>('a' + v - 36);
    return '_';
}
