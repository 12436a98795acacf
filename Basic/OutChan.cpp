// Output channels and the text form of characters. Every write goes to `outchan_sy`; a
// channel's text up to `bptr` is whole and NUL-terminated, and once text has been lost
// (a cut string, a growth that failed) the channel says so instead of pretending. Numbers
// are written in the "C" locale so that files read the same under every user setting.

#include "Basic/OutChan.h"

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/EnvironRecord.h"
#include "Basic/FaceHooks.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

// Sends formatted and raw text to one current destination, and turns characters into escapes and
// quoted strings. Opening makes a record and installs it as `outchan_sy`, the write calls switch
// on its `destkind`, and closing hands over or releases what the record holds. The in-memory kinds
// share `used`, `room` and `copyintostring`; the growing kind goes through `growfor` first. Quoted
// text passes from `QuotedWriter` through `ChunkWriter` to `outstrlen_sy`, so it lands in
// whichever channel is current at the flush. `outchan_sy` starts null, so `initprint_sy` or an
// open call has to come before the first write.
outchanrec_sy* outchan_sy = nullptr;
outchanrec_sy* initialchan_sy = nullptr;
const char* indent_sy = "";

const char* escapes_sy[32];
unsigned char unescapes_sy[256];
int8_t hexvalues_sy[HEXVALUES_LEN_SY];
// Kinds 1 and 5 share "node" and kinds 3 and 4 share "visual", so a word alone does not tell the
// kind.
const char* blockwords_sy[NUM_BLOCKWORDS_SY] = {
    "bnet", "node", "param", "visual", "visual", "node",
    "link", "part", "<dummy1>", "<dummy2>", "<dummy3>", "<dummy4>",
};

namespace {

constexpr size_t GROWSTRING_START_LEN = 256;
constexpr int NO_WIDTH_PRINTSPACE = 32767;
constexpr int MIN_PRINTSPACE = 6;
constexpr size_t RETRY_FIRST_SIZE = 1000;

// ---- Tables ----

char escapetexts[32][4];

// Running this twice gives the same tables: the loops rebuild each entry in full before the letter
// pairs replace theirs. `initprint_sy` relies on that when it fills them again.
void filltables() {
    const char* const hex = "0123456789ABCDEF";
    for (int ch = 0; ch < 32; ++ch) {
        char* text = escapetexts[ch];
        text[0] = '\\';
        // Character 27 has 27 >> 4 = 1 and 27 & 15 = 11, which gives "\1B".
        text[1] = hex[ch >> 4];
        text[2] = hex[ch & 15];
        text[3] = '\0';
        escapes_sy[ch] = text;
    }
    for (int ch = 0; ch < 256; ++ch) {
        // Capitals only, as the escapes are written with capitals and small 'b' and 'f' are needed
        // below for backspace and form feed.
        bool hexstart = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
        unescapes_sy[ch] = hexstart ? '0' : static_cast<unsigned char>(ch);
    }
    unescapes_sy[static_cast<unsigned char>('|')] = 0;
    const char letters[][2] = {{8, 'b'}, {9, 't'}, {10, 'n'}, {11, 'v'}, {12, 'f'}, {13, 'r'}};
    // Each pair serves both directions: code 10 gets the text "\n" in place of "\0A", and 'n'
    // after a backslash gives 10 back.
    for (const auto& pair : letters) {
        char* text = escapetexts[static_cast<int>(pair[0])];
        text[1] = pair[1];
        text[2] = '\0';
        unescapes_sy[static_cast<unsigned char>(pair[1])] = static_cast<unsigned char>(pair[0]);
    }
    for (int i = 0; i < HEXVALUES_LEN_SY; ++i) {
        int ch = '0' + i;
        // 'A' sits at index 17 and gets 10, 'a' at index 49 gets 10 too; the punctuation between
        // the digit and letter ranges gets -1.
        hexvalues_sy[i] = static_cast<int8_t>(ch <= '9'                ? ch - '0'
                                              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                                       : -1);
    }
}

// The tables are ready before any module start, so a reader never sees them empty.
const bool tablesfilled = (filltables(), true);

// ---- The "C" locale for number text ----

locale_t clocale() {
    // Built on the first call and kept for the life of the process, so a scope costs two locale
    // switches and no allocation.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Formats in the "C" locale for its lifetime, whatever the process locale says.
class CLocaleScope {
  public:
    // `uselocale` changes the calling thread only and returns the locale it replaces, so nested
    // scopes unwind in the right order.
    CLocaleScope() : saved_(uselocale(clocale())) {}
    ~CLocaleScope() { uselocale(saved_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    locale_t saved_;
};

// ---- Channel records ----

outchanrec_sy* newchan(int32_t kind) {
    outchanrec_sy* chan = static_cast<outchanrec_sy*>(newmem_ut(sizeof(outchanrec_sy)));
    *chan = outchanrec_sy{kind, nullptr, nullptr, nullptr, 0, false};
    return chan;
}

size_t used(const outchanrec_sy* chan) { return static_cast<size_t>(chan->bptr - chan->buf); }
// Counts the place of the NUL, so a channel with room 1 is full. After a dropped text the pointers
// are null and `buflen` is 0, which makes both `used` and `room` 0.
size_t room(const outchanrec_sy* chan) { return chan->buflen - used(chan); }

// A growing channel that could not grow drops its text and takes no more: a later write
// must not leave a text with a hole in it.
void dropgrowntext(outchanrec_sy* chan) {
    freemem2_ut(chan->buf, chan->buflen);
    chan->buf = chan->bptr = nullptr;
    chan->buflen = 0;
    chan->textlost = true;
}

// Makes room for `length` more characters and the NUL; false (text dropped) when refused.
bool growfor(outchanrec_sy* chan, size_t length, const ReportDef& refused) {
    // Strictly less, because one byte of the room belongs to the NUL: with room 5, four characters
    // fit and five need growth.
    if (length < room(chan)) return true;
    // At least doubles the buffer, so many small writes cause few resizes. An empty 256-byte
    // buffer asked for 300 characters becomes 256 + 300 = 556 bytes.
    size_t newlen = chan->buflen + std::max(chan->buflen, length);
    // Taken before the resize, which may move the buffer and leave `bptr` pointing into the old
    // one.
    size_t offset = used(chan);
    char* grown = static_cast<char*>(resizemem_ut(chan->buf, chan->buflen, newlen));
    if (!grown) {
        nomemory_sy(refused.num, static_cast<double>(newlen), "%s", refused.text);
        dropgrowntext(chan);
        return false;
    }
    chan->buf = grown;
    chan->bptr = grown + offset;
    chan->buflen = newlen;
    return true;
}

// Copies what fits of the text into a TO_STRING channel; the rest is lost.
size_t copyintostring(outchanrec_sy* chan, const char* text, size_t length) {
    // In an 8-byte buffer holding "abc" the room is 5, so "defghij" is cut to "defg" and the NUL
    // takes the last byte. The room is then 1 and later writes add nothing, so a cut never leaves
    // a gap in the middle.
    size_t fits = std::min(length, room(chan) - 1);
    std::memcpy(chan->bptr, text, fits);
    chan->bptr += fits;
    *chan->bptr = '\0';
    if (fits < length) chan->textlost = true;
    return fits;
}

int consolewrite(const char* fmt, ...) PRINTF_LIKE_SY(1, 2);
// The hook takes a `va_list`, so this wrapper exists to build one from plain arguments.
int consolewrite(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int written = currentfacehooks_sy().ConsoleWriteV_fc(fmt, args);
    va_end(args);
    return written;
}

int asresult(size_t length) {
    return static_cast<int>(std::min<size_t>(length, static_cast<size_t>(INT32_MAX)));
}

// ---- Formatted writes by kind ----

int printtostring(outchanrec_sy* chan, const char* fmt, va_list args) {
    // The formatter cuts at the room by itself but returns the length of the whole text, which is
    // how the cut is noticed below.
    int length = vformatc_sy(chan->bptr, room(chan), fmt, args);
    // A failed format may have written part of its text, so the NUL is put back at the old end.
    if (length < 0) {
        *chan->bptr = '\0';
        return -1;
    }
    size_t fits = std::min(static_cast<size_t>(length), room(chan) - 1);
    chan->bptr += fits;
    if (fits < static_cast<size_t>(length)) chan->textlost = true;
    return asresult(fits);
}

// The text is measured exactly while it is formatted, so a text longer than any estimate
// (a "%f" of a huge number) still arrives whole.
int printtogrowstring(outchanrec_sy* chan, const char* fmt, va_list args) {
    if (chan->textlost) return -1;
    va_list again;
    // The first formatting uses up `args`; the second pass after a growth needs its own copy.
    va_copy(again, args);
    int length = vformatc_sy(chan->bptr, room(chan), fmt, args);
    // A length equal to the room is already too long, since the NUL has no place. The partial text
    // is removed before growing, and the whole text is then formatted again at the new `bptr`.
    if (length >= 0 && static_cast<size_t>(length) >= room(chan)) {
        *chan->bptr = '\0';
        if (growfor(chan, static_cast<size_t>(length), basicreport::ChannelStringMemory))
            length = vformatc_sy(chan->bptr, room(chan), fmt, again);
        else
            length = -1;
    }
    va_end(again);
    if (length < 0) {
        // `bptr` is null here when the growth was refused and the text dropped.
        if (chan->bptr) *chan->bptr = '\0';
        return -1;
    }
    chan->bptr += length;
    ASSERT_SY(used(chan) < chan->buflen);
    return length;
}

int printtofile(outchanrec_sy* chan, const char* fmt, va_list args) {
    // The guard needs a name: an unnamed temporary would restore the locale before the formatting
    // line runs.
    CLocaleScope clocale;
    int length = std::vfprintf(chan->file, fmt, args);
    return length < 0 ? -1 : length;
}

int printtoconsole(const char* fmt, va_list args) {
    CLocaleScope clocale;
    return currentfacehooks_sy().ConsoleWriteV_fc(fmt, args);
}

// ---- fmtlen_sy ----

// The estimate of one conversion starting after its '%' into *length (-1 for "%%"), and
// false for a conversion it does not know. Consumes the conversion's argument.
bool conversionlen(const char*& fmt, va_list& args, int* length) {
    // The flag '0' is not listed because the width loop takes it without harm: "%05d" gives 0 and
    // then 5.
    while (*fmt && std::strchr(" #+-", *fmt))
        ++fmt;
    int width = 0, precision = -1;
    // The cap keeps the arithmetic inside an int: the largest step is 16777216 * 10 + 9, well
    // under 2^31. The digits past the cap are still consumed.
    while (cisdigit_ut(*fmt))
        width = std::min(width * 10 + (*fmt++ - '0'), 1 << 24);
    if (*fmt == '.') {
        ++fmt;
        precision = 0;
        while (cisdigit_ut(*fmt))
            precision = std::min(precision * 10 + (*fmt++ - '0'), 1 << 24);
    }
    int longs = 0;
    bool longdouble = false;
    // 'h' is skipped without a record, as a short or char argument arrives promoted to int.
    for (; *fmt == 'l' || *fmt == 'L' || *fmt == 'h'; ++fmt) {
        if (*fmt == 'l') ++longs;
        if (*fmt == 'L') longdouble = true;
    }
    bool islong = longs > 0 || longdouble;
    int own;
    switch (*fmt) {
        case '%':  // the two characters of "%%" write one
            ++fmt;
            *length = -1;
            return true;
        case 'e': case 'f': case 'g': case 'E': case 'G':
            if (longdouble)
                (void)va_arg(args, long double);
            else
                (void)va_arg(args, double);
            own = 30;
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            // The argument has to be taken with the type the caller passed, or the arguments after
            // it would be read from the wrong place.
            if (longs >= 2)
                (void)va_arg(args, long long);
            else if (islong)
                (void)va_arg(args, long);
            else
                (void)va_arg(args, int);
            // The sign and digits of the smallest values: -2147483648 has 11 characters, and a
            // 64-bit minimum has 20.
            own = islong ? 20 : 11;
            break;
        case 'c':
            (void)va_arg(args, int);
            own = 1;
            break;
        case 'n':
            (void)va_arg(args, void*);
            own = 0;
            break;
        case 'p':
            (void)va_arg(args, void*);
            own = 30;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            // With a precision the string is not measured, because it may then lack a NUL; the
            // precision itself is the upper bound.
            own = precision >= 0 ? precision : static_cast<int>(std::strlen(s ? s : "(null)"));
            break;
        }
        // A '*' width or precision ends up here, so "%*d" makes `fmtlen_sy` answer -1.
        default:
            return false;
    }
    ++fmt;
    *length = std::max(width, own);
    return true;
}

// ---- Quoted strings ----

bool writtenplain(unsigned char ch) { return cisprint_ut(static_cast<char>(ch)) && ch != '"' && ch != '\\'; }

// Must agree with what `QuotedWriter::write` puts out, or lines would be broken at the wrong word.
size_t writtenlen(unsigned char ch) { return writtenplain(ch) ? 1 : std::strlen(escapechar_sy(ch)); }

bool islinebreakchar(unsigned char ch) { return ch == '\n' || ch == '\f' || ch == '\r'; }

// Collects the written text in small pieces for the current channel.
class ChunkWriter {
  public:
    ~ChunkWriter() { flush(); }
    void put(const char* text, size_t length) {
        // The flush empties the chunk but a piece is never split, so one piece may be at most 512
        // bytes long.
        if (length > sizeof(chunk_) - used_) flush();
        std::memcpy(chunk_ + used_, text, length);
        used_ += length;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void flush() {
        if (used_) outstrlen_sy(chunk_, used_);
        used_ = 0;
    }

  private:
    char chunk_[512];
    size_t used_ = 0;
};

// Lines of a quoted string: each continuation line begins with the indentation, and with
// the joiner "\|" before a character the reader would otherwise skip: white space, or a
// '/' that could open a comment.
class QuotedWriter {
  public:
    // The first line has one place less, taken by the opening quote.
    QuotedWriter(int printspace, bool breaklines)
        : printspace_(printspace), breaklines_(breaklines), room_(printspace - 1) {}

    void open() { out_.put("\"", 1); }
    void close() { out_.put("\"", 1); }

    // Writes one character of the text; a break asked for earlier is made first, so no
    // text ever ends in an empty continuation.
    void write(unsigned char ch) {
        char plain = static_cast<char>(ch);
        // An escape may sit in the static buffer of `escapechar_sy`, so it is copied into the
        // chunk before the next character asks for its own.
        const char* piece = writtenplain(ch) ? &plain : escapechar_sy(ch);
        long length = writtenplain(ch) ? 1 : static_cast<long>(std::strlen(piece));
        // Breaks on request, when the line is full, or when an escape would be split: with room 2,
        // "\1B" needs 3 and moves to the next line.
        if (breakpending_ || room_ <= 0 || length > room_) breakline(ch);
        out_.put(piece, static_cast<size_t>(length));
        room_ -= length;
    }
    void breaknext() { breakpending_ = true; }
    long room() const { return room_; }

  private:
    void breakline(unsigned char next) {
        breakpending_ = false;
        room_ = printspace_;
        // Without a width the room is just refilled and the text goes on in one line.
        if (!breaklines_) return;
        out_.put("\\\n");
        out_.put(indent_sy ? indent_sy : "");
        if (cisspace_ut(static_cast<char>(next)) || next == '/') {
            out_.put("\\|");
            // The joiner uses two places of the line. At the smallest print space of 6 this leaves
            // 4, still enough for a three-character escape.
            room_ -= 2;
        }
    }

    ChunkWriter out_;
    const long printspace_;
    const bool breaklines_;
    long room_;
    bool breakpending_ = false;
};

// Written length of the next word after position `at` with the white space that ends it
// and up to two more white-space characters; the count stops once it passes `limit`.
long nextwordlen(const unsigned char* text, size_t length, size_t at, long limit) {
    long total = 0;
    size_t i = at;
    while (i < length && !cisspace_ut(static_cast<char>(text[i])) && total <= limit)
        total += static_cast<long>(writtenlen(text[i++]));
    for (int spaces = 0; spaces < 3 && i < length && cisspace_ut(static_cast<char>(text[i]));
         ++spaces)
        total += static_cast<long>(writtenlen(text[i++]));
    return total;
}

} // namespace

bool ishexdigit_sy(int ch) {
    // The range test comes first because the table covers '0' to 'f' only, and `ch` may be
    // anything, such as EOF.
    return ch >= '0' && ch <= 'f' && hexvalues_sy[ch - '0'] >= 0;
}

// ---- Module ----

void initprint_sy(bool start, environ_pz* env) {
    if (start) {
        filltables();
        // A repeated start keeps the existing console record and makes it current again.
        if (!initialchan_sy) initialchan_sy = newchan(TO_CONSOLE);
        outchan_sy = initialchan_sy;
        if (env && env->ConsoleOutput == -1) env->ConsoleOutput = 1;
        return;
    }
    // The initial record is skipped by `closeoutchan_sy`, so it is freed separately below.
    if (outchan_sy && outchan_sy != initialchan_sy) closeoutchan_sy(&outchan_sy);
    freemem_ut(initialchan_sy);
    initialchan_sy = nullptr;
    outchan_sy = nullptr;
}

// ---- Opening and closing ----

outchanrec_sy* openoutchan_sy(int32_t kind, const char* path) {
    // Cleared before any check, so a failed open leaves no channel current and nothing goes to the
    // previous one by mistake. Callers must have saved the old pointer.
    outchan_sy = nullptr;
    if (kind < TO_STRING || kind > TO_CONSOLE) {
        internalerror_sy(INTERNAL_SY(basicreport::UnknownOutputKind), kind);
        return nullptr;
    }
    if (kind == TO_STRING) {  // a caller's buffer needs its capacity: the other form
        ASSERT_SY(kind != TO_STRING);
        return nullptr;
    }
    // An operation that has already failed makes no channel, and so never empties a file.
    if (abortstate_ut < 0) return nullptr;
    FILE* file = nullptr;
    char* buf = nullptr;
    if (kind == TO_FILE) {
        file = path ? std::fopen(path, "w") : nullptr;
        if (!file) {
            showerror_sy(ERROR_SY(basicreport::CantOpenForWriting), path ? path : "");
            // Set only if the report itself has not already made the state negative, so a user
            // abort is kept.
            if (abortstate_ut >= 0) abortstate_ut = -1;
            return nullptr;
        }
    } else if (kind == TO_GROWSTRING) {
        buf = static_cast<char*>(resizemem_ut(nullptr, 0, GROWSTRING_START_LEN));
        if (!buf) {
            if (abortstate_ut >= 0) abortstate_ut = -2;
            return nullptr;
        }
        buf[0] = '\0';
    }
    outchanrec_sy* chan = newchan(kind);
    chan->file = file;
    chan->buf = chan->bptr = buf;
    chan->buflen = buf ? GROWSTRING_START_LEN : 0;
    outchan_sy = chan;
    return chan;
}

outchanrec_sy* openoutchan_sy(int32_t kind, char* buffer, size_t capacity) {
    // For the other kinds `buffer` is taken as the path and `capacity` is ignored.
    if (kind != TO_STRING) return openoutchan_sy(kind, static_cast<const char*>(buffer));
    outchan_sy = nullptr;
    if (ASSERT_GIVES_UP_SY(buffer && capacity > 0)) return nullptr;
    // Emptied before the abort test, so the caller finds an empty string even when no channel is
    // made.
    buffer[0] = '\0';
    if (abortstate_ut < 0) return nullptr;
    outchanrec_sy* chan = newchan(TO_STRING);
    chan->buf = chan->bptr = buffer;
    chan->buflen = capacity;
    outchan_sy = chan;
    return chan;
}

outchanrec_sy* reopenoutchan_sy(int filenum, const char* name) {
    outchan_sy = nullptr;
    int own = filenum >= 0 ? dup(filenum) : -1;
    FILE* file = own >= 0 ? fdopen(own, "w") : nullptr;
    if (!file) {
        // When `fdopen` fails the duplicate is still open and belongs to nobody else.
        if (own >= 0) ::close(own);
        showerror_sy(ERROR_SY(basicreport::CantReopenForWriting), filenum,
                     name ? name : "");
        return nullptr;
    }
    outchanrec_sy* chan = newchan(TO_FILE);
    chan->file = file;
    outchan_sy = chan;
    return chan;
}

int closeoutchan_sy(outchanrec_sy** holder, char** textout, bool /*flushonly*/) {
    if (textout) *textout = nullptr;
    outchanrec_sy* chan = holder ? *holder : nullptr;
    if (!chan || chan == initialchan_sy) return 0;
    // Lost text gives EOF for a TO_STRING channel too, although its cut text is still handed over.
    int result = chan->textlost ? EOF : 0;
    switch (chan->destkind) {
        case TO_STRING:
            if (textout) *textout = chan->buf;
            break;
        case TO_GROWSTRING:
            if (textout && !chan->textlost) {
                // A cut that is refused still hands over the whole text, only roomier.
                size_t length = used(chan) + 1;
                // One byte more than the text, to keep the NUL. The holder of a lost text goes the
                // other way and gets NULL.
                char* cut = static_cast<char*>(resizemem_ut(chan->buf, chan->buflen, length));
                *textout = cut ? cut : chan->buf;
            } else {
                freemem2_ut(chan->buf, chan->buflen);
            }
            break;
        case TO_FILE:
            // The error flag catches writes that failed before the final flush.
            if (std::fflush(chan->file) != 0 || std::ferror(chan->file)) result = EOF;
            // Comes after the `ferror` test because the stream is gone once closed. Closing can
            // fail as well, and that also counts as lost text.
            if (std::fclose(chan->file) != 0) result = EOF;
            break;
        default:
            break;
    }
    // Prevents later writes through a freed record; a different current channel is left in place.
    if (outchan_sy == chan) outchan_sy = nullptr;
    freemem_ut(chan);
    *holder = nullptr;
    return result;
}

// ---- Writing ----

int outprintf_sy(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int written = voutprintf_sy(fmt, args);
    va_end(args);
    return written;
}

int voutprintf_sy(const char* fmt, va_list args) {
    outchanrec_sy* chan = outchan_sy;
    if (!chan) {
        ASSERT_SY(outchan_sy);
        return 0;
    }
    switch (chan->destkind) {
        case TO_STRING: return printtostring(chan, fmt, args);
        case TO_GROWSTRING: return printtogrowstring(chan, fmt, args);
        case TO_FILE: return printtofile(chan, fmt, args);
        case TO_NULL: return 0;
        case TO_CONSOLE: return printtoconsole(fmt, args);
        default: ASSERT_SY(0); return -1;
    }
}

int outstr_sy(const char* text) { return text ? outstrlen_sy(text, std::strlen(text)) : 0; }

int outstrlen_sy(const char* text, size_t length) {
    outchanrec_sy* chan = outchan_sy;
    if (!chan) {
        ASSERT_SY(outchan_sy);
        return 0;
    }
    if (!text) return 0;
    switch (chan->destkind) {
        case TO_STRING: return asresult(copyintostring(chan, text, length));
        case TO_GROWSTRING:
            // A channel that lost its text refuses before growing, or it would start a new text
            // without its beginning.
            if (chan->textlost || !growfor(chan, length, basicreport::OutputStringMemory)) return -1;
            return asresult(copyintostring(chan, text, length));
        case TO_FILE:
            return std::fwrite(text, 1, length, chan->file) == length ? asresult(length) : -1;
        case TO_NULL: return 0;
        case TO_CONSOLE: {
            int written = 0;
            for (size_t done = 0; done < length;) {
                // The "%.*s" precision is an int, so a very long text goes out in pieces of at
                // most 2^30 characters.
                int piece = static_cast<int>(std::min<size_t>(length - done, 1 << 30));
                written += consolewrite("%.*s", piece, text + done);
                done += static_cast<size_t>(piece);
            }
            return written;
        }
        default: ASSERT_SY(0); return -1;
    }
}

int fmtlen_sy(const char* fmt, va_list args) {
    if (!fmt) return 0;
    va_list mine;
    va_copy(mine, args);
    // Starts from the whole format, so the characters of each conversion are counted on top of its
    // estimate. "a%5d%%" gives 6 + 11 - 1 = 16.
    long estimate = static_cast<long>(std::strlen(fmt));
    for (const char* p = fmt; *p;) {
        if (*p++ != '%') continue;
        int conversion = 0;
        if (!conversionlen(p, mine, &conversion)) {
            estimate = -1;
            break;
        }
        estimate += conversion;
    }
    va_end(mine);
    return static_cast<int>(std::min<long>(estimate, INT32_MAX));
}

int formatc_sy(char* buffer, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int length = vformatc_sy(buffer, size, fmt, args);
    va_end(args);
    return length;
}

int vformatc_sy(char* buffer, size_t size, const char* fmt, va_list args) {
    CLocaleScope clocale;
    return std::vsnprintf(buffer, size, fmt, args);
}

char* retryprint_sy(retrywriter_sy writer, void* a, void* b) {
    // Subtracting 1 before the step leaves the NUL out of the growth: 1001 becomes 1000 * 4 + 1 =
    // 4001.
    for (size_t size = RETRY_FIRST_SIZE + 1;; size = (size - 1) * 4 + 1) {
        char* buf = static_cast<char*>(trynewmem_ut(size));
        if (!buf) {
            ASSERT_SY(buf);
            return nullptr;
        }
        int64_t length = writer(a, b, buf, size);
        if (length == -1) {
            freemem_ut(buf);
            // Stops before the next step could overflow `size_t`.
            if (size > SIZE_MAX / 4) {
                ASSERT_SY(size <= SIZE_MAX / 4);
                return nullptr;
            }
            continue;
        }
        if (ASSERT_GIVES_UP_SY(length >= 0 && static_cast<uint64_t>(length) < size)) {
            freemem_ut(buf);
            return nullptr;
        }
        // The NUL is set here, so the writer need not end its text; the length test above keeps
        // this index inside the buffer.
        buf[length] = '\0';
        char* cut = static_cast<char*>(resizemem_ut(buf, size, static_cast<size_t>(length) + 1));
        // A refused cut still returns the whole text in its larger block.
        return cut ? cut : buf;
    }
}

// ---- Characters ----

const char* escapechar_sy(int ch) {
    static char text[4];
    unsigned char byte = static_cast<unsigned char>(ch);
    if (byte < 32) return escapes_sy[byte];
    if (byte < 127) {
        text[0] = '\\';
        text[1] = static_cast<char>(byte);
        text[2] = '\0';
    } else {
        // Bytes 127 to 255 become two hexadecimal digits: 233 gives "\E9", which with the NUL
        // fills the 4-byte buffer.
        formatc_sy(text, sizeof text, "\\%02X", static_cast<unsigned>(byte));
    }
    return text;
}

const char* charstr_sy(int ch) {
    static char text[2];
    // An unprintable character comes back in the buffer of `escapechar_sy`, so a call to either
    // function can replace it.
    if (!cisprint_ut(static_cast<char>(ch))) return escapechar_sy(ch);
    text[0] = static_cast<char>(ch);
    text[1] = '\0';
    return text;
}

// Measures up to the first NUL; text with NUL bytes inside needs the form that takes a length.
void printquoted_sy(const char* text, int width) {
    printquotedlen_sy(text ? text : "", text ? std::strlen(text) : 0, width);
}

void printquotedlen_sy(const char* text, size_t length, int width) {
    if (!outchan_sy) {
        ASSERT_SY(outchan_sy);
        return;
    }
    int indentlen = static_cast<int>(std::strlen(indent_sy ? indent_sy : ""));
    // One place is kept for the backslash that ends a broken line. Width 80 with 4 characters of
    // indentation leaves 75.
    int printspace = width > 0 ? width - 1 - indentlen : NO_WIDTH_PRINTSPACE;
    if (printspace < MIN_PRINTSPACE) {
        if (ASSERT_GIVES_UP_SY(printspace >= 6)) return;
        printspace = MIN_PRINTSPACE;  // narrower lines could not hold a joiner and an escape
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    if (!text) length = 0;
    // Text shorter than one line keeps its line feeds inline as escapes; longer text also starts a
    // new line after each run of them.
    bool breakafterlines = length >= static_cast<size_t>(printspace);
    QuotedWriter writer(printspace, width > 0);
    writer.open();
    for (size_t i = 0; i < length; ++i) {
        unsigned char ch = bytes[i];
        writer.write(ch);
        bool more = i + 1 < length;
        // Looks ahead after white space, so a word that would not fit starts the next line whole.
        // The white space stays on the current line.
        if (cisspace_ut(static_cast<char>(ch)) && more &&
            nextwordlen(bytes, length, i + 1, writer.room()) > writer.room())
            writer.breaknext();
        // Waits for the last of several line break characters, so "\r\n" is not torn apart, and
        // `more` prevents a break just before the closing quote.
        if (islinebreakchar(ch) && breakafterlines && more && !islinebreakchar(bytes[i + 1]))
            writer.breaknext();
    }
    writer.close();
}
