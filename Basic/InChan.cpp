// Input channel: opening and closing string and file channels, raw characters, positions,
// line numbers with their cache of line starts, and the skipping of white space and the
// three kinds of comment. Every reading operation works on `inchan_sy` (or, for the scan
// operations, on `scancur_sy`) through one reading head, so both keep the same rules.

#include "Basic/InChan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"

inchanrec_sy* inchan_sy = nullptr;
char* punctchars_sy = nullptr;
char* defaultpunct_sy = nullptr;
char* listpunct_sy = nullptr;
char commentchar_sy = '/';
char linecommentchar_sy = '/';
scratchrec_sy* parsescratch_sy = nullptr;
const char* scancur_sy = nullptr;

namespace {

// Every ASCII punctuation character but '_'.
const char DEFAULT_PUNCTUATION[] = "`-=[]\\;',./~!@#$%^&*()+{}|:\"<>?";
const char LIST_PUNCTUATION[] = "(),";

// A quoted string inside a nestable comment may continue over a line with a comment that
// holds another quoted string, and so on; past this depth the comment counts as
// unterminated rather than letting hostile text exhaust the stack.
constexpr int MAX_COMMENT_NESTING = 100;
int commentnesting = 0;

bool islineend(int c) { return c == '\n' || c == '\r'; }

// ---- Channel records ----

inchanrec_sy* newchannel(int32_t srckind) {
    auto* chan = static_cast<inchanrec_sy*>(newzeromem_ut(1, sizeof(inchanrec_sy)));
    chan->srckind = srckind;
    chan->length = -1;
    return chan;
}

void freechannel(inchanrec_sy* chan) {
    freemem_ut(chan->buf);
    freemem_ut(chan->linestarts);
    freemem_ut(chan->name);
    freemem_ut(chan);
}

// Drops a channel that could not be opened: no current channel remains.
inchanrec_sy* failopen(inchanrec_sy* chan) {
    freechannel(chan);
    inchan_sy = nullptr;
    return nullptr;
}

bool iswritemode(const char* mode) { return std::strchr(mode, 'w') || std::strchr(mode, '+'); }
const char* accessword(const char* mode) { return iswritemode(mode) ? "writing" : "reading"; }

bool filemissing(const char* path) {
    struct stat info;
    return stat(path, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool openfile(inchanrec_sy* chan, const char* path, const char* mode) {
    int64_t length = filelength_ut(path);
    if (length == -2) return false;  // the disk error is already shown
    if (length == -1) {
        if (!iswritemode(mode)) {
            if (filemissing(path))
                showerror_sy(ERROR_SY(basicreport::FileMissing), path);
            else
                showerror_sy(ERROR_SY(basicreport::CantOpenFileFor), path, "reading");
            return false;
        }
        length = 0;
    }
    FILE* file = std::fopen(path, mode);
    if (!file) {
        showerror_sy(ERROR_SY(basicreport::CantOpenFileFor), path, accessword(mode));
        return false;
    }
    // Measured again on the open stream: a writing mode may have emptied the file.
    struct stat info;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (regular) length = info.st_size;
    chan->file = file;
    chan->bytewise = !regular;
    chan->name = newstr_ut(path);
    chan->length = length;
    return true;
}

// ---- Read-ahead of a file channel ----
// An empty buffer means the stream stands at the reading position itself; otherwise the
// reading position is bufstart + bufpos and the stream stands at the buffer's end. Whoever
// takes the stream for its own use empties the buffer first (inchanstream_sy). A stream
// that is no regular file is read a byte at a time, since a whole block would wait for
// bytes a pipe has not yet been given.

// Large enough that calls into the C library vanish from a read's cost, small enough for
// the many channels that read only a file's first bytes.
constexpr size_t READ_AHEAD = 64 * 1024;

int64_t streamposn(FILE* file) {
    const off_t here = ftello(file);
    return here < 0 ? 0 : here;
}

// Reads the next block once the buffer is used up; false at the end of input or on a read
// error (the stream's error flag tells which). The last byte read stays in front, so that
// putting it back after a refill needs no seek.
bool refill(inchanrec_sy* chan) {
    if (chan->bufended) return false;
    if (!chan->buf) {
        chan->buf = static_cast<char*>(newmem_ut(READ_AHEAD));
        chan->bufcap = READ_AHEAD;
    }
    size_t keep = 0;
    if (chan->buflen == 0) {
        chan->bufstart = streamposn(chan->file);
    } else {
        keep = 1;
        chan->buf[0] = chan->buf[chan->bufpos - 1];
        chan->bufstart += static_cast<int64_t>(chan->bufpos - keep);
    }
    const size_t want = chan->bytewise ? 1 : chan->bufcap - keep;
    const size_t got = std::fread(chan->buf + keep, 1, want, chan->file);
    chan->bufpos = keep;
    chan->buflen = keep + got;
    chan->bufended = chan->bytewise ? got == 0 : got < want;
    return got > 0;
}

void dropreadahead(inchanrec_sy* chan) {
    chan->buflen = chan->bufpos = 0;
    chan->bufended = chan->bufaltered = false;
}

// Moves the reading position; within the buffer no seek is needed. False (errno set by the
// stream) when the stream refuses the position.
bool seekfile(inchanrec_sy* chan, int64_t posn) {
    const int64_t end = chan->bufstart + static_cast<int64_t>(chan->buflen);
    if (chan->buflen > 0 && !chan->bufaltered && posn >= chan->bufstart && posn <= end) {
        chan->bufpos = static_cast<size_t>(posn - chan->bufstart);
        return true;
    }
    if (fseeko(chan->file, posn, SEEK_SET) != 0) return false;
    dropreadahead(chan);
    return true;
}

int getfilebyte(inchanrec_sy* chan) {
    if (chan->bufpos == chan->buflen && !refill(chan)) return -1;
    return static_cast<unsigned char>(chan->buf[chan->bufpos++]);
}

int peekfilebyte(inchanrec_sy* chan) {
    if (chan->bufpos == chan->buflen && !refill(chan)) return -1;
    return static_cast<unsigned char>(chan->buf[chan->bufpos]);
}

// Puts c back in front of the reading position, as the stream's own put-back would: the
// next read gives c even where the file holds another byte.
void ungetfilebyte(inchanrec_sy* chan, int c) {
    if (chan->bufpos == 0) {
        const int64_t here = chan->buflen > 0 ? chan->bufstart : streamposn(chan->file);
        if (here <= 0 || !seekfile(chan, here - 1) || !refill(chan)) return;
        chan->bufpos = 1;
    }
    char& slot = chan->buf[--chan->bufpos];
    if (static_cast<unsigned char>(slot) != c) {
        slot = static_cast<char>(c);
        chan->bufaltered = true;
    }
}

int32_t readfileblock(inchanrec_sy* chan, char* buf, int32_t n) {
    int32_t count = 0;
    while (count < n) {
        if (chan->bufpos == chan->buflen && !refill(chan)) break;
        const size_t take = std::min(static_cast<size_t>(n - count), chan->buflen - chan->bufpos);
        std::memcpy(buf + count, chan->buf + chan->bufpos, take);
        chan->bufpos += take;
        count += static_cast<int32_t>(take);
    }
    return count;
}

inposn_sy channelposn(const inchanrec_sy* chan) {
    if (chan->srckind == FROM_FILE)
        return chan->buflen > 0 ? chan->bufstart + static_cast<int64_t>(chan->bufpos) : ftello(chan->file);
    return chan->cursor - chan->start;
}

// ---- Line starts ----

void appendlinestart(inchanrec_sy* chan, int64_t start) {
    if (chan->numlinestarts == chan->linestartcap) {
        size_t capacity = 2 * chan->linestartcap + 32;
        chan->linestarts =
            static_cast<int64_t*>(renewmem_ut(chan->linestarts, capacity * sizeof(int64_t)));
        chan->linestartcap = capacity;
    }
    chan->linestarts[chan->numlinestarts++] = start;
}

[[noreturn]] void throwdiskerror(const inchanrec_sy* chan) {
    throwrept_sy(showerror_sy(ERROR_SY(basicreport::DiskErrorReading), chan->name));
}

// Reads on from the last known line start, appending the starts found, until one lies
// beyond posn or the input ends. Reads by offset, so the reading position stays put.
void scanfilelinestarts(inchanrec_sy* chan, inposn_sy posn) {
    const int fd = fileno(chan->file);
    int64_t offset = chan->linestarts[chan->numlinestarts - 1];
    bool aftercr = false;  // a CR just passed: its line start waits for the next byte
    char block[16384];
    for (;;) {
        const ssize_t got = pread(fd, block, sizeof block, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwdiskerror(chan);
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (aftercr) {
                aftercr = false;
                if (c != '\n') {
                    appendlinestart(chan, offset);
                    if (offset > posn) return;
                }
            }
            ++offset;
            if (c == '\r') {
                aftercr = true;
            } else if (c == '\n') {
                appendlinestart(chan, offset);
                if (offset > posn) return;
            }
        }
    }
    if (aftercr) appendlinestart(chan, offset);
}

// The same over a string's text, which ends at its NUL.
void scanstringlinestarts(inchanrec_sy* chan, inposn_sy posn) {
    const char* p = chan->start + chan->linestarts[chan->numlinestarts - 1];
    while (*p) {
        const char c = *p++;
        if (!islineend(c)) continue;
        if (c == '\r' && *p == '\n') ++p;
        const int64_t offset = p - chan->start;
        appendlinestart(chan, offset);
        if (offset > posn) break;
    }
}

// A line start lies just after its line end, so a position on the LF of a CR LF pair
// belongs to the line that pair ends.
int64_t linenum(inchanrec_sy* chan, inposn_sy posn) {
    if (chan->srckind == FROM_FILE && std::ferror(chan->file)) throwdiskerror(chan);
    if (chan->numlinestarts == 0) appendlinestart(chan, 0);
    if (chan->linestarts[chan->numlinestarts - 1] < posn) {
        if (chan->srckind == FROM_FILE)
            scanfilelinestarts(chan, posn);
        else
            scanstringlinestarts(chan, posn);
    }
    const int64_t* starts = chan->linestarts;
    return std::upper_bound(starts, starts + chan->numlinestarts, posn) - starts;
}

// ---- Comments ----

void recordcommenterror(int32_t code, inposn_sy posn) { setparseerr_sy(code, &posn); }

// A CR LF pair closes a line comment whole, so that a reader of line ends sees it once.
void skiplinecomment(textsource_sy& src) {
    for (;;) {
        int c = src.get();
        if (c == -1 || c == '\n' || c == '\f') return;
        if (c == '\r') {
            if (src.peek() == '\n') src.get();
            return;
        }
    }
}

void skipblockcomment(textsource_sy& src) {
    inposn_sy opened = src.errposn();
    int prev = 0;
    for (;;) {
        int c = src.get();
        if (c == -1) {
            recordcommenterror(PE_UNTERMINATED_COMMENT, opened);
            return;
        }
        if (prev == '*' && c == '/') return;
        prev = c;
    }
}

void drain(textsource_sy& src) {
    while (src.get() != -1) {
    }
}

bool skipcommentafteropener(textsource_sy& src);

// Nested openers raise the depth; quoted strings and the other comments pass as units, so
// a "#/" inside them closes nothing.
void skipnestedcomment(textsource_sy& src) {
    inposn_sy opened = src.errposn();
    if (commentnesting >= MAX_COMMENT_NESTING) {
        drain(src);
        recordcommenterror(PE_UNTERMINATED_NEST_COMMENT, opened);
        return;
    }
    ++commentnesting;
    int depth = 1;
    while (depth > 0) {
        int c = src.get();
        if (c == -1) {
            recordcommenterror(PE_UNTERMINATED_NEST_COMMENT, opened);
            break;
        }
        if (c == '"') {
            passquoted_sy(src);
        } else if (c == static_cast<unsigned char>(commentchar_sy) && commentchar_sy) {
            if (src.peek() == '#') {
                src.get();
                ++depth;
            } else {
                skipcommentafteropener(src);
            }
        } else if (c == '#' && src.peek() == '/') {
            src.get();
            --depth;
        }
    }
    --commentnesting;
}

// After the opener: skips the comment and answers true, or answers false (nothing read)
// when the opener starts no comment.
bool skipcommentafteropener(textsource_sy& src) {
    int second = src.peek();
    if (linecommentchar_sy == 0) {
        skiplinecomment(src);
        return true;
    }
    if (second == static_cast<unsigned char>(linecommentchar_sy)) {
        src.get();
        skiplinecomment(src);
        return true;
    }
    if (second == '*') {
        src.get();
        skipblockcomment(src);
        return true;
    }
    if (second == '#') {
        src.get();
        skipnestedcomment(src);
        return true;
    }
    return false;
}

} // namespace

// ---- Reading head ----

int textsource_sy::getslow() {
    if (scan) return *scancur_sy ? static_cast<unsigned char>(*scancur_sy++) : -1;
    inchanrec_sy* chan = inchan_sy;
    if (chan->srckind == FROM_FILE) return getfilebyte(chan);
    return *chan->cursor ? static_cast<unsigned char>(*chan->cursor++) : -1;
}

int textsource_sy::peekslow() {
    if (scan) return *scancur_sy ? static_cast<unsigned char>(*scancur_sy) : -1;
    inchanrec_sy* chan = inchan_sy;
    if (chan->srckind == FROM_FILE) return peekfilebyte(chan);
    return *chan->cursor ? static_cast<unsigned char>(*chan->cursor) : -1;
}

void textsource_sy::unget(int c) {
    if (c == -1) return;
    if (scan) {
        --scancur_sy;
        return;
    }
    inchanrec_sy* chan = inchan_sy;
    if (chan->srckind == FROM_FILE) {
        ungetfilebyte(chan, c);
    } else if (chan->cursor > chan->start) {
        --chan->cursor;
    }
}

bool textsource_sy::atend() { return peek() == -1; }

bool textsource_sy::fromfile() const { return !scan && inchan_sy->srckind == FROM_FILE; }

textsource_sy::mark textsource_sy::here() const {
    if (scan) return {0, scancur_sy};
    return {channelposn(inchan_sy), nullptr};
}

void textsource_sy::backto(const mark& m) {
    if (scan)
        scancur_sy = m.scanptr;
    else
        setinposn_sy(&m.posn);
}

inposn_sy textsource_sy::errposn() const { return scan ? 0 : channelposn(inchan_sy); }

bool isblankbyte_sy(int c) { return c >= 0 && (c == 0 || cisspace_ut(static_cast<char>(c))); }

bool inchanreadable_sy() {
    if (!inchan_sy) {
        ASSERT_SY(inchan_sy);
        return false;
    }
    if (inchan_sy->srckind == FROM_STRING || inchan_sy->srckind == FROM_FILE) return true;
    ASSERT_SY(inchan_sy->srckind == FROM_STRING || inchan_sy->srckind == FROM_FILE);
    return false;
}

void skipblanks_sy(textsource_sy& src, bool lineends) {
    for (;;) {
        int c = src.peek();
        if (c == -1) return;
        if (isblankbyte_sy(c)) {
            if (lineends && islineend(c)) return;
            src.get();
            continue;
        }
        if (!commentchar_sy || c != static_cast<unsigned char>(commentchar_sy)) return;
        src.get();
        if (!skipcommentafteropener(src)) {
            src.unget(c);
            return;
        }
    }
}

int nextsignificant_sy(textsource_sy& src) {
    skipblanks_sy(src);
    return src.get();
}

// ---- Module ----

void initparse_sy(bool start) {
    if (start) {
        if (parsescratch_sy) return;
        parsescratch_sy = static_cast<scratchrec_sy*>(newzeromem_ut(1, sizeof(scratchrec_sy)));
        defaultpunct_sy = newcharset_ut(DEFAULT_PUNCTUATION);
        listpunct_sy = newcharset_ut(LIST_PUNCTUATION);
        punctchars_sy = defaultpunct_sy;
        return;
    }
    if (!parsescratch_sy) return;
    freemem_ut(defaultpunct_sy);
    freemem_ut(listpunct_sy);
    freemem_ut(parsescratch_sy->buf);
    freemem_ut(parsescratch_sy);
    defaultpunct_sy = listpunct_sy = punctchars_sy = nullptr;
    parsescratch_sy = nullptr;
}

// ---- Opening and closing ----

inchanrec_sy* openinchan_sy(const char* source, const char* mode, int32_t srckind) {
    if (srckind != FROM_STRING && srckind != FROM_NOWHERE && srckind != FROM_FILE) {
        ASSERT_SY(srckind == FROM_STRING || srckind == FROM_NOWHERE || srckind == FROM_FILE);
        inchan_sy = nullptr;
        return nullptr;
    }
    inchanrec_sy* chan = newchannel(srckind);
    inchan_sy = chan;
    if (srckind == FROM_STRING) {
        chan->start = chan->cursor = source ? source : "";
        // Known from the start, so that the text's rest is at hand to the token readers.
        chan->length = static_cast<int64_t>(std::strlen(chan->start));
        chan->name = newstr_ut("");
    } else if (srckind == FROM_FILE) {
        if (!openfile(chan, source ? source : "", mode ? mode : "r")) return failopen(chan);
    }
    return chan;
}

// The stream is made over a duplicate of the descriptor, so closing the channel never
// closes the caller's.
inchanrec_sy* reopeninchan_sy(int filenumber, const char* name, const char* mode) {
    if (!mode) mode = "r";
    if (!name) name = "";
    inchanrec_sy* chan = newchannel(FROM_FILE);
    inchan_sy = chan;
    int copy = filenumber >= 0 ? fcntl(filenumber, F_DUPFD_CLOEXEC, 0) : -1;
    FILE* file = copy >= 0 ? fdopen(copy, mode) : nullptr;
    if (!file) {
        if (copy >= 0) close(copy);
        showerror_sy(ERROR_SY(basicreport::CantReopen), filenumber, name,
                     accessword(mode));
        return failopen(chan);
    }
    struct stat info;
    chan->file = file;
    chan->bytewise = !(fstat(copy, &info) == 0 && S_ISREG(info.st_mode));
    chan->borrowed = true;
    chan->name = newstr_ut(name);
    return chan;
}

int closeinchan_sy(inchanrec_sy** holder, const char** cursor) {
    if (!holder || !*holder) return 0;
    inchanrec_sy* chan = *holder;
    int result = 0;
    if (chan->srckind == FROM_STRING && cursor) *cursor = chan->cursor;
    if (chan->srckind == FROM_FILE && chan->file) {
        // Leaves a borrowed descriptor's offset just after what was read, not after the
        // read-ahead.
        if (chan->borrowed) std::fflush(inchanstream_sy(chan));
        result = std::fclose(chan->file);
    }
    if (inchan_sy == chan) inchan_sy = nullptr;
    freechannel(chan);
    *holder = nullptr;
    return result;
}

int64_t inchanlength_sy(inchanrec_sy* chan) {
    if (!chan) return -1;
    if (chan->srckind == FROM_STRING && chan->length < 0)
        chan->length = static_cast<int64_t>(std::strlen(chan->start));
    return chan->length;
}

FILE* inchanstream_sy(inchanrec_sy* chan) {
    if (!chan || chan->srckind != FROM_FILE || !chan->file) return nullptr;
    if (chan->buflen > 0) {
        fseeko(chan->file, chan->bufstart + static_cast<int64_t>(chan->bufpos), SEEK_SET);
        dropreadahead(chan);
    }
    return chan->file;
}

double inchanfraction_sy(inchanrec_sy* chan) {
    int64_t length = inchanlength_sy(chan);
    if (length < 0 || chan->srckind == FROM_NOWHERE) return -1;
    inposn_sy read = channelposn(chan);
    if (read < 0) return -1;
    if (length == 0) return 1;
    return static_cast<double>(read) / static_cast<double>(length);
}

// ---- Positions and lines ----

inposn_sy getinposn_sy(inposn_sy* posn) {
    inposn_sy here = 0;
    if (inchanreadable_sy()) {
        here = channelposn(inchan_sy);
        if (here < 0) {
            ASSERT_SY(here >= 0);
            here = 0;
        }
    }
    if (posn) *posn = here;
    return here;
}

bool setinposn_sy(const inposn_sy* posn) {
    if (!inchanreadable_sy() || ASSERT_GIVES_UP_SY(posn) || !posn) return false;
    inchanrec_sy* chan = inchan_sy;
    if (chan->srckind == FROM_STRING) {
        if (*posn < 0 || *posn > inchanlength_sy(chan)) {
            internalerror_sy(INTERNAL_SY(basicreport::PositionPastFile));
            return false;
        }
        chan->cursor = chan->start + *posn;
        return true;
    }
    if (seekfile(chan, *posn)) return true;
    int cause = errno;
    if (cause == EINVAL) internalerror_sy(INTERNAL_SY(basicreport::PositionPastFile));
    showerror_sy(ERROR_SY(basicreport::FileProblem), cause);
    return false;
}

int64_t inlinenum_sy(const inposn_sy* posn) {
    if (!inchanreadable_sy()) return 0;
    inchanrec_sy* chan = inchan_sy;
    inposn_sy where = posn ? *posn : channelposn(chan);
    if (chan->srckind == FROM_STRING && (where < 0 || where > inchanlength_sy(chan))) {
        ASSERT_SY(where >= 0 && where <= inchanlength_sy(chan));
        where = std::clamp<inposn_sy>(where, 0, inchanlength_sy(chan));
    }
    return linenum(chan, where);
}

// ---- Characters ----
// An unreadable channel reads as the end of input, so that no caller's loop runs on.

namespace {
// Passes the blanks at hand (a file's read-ahead, a string's rest); true when a byte that
// starts no comment follows them there, which is then where skipping blanks and comments stops.
bool skipreadaheadblanks(inchanrec_sy* chan) {
    const char *p, *end;
    if (!readahead_sy(chan, &p, &end)) return false;
    while (p < end && isblankbyte_sy(static_cast<unsigned char>(*p))) ++p;
    takereadahead_sy(chan, p);
    return p < end && !(commentchar_sy && *p == commentchar_sy);
}
}  // namespace

int nextchar_sy() {
    if (!inchanreadable_sy()) return -1;
    textsource_sy src{false};
    if (skipreadaheadblanks(inchan_sy)) return src.get();
    return nextsignificant_sy(src);
}

int peekchar_sy() {
    if (!inchanreadable_sy()) return -1;
    textsource_sy src{false};
    return src.peek();
}

void advancechar_sy() {
    if (!inchanreadable_sy()) return;
    textsource_sy src{false};
    src.get();
}

void ungetchar_sy(int c) {
    if (c == 0 || !inchanreadable_sy()) return;
    textsource_sy src{false};
    src.unget(c);
}

void skipspace_sy() {
    if (!inchanreadable_sy() || skipreadaheadblanks(inchan_sy)) return;
    textsource_sy src{false};
    skipblanks_sy(src);
}

int nextcharorline_sy() {
    if (!inchanreadable_sy()) return -1;
    textsource_sy src{false};
    skipblanks_sy(src, true);
    int c = src.get();
    return c == '\r' ? '\n' : c;
}

// Looks ahead: the stream's end-of-file flag tells only that the read-ahead reached the end.
bool atinend_sy() {
    if (!inchanreadable_sy()) return true;
    textsource_sy src{false};
    return src.atend();
}

int32_t readblock_sy(char* buf, int32_t n) {
    ASSERT_OR_RETURN_SY(buf && n >= 0, 0);
    buf[0] = '\0';
    if (!inchanreadable_sy()) return 0;
    inchanrec_sy* chan = inchan_sy;
    int32_t count = 0;
    if (chan->srckind == FROM_FILE) {
        count = readfileblock(chan, buf, n);
        if (count < n && std::ferror(chan->file)) {
            showerror_sy(ERROR_SY(basicreport::CantReadFrom), chan->name);
            count = 0;
        }
    } else {
        while (count < n && *chan->cursor) buf[count++] = *chan->cursor++;
    }
    buf[count] = '\0';
    return count;
}

// ---- String cursor ----

void scanspace_sy() {
    ASSERT_OR_RETURN_SY(scancur_sy);
    textsource_sy src{true};
    skipblanks_sy(src);
}

bool scanatend_sy() { return !scancur_sy || !*scancur_sy; }

void scanbackup_sy(bool flag) {
    if (flag && scancur_sy) --scancur_sy;
}

void scanunread_sy(const char* p, const char* q) {
    if (!scancur_sy) return;
    scancur_sy -= (q > p ? q - p : p - q) + 1;
}
