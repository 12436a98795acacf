// Token operations of the parsers: words, punctuation, quoted strings with escapes, raw text
// up to a stop character, new strings, and the skipping of structures, statements and text
// up to a string. Every buffer a reader fills stays NUL-terminated within its capacity.

#include <cstring>

#include "Basic/Parser.h"
#include "Basic/Strings.h"

namespace {

// A scratch buffer grown beyond this is freed once its string has been copied out.
constexpr size_t MAX_KEPT_SCRATCH = 50000;

size_t grownsize(size_t capacity) { return 2 * capacity + 512; }

int hexvalue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The character an escape stands for, when it is not a pair of hexadecimal digits; 0 for
// the joiner '|', which stands for nothing.
int unescaped(int c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        case 'f': return '\f';
        case 'b': return '\b';
        case '|': return 0;
        default: return c;
    }
}

// Writes text into a caller's buffer {*strv, *lenstrv} by the rules the readers share: room
// is always kept for the NUL; a full buffer grows to 2 x capacity + 512 when enlarging, and
// otherwise the rest of the text is dropped. A NULL strv only counts.
class textsink {
  public:
    textsink(char** strv, size_t* lenstrv, bool enlarge)
        : strv_(strv), capacity_(lenstrv), enlarge_(enlarge) {
        if (strv_ && !*strv_) *capacity_ = 0;
    }

    // False when the buffer could not grow: that was reported, the command is being
    // aborted and the buffer is now a copy of "error".
    bool put(int c) {
        if (!strv_ || cut_) return true;
        if (length_ + 1 >= *capacity_) {
            if (!enlarge_) {
                cut_ = true;
                return true;
            }
            size_t newsize = grownsize(*capacity_);
            void* grown = resizemem_ut(*strv_, *capacity_, newsize);
            if (!grown) {
                NOMEMORY_SY(basicreport::ReadingMemory, static_cast<double>(newsize));
                abortstate_ut = USER_ABORT;
                freemem_ut(*strv_);
                *strv_ = newstr_ut("error");
                *capacity_ = std::strlen(*strv_) + 1;
                return false;
            }
            *strv_ = static_cast<char*>(grown);
            *capacity_ = newsize;
        }
        (*strv_)[length_++] = static_cast<char>(c);
        return true;
    }

    // Ends the text; a missing buffer with nothing in it becomes a new empty string.
    void finish() {
        if (!strv_) return;
        if (!*strv_) {
            *strv_ = newstr_ut("");
            *capacity_ = 1;
        }
        (*strv_)[length_] = '\0';
    }

  private:
    char** strv_;
    size_t* capacity_;
    bool enlarge_;
    size_t length_ = 0;
    bool cut_ = false;
};
}  // namespace

int parser::getpunct() {
    skipblanks();
    int c = peekrawchar();
    if (c == endchar() || !(classof(c) & PUNCT_CLASS)) return 0;
    advancechar();
    return c;
}

int32_t parser::getword(char* buf, int32_t maxchars) {
    if (ASSERT_GIVES_UP_SY(buf && maxchars >= 0)) return 0;
    skipblanks();
    int end = endchar();
    int c = getrawchar();
    if (c != end && (classof(c) & QUOTE_CLASS)) {
        size_t capacity = static_cast<size_t>(maxchars) + 1;
        quotedtext(&buf, &capacity, false, false);
        return static_cast<int32_t>(std::strlen(buf));
    }
    int32_t length = 0;
    for (; c != end; c = getrawchar()) {
        charclass_sy cls = classof(c);
        if (cls & (END_CLASS | PUNCT_CLASS)) {
            unget(c);
            break;
        }
        if (cls & SPACE_CLASS) break;
        if (length < maxchars) buf[length++] = static_cast<char>(c);
    }
    buf[length] = '\0';
    return length;
}

int parser::getworddelim(char* buf, int32_t maxchars) {
    getword(buf, maxchars);
    return getpunct();
}

int parser::readupto(const char* chs, char** strv, size_t* lenstrv, int64_t* count,
                     bool enlarge) {
    if (count) *count = 0;
    if (!chs) chs = "";
    if (ASSERT_GIVES_UP_SY(chs[0] != 0)) return endchar();
    if (ASSERT_GIVES_UP_SY(!strv || lenstrv)) return endchar();
    if (ASSERT_GIVES_UP_SY(!strv || enlarge || *lenstrv != 0)) return endchar();
    size_t numstops = std::strlen(chs);
    textsink text(strv, lenstrv, enlarge);
    int end = endchar();
    int64_t numread = 0;
    int c;
    // Stops are looked up by byte with memchr: a NUL byte of a file is never a stop.
    while ((c = getrawchar()) != end && !std::memchr(chs, c, numstops)) {
        ++numread;
        if (!text.put(c)) {
            if (count) *count = numread;
            return 0;
        }
    }
    text.finish();
    if (count) *count = numread;
    return c;
}

int64_t parser::getquoted(char** strv, size_t* lenstrv, bool enlarge) {
    if (ASSERT_GIVES_UP_SY(!strv || lenstrv)) return 0;
    if (ASSERT_GIVES_UP_SY(!strv || enlarge || *lenstrv != 0)) return 0;
    return quotedtext(strv, lenstrv, enlarge, false);
}

// The rest of a quoted string after its opening quote. Inside a nested comment an escaped
// line break passes white space only: letting it pass comments too would let a hostile text
// nest quoted strings and comments without bound.
int64_t parser::quotedtext(char** strv, size_t* lenstrv, bool enlarge, bool incomment) {
    int64_t start = getposn();
    int end = endchar();
    textsink text(strv, lenstrv, enlarge);
    int64_t length = 0;
    for (;;) {
        int c = getrawchar();
        if (c == '"') break;
        if (c == '\\') {
            c = getrawchar();
            if (c != end && (classof(c) & SPACE_CLASS)) {
                if (incomment) {
                    for (int d = peekrawchar(); d != end && (classof(d) & SPACE_CLASS); d = peekrawchar())
                        advancechar();
                } else {
                    skipblanks();
                }
                continue;
            }
            if (c != end) {
                int low = (cisdigit_ut(static_cast<char>(c)) || (c >= 'A' && c <= 'F'))
                              ? hexvalue(peekrawchar())
                              : -1;
                if (low >= 0) {
                    advancechar();
                    c = hexvalue(c) * 16 + low;
                } else {
                    c = unescaped(c);
                }
                if (c == 0) continue;
            }
        }
        if (c == end) {
            parsererrat_sy(this, start, quoteerr().num, "%s", quoteerr().text);
            break;
        }
        if (c == 0) continue;  // a NUL byte of a file would end the text early
        ++length;
        if (!text.put(c)) return 0;
    }
    text.finish();
    return length;
}

char* parser::getnewstring() {
    skipblanks();
    int end = endchar();
    int c = getrawchar();
    if (c == end) return nullptr;
    size_t length = 0;
    if (classof(c) & QUOTE_CLASS) {
        quotedtext(&scratch, &scratchcap, true, false);
        length = std::strlen(scratch);
    } else {
        for (; c != end; c = getrawchar()) {
            charclass_sy cls = classof(c);
            if (cls & (END_CLASS | PUNCT_CLASS)) {
                unget(c);
                break;
            }
            if (cls & SPACE_CLASS) {
                if (!newstringtakesspace()) unget(c);
                break;
            }
            if (length + 1 >= scratchcap && !growscratch()) return newstr_ut("error");
            scratch[length++] = static_cast<char>(c);
        }
        if (length == 0) return nullptr;
        scratch[length] = '\0';
    }
    char* copy = static_cast<char*>(trydupblock_ut(scratch, length + 1));
    if (!copy) {
        NOMEMORY_SY(basicreport::StringMemory, static_cast<double>(length + 1));
        abortstate_ut = USER_ABORT;
        copy = newstr_ut("error");
    }
    if (scratchcap > MAX_KEPT_SCRATCH) {
        freemem_ut(scratch);
        scratch = nullptr;
        scratchcap = 0;
    }
    return copy;
}

bool parser::growscratch() {
    size_t newsize = grownsize(scratchcap);
    void* grown = resizemem_ut(scratch, scratchcap, newsize);
    if (grown) {
        scratch = static_cast<char*>(grown);
        scratchcap = newsize;
        return true;
    }
    nomemory_sy(scratchmemerr().num, static_cast<double>(newsize), "%s", scratchmemerr().text);
    freemem_ut(scratch);
    scratch = nullptr;
    scratchcap = 0;
    abortstate_ut = USER_ABORT;
    return false;
}

int parser::skippast(const char* s) {
    if (!s || !*s) return 0;
    int end = endchar();
    auto first = static_cast<unsigned char>(s[0]);
    for (;;) {
        int c = nextchar();
        if (c == end) return end;
        if (classof(c) & QUOTE_CLASS) {
            quotedtext(nullptr, nullptr, false, false);
            continue;
        }
        if (c != first) continue;
        int64_t afterfirst = getposn();
        size_t matched = 1;
        for (; s[matched]; ++matched) {
            int d = getrawchar();
            if (d == end) return end;
            if (d != static_cast<unsigned char>(s[matched])) break;
        }
        if (!s[matched]) return first;
        setposn(afterfirst);
    }
}

int parser::skipstructure(char open, char close, bool opened) {
    int end = endchar();
    auto opening = static_cast<unsigned char>(open);
    auto closing = static_cast<unsigned char>(close);
    int c = opening;
    if (!opened) {
        c = nextchar();
        if (c != opening) {
            parsererr_sy(this, ERROR_SY(basicreport::NoStructure), open);
            unget(c);
            return c;
        }
    }
    int64_t start = getposn();
    int64_t depth = 1;
    while (depth > 0 && abortstate_ut != USER_ABORT) {
        c = nextchar();
        if (c == end) {
            parsererrat_sy(this, start, ERROR_SY(basicreport::StructureUnterminated), open);
            break;
        }
        if (c == opening)
            ++depth;
        else if (c == closing)
            --depth;
        else if (classof(c) & QUOTE_CLASS)
            quotedtext(nullptr, nullptr, false, false);
    }
    return c;
}

void parser::skipstatement() {
    while (abortstate_ut != USER_ABORT && !atend()) {
        int c = nextchar();
        if (classof(c) & QUOTE_CLASS)
            quotedtext(nullptr, nullptr, false, false);
        else if (c == '(')
            skipstructure('(', ')', true);
        else if (c == '[')
            skipstructure('[', ']', true);
        else if (c == '{')
            skipstructure('{', '}', true);
        else if (c == ';' || c == '}') {
            unget(c);
            return;
        }
    }
}

int64_t parser::readquoted(char* buf, size_t capacity) {
    skipblanks();
    int c = peekrawchar();
    if (c == endchar() || !(classof(c) & QUOTE_CLASS)) throwrept_sy(parserwarn_sy(this, WARNING_SY(basicreport::MissingOpenQuote)));
    advancechar();
    int64_t afterquote = getposn();
    bool store = buf && capacity > 0;
    int64_t numread = 0;
    int stop = readupto("\"", store ? &buf : nullptr, &capacity, &numread, false);
    if (stop != '"')
        parsererrat_sy(this, afterquote, ERROR_SY(basicreport::NoClosingQuote));
    return numread;
}
