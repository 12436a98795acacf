// Token readers: words, punctuation, quoted strings with their escapes and continuation
// lines, new strings through the growing scratch buffer, and the skipping of structures,
// statements and text up to a string. Each works on a reading head (Basic/InChan.h), so a
// channel reader and its scan twin share one body.

#include "Basic/Words.h"

#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/Strings.h"

bool parseincr_sy = true;

namespace {

// A scratch buffer that grew beyond this is dropped after its token.
constexpr size_t SCRATCH_KEEP_LIMIT = 50000;

bool ispunctbyte(int c) { return c >= 0 && punctchars_sy && punctchars_sy[c]; }
bool ishexdigit(int c) {
    return cisdigit_ut(static_cast<char>(c)) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
int hexvalue(int c) {
    if (c <= '9') return c - '0';
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// ---- Quoted strings ----

// The text of a quoted string on its way into the caller's buffer, which always keeps
// room for its NUL. Without a buffer the text is only passed over.
class quotedsink {
  public:
    quotedsink(char** strv, size_t* lenstrv, bool grow, bool fromfile)
        : strv_(strv), lenstrv_(lenstrv), grow_(grow), fromfile_(fromfile) {
        if (strv_ && !*strv_) *lenstrv_ = 0;  // a missing buffer has no room, whatever it says
    }

    void put(int c) {
        if (!strv_ || full_) return;
        if (used_ + 1 >= *lenstrv_ && !makeroom()) return;
        (*strv_)[used_++] = static_cast<char>(c);
    }

    // The count of bytes stored before the NUL.
    size_t finish() {
        if (!strv_ || failed_) return 0;
        if (!*strv_) {  // an empty string into no buffer gets one of its own
            *strv_ = static_cast<char*>(newmem_ut(1));
            *lenstrv_ = 1;
        }
        if (*lenstrv_ > 0) (*strv_)[used_] = '\0';
        return used_;
    }

  private:
    bool makeroom() {
        if (!grow_) {
            full_ = true;
            return false;
        }
        size_t capacity = 3 * *lenstrv_ + 512;
        auto* grown = static_cast<char*>(resizemem_ut(*strv_, *lenstrv_, capacity));
        if (!grown) {
            const ReportDef& refused = fromfile_ ? basicreport::FileTextMemory : basicreport::TextMemory;
            nomemory_sy(refused.num, static_cast<double>(capacity), "%s", refused.text);
            abortstate_ut = USER_ABORT;
            freemem_ut(*strv_);
            *strv_ = newstr_ut("error");
            *lenstrv_ = std::strlen(*strv_) + 1;
            full_ = failed_ = true;
            return false;
        }
        *strv_ = grown;
        *lenstrv_ = capacity;
        return true;
    }

    char** strv_;
    size_t* lenstrv_;
    bool grow_;
    bool fromfile_;
    size_t used_ = 0;
    bool full_ = false;    // the rest of the text is passed over
    bool failed_ = false;  // the buffer was replaced by "error"
};

// After a backslash: stores what the escape stands for. False at the end of input.
bool readescape(textsource_sy& src, quotedsink& sink) {
    int c = src.get();
    if (c == -1) return false;
    if (isblankbyte_sy(c)) {  // a continuation: the line break and indentation vanish
        skipblanks_sy(src);
        return true;
    }
    switch (c) {
    case '|': return true;  // the joiner keeps the white space that follows
    case 'n': sink.put('\n'); return true;
    case 'r': sink.put('\r'); return true;
    case 't': sink.put('\t'); return true;
    case 'v': sink.put('\v'); return true;
    case 'f': sink.put('\f'); return true;
    case 'b': sink.put('\b'); return true;
    default: break;
    }
    if (cisdigit_ut(static_cast<char>(c)) || (c >= 'A' && c <= 'F')) {
        int low = src.peek();
        if (ishexdigit(low)) {
            src.get();
            sink.put(hexvalue(c) * 16 + hexvalue(low));
            return true;
        }
    }
    sink.put(c);
    return true;
}

size_t readquoted(textsource_sy& src, char** strv, size_t* lenstrv, bool grow) {
    inposn_sy opened = src.errposn();
    quotedsink sink(strv, lenstrv, grow, src.fromfile());
    for (;;) {
        int c = src.get();
        if (c == '"') break;
        bool ended = c == -1 || (c == '\\' && !readescape(src, sink));
        if (ended) {
            setparseerr_sy(PE_UNTERMINATED_QUOTE, &opened);
            break;
        }
        // A raw NUL byte of a file would end the text there: it is passed over, as the parser
        // objects pass it (an escaped one is meant, and kept).
        if (c != '\\' && c != 0) sink.put(c);
    }
    return sink.finish();
}

// ---- Words and punctuation ----

int32_t readword(textsource_sy& src, char* buf, int32_t maxchars) {
    skipblanks_sy(src);
    if (src.peek() == '"') {
        src.get();
        size_t capacity = static_cast<size_t>(maxchars);
        readquoted(src, &buf, &capacity, false);
        return static_cast<int32_t>(std::strlen(buf));
    }
    int32_t count = 0;
    for (;;) {
        int c = src.get();
        if (c == -1 || isblankbyte_sy(c)) break;
        if (ispunctbyte(c)) {
            src.unget(c);
            break;
        }
        if (count < maxchars) buf[count++] = static_cast<char>(c);
    }
    buf[count] = '\0';
    return count;
}

bool wordbufferusable(const char* buf, int32_t maxchars) {
    if (buf && maxchars >= 1) return true;
    ASSERT_SY(buf && maxchars >= 1);
    return false;
}

int readpunct(textsource_sy& src) {
    skipblanks_sy(src);
    int c = src.peek();
    if (!ispunctbyte(c)) return 0;
    src.get();
    return c;
}

bool scanusable() {
    if (scancur_sy) return true;
    ASSERT_SY(scancur_sy);
    return false;
}

// ---- New strings ----

// Grows the scratch buffer to 2 x capacity + 1024; on failure reports, aborts and
// empties it.
bool growscratch(scratchrec_sy* scratch, bool fromfile) {
    size_t capacity = 2 * scratch->capacity + 1024;
    auto* grown = static_cast<char*>(resizemem_ut(scratch->buf, scratch->capacity, capacity));
    if (grown) {
        scratch->buf = grown;
        scratch->capacity = capacity;
        return true;
    }
    const ReportDef& refused = fromfile ? basicreport::FileScratchMemory : basicreport::ScratchMemory;
    nomemory_sy(refused.num, static_cast<double>(capacity), "%s", refused.text);
    abortstate_ut = USER_ABORT;
    freemem_ut(scratch->buf);
    scratch->buf = nullptr;
    scratch->capacity = 0;
    return false;
}

// Collects a word into the scratch buffer; false when the buffer could not grow.
bool collectword(textsource_sy& src, scratchrec_sy* scratch, size_t* length) {
    size_t count = 0;
    for (;;) {
        int c = src.get();
        if (c == -1 || isblankbyte_sy(c)) break;
        if (ispunctbyte(c)) {
            src.unget(c);
            break;
        }
        if (count + 1 >= scratch->capacity && !growscratch(scratch, src.fromfile())) return false;
        scratch->buf[count++] = static_cast<char>(c);
    }
    *length = count;
    return true;
}

// A new string of the length bytes from text on.
char* copytext(const char* text, size_t length, bool fromfile) {
    auto* copy = static_cast<char*>(trynewmem_ut(length + 1));
    if (!copy) {
        const ReportDef& refused = fromfile ? basicreport::FileStringMemory : basicreport::StringMemory;
        nomemory_sy(refused.num, static_cast<double>(length + 1), "%s", refused.text);
        abortstate_ut = USER_ABORT;
        return newstr_ut("error");
    }
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

void passquoted_sy(textsource_sy& src) { readquoted(src, nullptr, nullptr, false); }

namespace {
// The tokens below are taken straight from the characters at hand (a file's read-ahead, a
// string's rest) when they are plain and end inside them; anything else goes through the
// reading head, nothing then read.

// Passes the blanks at hand: where the next token starts, or NULL when what is at hand ends
// first or a comment may start there.
const char* tokenathand(const inchanrec_sy* chan, const char** end) {
    const char* p;
    if (!readahead_sy(chan, &p, end)) return nullptr;
    while (p < *end && isblankbyte_sy(static_cast<unsigned char>(*p))) ++p;
    if (p == *end || (commentchar_sy && *p == commentchar_sy)) return nullptr;
    return p;
}

// The end of the plain word from p on (no quote before it), which a blank or punctuation
// follows at hand; NULL when what is at hand ends first.
const char* plainwordend(const char* p, const char* end) {
    while (p < end && !isblankbyte_sy(static_cast<unsigned char>(*p)) && !ispunctbyte(static_cast<unsigned char>(*p))) ++p;
    return p < end ? p : nullptr;
}

// As the character loop, a blank that ends a word goes with it.
const char* pastwordend(const char* p) {
    return isblankbyte_sy(static_cast<unsigned char>(*p)) ? p + 1 : p;
}

// readword for a plain word no longer than the buffer; -1 for any other.
int32_t readaheadword(inchanrec_sy* chan, char* buf, int32_t maxchars) {
    const char* end;
    const char* word = tokenathand(chan, &end);
    if (!word || *word == '"') return -1;
    const char* p = plainwordend(word, end);
    const int32_t count = p ? static_cast<int32_t>(p - word) : -1;
    if (count < 0 || count > maxchars) return -1;
    std::memcpy(buf, word, static_cast<size_t>(count));
    buf[count] = '\0';
    takereadahead_sy(chan, pastwordend(p));
    return count;
}

// readpunct: the punctuation character that comes next, taken, or 0 with only the blanks
// before it taken; -1 when it is not at hand.
int readaheadpunct(inchanrec_sy* chan) {
    const char* end;
    const char* p = tokenathand(chan, &end);
    if (!p) return -1;
    const int c = static_cast<unsigned char>(*p);
    const bool punct = ispunctbyte(c);
    takereadahead_sy(chan, punct ? p + 1 : p);
    return punct ? c : 0;
}
}  // namespace

int32_t parseword_sy(char* buf, int32_t maxchars) {
    if (!wordbufferusable(buf, maxchars)) return 0;
    buf[0] = '\0';
    if (!inchanreadable_sy()) return 0;
    const int32_t quick = readaheadword(inchan_sy, buf, maxchars);
    if (quick >= 0) return quick;
    textsource_sy src{false};
    return readword(src, buf, maxchars);
}

int32_t scanword_sy(char* buf, int32_t maxchars) {
    if (!wordbufferusable(buf, maxchars)) return 0;
    buf[0] = '\0';
    if (!scanusable()) return 0;
    textsource_sy src{true};
    return readword(src, buf, maxchars);
}

int parseworddelim_sy(char* buf, int32_t maxchars) {
    if (!wordbufferusable(buf, maxchars)) return 0;
    buf[0] = '\0';
    if (!inchanreadable_sy()) return 0;
    textsource_sy src{false};
    if (readaheadword(inchan_sy, buf, maxchars) < 0) readword(src, buf, maxchars);
    const int quick = readaheadpunct(inchan_sy);
    return quick >= 0 ? quick : readpunct(src);
}

char* parsenewstring_sy(scratchrec_sy* scratch) {
    if (!scratch) scratch = parsescratch_sy;
    ASSERT_OR_RETURN_SY(scratch, nullptr);
    if (!inchanreadable_sy()) return nullptr;
    textsource_sy src{false};
    bool fromfile = src.fromfile();
    // A plain word that needs no more room than the scratch buffer has is copied from
    // where it stands, as it would be through the buffer.
    const char* end;
    if (const char* word = tokenathand(inchan_sy, &end); word && *word != '"') {
        const char* p = plainwordend(word, end);
        const auto length = p ? static_cast<size_t>(p - word) : 0;
        if (p && length < scratch->capacity) {
            takereadahead_sy(inchan_sy, pastwordend(p));
            return length == 0 ? nullptr : copytext(word, length, fromfile);
        }
    }
    skipblanks_sy(src);
    size_t length = 0;
    bool quoted = src.peek() == '"';
    if (quoted) {
        src.get();
        readquoted(src, &scratch->buf, &scratch->capacity, true);
        length = std::strlen(scratch->buf);
    } else if (!collectword(src, scratch, &length)) {
        return newstr_ut("error");
    }
    if (!quoted && length == 0) return nullptr;
    char* copy = copytext(scratch->buf, length, fromfile);
    if (scratch->capacity > SCRATCH_KEEP_LIMIT) {
        freemem_ut(scratch->buf);
        scratch->buf = nullptr;
        scratch->capacity = 0;
    }
    return copy;
}

int parsepunct_sy() {
    if (!inchanreadable_sy()) return 0;
    const int quick = readaheadpunct(inchan_sy);
    if (quick >= 0) return quick;
    textsource_sy src{false};
    return readpunct(src);
}

int scanpunct_sy() {
    if (!scanusable()) return 0;
    textsource_sy src{true};
    return readpunct(src);
}

int32_t scanoperator_sy(char* buf, int32_t maxchars) {
    if (!wordbufferusable(buf, maxchars)) return 0;
    buf[0] = '\0';
    if (!scanusable()) return 0;
    textsource_sy src{true};
    skipblanks_sy(src);
    int32_t stored = 0;
    int32_t runlength = 0;
    int last = 0;
    for (int c = src.peek(); ispunctbyte(c) && c != '(' && c != ')' && c != ','; c = src.peek()) {
        src.get();
        if (stored < maxchars) buf[stored++] = static_cast<char>(c);
        ++runlength;
        last = c;
    }
    // "<=-3" is "<=" before a negative number, not an operator "<=-".
    if (runlength >= 2 && (last == '-' || last == '.')) {
        src.unget(last);
        if (runlength <= maxchars) --stored;
    }
    buf[stored] = '\0';
    return stored;
}

void parsequoted_sy(char** strv, size_t* lenstrv, size_t* textlen) {
    if (textlen) *textlen = 0;
    if (ASSERT_GIVES_UP_SY(!strv || lenstrv)) return;
    if (strv && !lenstrv) strv = nullptr;  // no capacity: the text is only passed over
    if (ASSERT_GIVES_UP_SY(!strv || parseincr_sy || *lenstrv != 0)) return;
    if (strv && !parseincr_sy && *lenstrv == 0) strv = nullptr;
    if (!inchanreadable_sy()) return;
    textsource_sy src{false};
    const size_t stored = readquoted(src, strv, lenstrv, parseincr_sy);
    if (textlen) *textlen = stored;
}

// ---- Structures and statements ----

int skipstructure_sy(char open, char close, bool opened) {
    if (!inchanreadable_sy()) return -1;
    textsource_sy src{false};
    const int opener = static_cast<unsigned char>(open);
    const int closer = static_cast<unsigned char>(close);
    if (!opened) {
        int c = nextsignificant_sy(src);
        if (c != opener) {
            setparseerrchar_sy(PE_MISSING_STRUCTURE, open);
            return c;
        }
    }
    inposn_sy start = src.errposn();
    int c = opener;
    for (int depth = 1; depth > 0 && abortstate_ut != USER_ABORT;) {
        c = nextsignificant_sy(src);
        if (c == -1) {
            setparseerrchar_sy(PE_UNTERMINATED_STRUCTURE, open, &start);
            break;
        }
        if (c == closer)
            --depth;
        else if (c == opener)
            ++depth;
        else if (c == '"')
            passquoted_sy(src);
    }
    return c;
}

void skipstatement_sy() {
    if (!inchanreadable_sy()) return;
    textsource_sy src{false};
    while (abortstate_ut != USER_ABORT) {
        int c = nextsignificant_sy(src);
        switch (c) {
        case -1: return;
        case '"': passquoted_sy(src); break;
        case '(': skipstructure_sy('(', ')', true); break;
        case '[': skipstructure_sy('[', ']', true); break;
        case '{': skipstructure_sy('{', '}', true); break;
        case ';':
        case '}': src.unget(c); return;
        default: break;
        }
    }
}

int skippast_sy(const char* str) {
    ASSERT_OR_RETURN_SY(str, 0);
    if (!*str) return 0;
    if (ASSERT_GIVES_UP_SY(!cisspace_ut(str[0]))) return 0;
    if (ASSERT_GIVES_UP_SY(str[0] != '/' || (str[1] != '/' && str[1] != '*' && str[1] != '#')))
        return 0;
    if (!inchanreadable_sy()) return -1;
    textsource_sy src{false};
    const int first = static_cast<unsigned char>(str[0]);
    for (;;) {
        int c = nextsignificant_sy(src);
        if (c == -1) return -1;
        if (c == first) {
            textsource_sy::mark afterfirst = src.here();
            const char* rest = str + 1;
            while (*rest && src.get() == static_cast<unsigned char>(*rest)) ++rest;
            if (!*rest) return first;
            src.backto(afterfirst);
        } else if (c == '"') {
            passquoted_sy(src);
        }
    }
}
