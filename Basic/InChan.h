// Input channel: the one current text source, a string in memory or an open file, with its
// characters, positions, line numbers and the skipping of white space and comments. A
// string channel's cursor never passes its text's NUL, and the text stays as it is while
// the channel is open; a channel's line starts are ascending and never rebuilt; a channel
// owns its name copy, line starts and (unless borrowed) its stream. The string cursor
// `scancur_sy` serves the equation parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Source kinds. A channel of kind FROM_NOWHERE has no source: open and close accept it,
// every reading operation refuses it.
constexpr int32_t FROM_STRING = 0;
constexpr int32_t FROM_NOWHERE = 1;
constexpr int32_t FROM_FILE = 2;

// A position of the current channel: the byte offset of a file, or the cursor's offset
// from the start of a string.
using inposn_sy = int64_t;

struct inchanrec_sy {
    int32_t srckind;
    const char* cursor;   // FROM_STRING: the next character to read
    const char* start;    // FROM_STRING: the beginning of the text
    FILE* file;           // FROM_FILE: the open stream
    char* name;           // owned copy of the path; "" for a string
    int64_t length;       // characters of the source; -1 until known (a string's from its opening)
    bool borrowed;        // the stream's descriptor belongs to the caller
    int64_t* linestarts;  // offsets at which lines begin, built on demand
    size_t numlinestarts;
    size_t linestartcap;
    // FROM_FILE: the bytes read ahead of the reading position, in blocks, so that a
    // character costs no call into the C library. buf[0] starts at stream offset
    // `bufstart`; the stream itself stands at bufstart + buflen.
    char* buf;
    size_t bufcap;
    size_t buflen;
    size_t bufpos;      // the next byte to read
    int64_t bufstart;
    bool bufended;      // the stream had no more to give after buflen
    bool bytewise;      // not a regular file: a pipe's bytes are taken as they arrive
    bool bufaltered;    // a character put back differs from the file's, so the buffer is no copy of it
};

// The current channel; NULL when none.
extern inchanrec_sy* inchan_sy;

// Punctuation sets: 256-byte tables, 1 for a punctuation character. `punctchars_sy` is the
// current one; readers that install another put the old pointer back when they finish.
extern char* punctchars_sy;
extern char* defaultpunct_sy;  // the 32 ASCII punctuation characters other than '_'
extern char* listpunct_sy;     // "(),"

// Comment opener and the second character of a line comment. A zero second character
// makes every '/' start a line comment.
extern char commentchar_sy;
extern char linecommentchar_sy;

// The growing buffer of `parsenewstring_sy`.
struct scratchrec_sy {
    char* buf;
    size_t capacity;
};
extern scratchrec_sy* parsescratch_sy;

// The string cursor of the scan operations: a pointer into a NUL-terminated text that the
// caller owns.
extern const char* scancur_sy;

// ---- Module ----

void initparse_sy(bool start);

// ---- Opening and closing ----

// Makes a new channel current (the previous current one is not saved) and returns it, or
// NULL with no current channel after showing why. For FROM_STRING source is the text (NULL
// reads as ""), for FROM_FILE a path opened with the C mode.
inchanrec_sy* openinchan_sy(const char* source, const char* mode, int32_t srckind);
// A current FROM_FILE channel over an already open descriptor, which stays the caller's.
inchanrec_sy* reopeninchan_sy(int filenumber, const char* name, const char* mode);
// Frees *chan and sets it to NULL (and inchan_sy when it was current). A string channel
// hands back its cursor through `cursor` when given. Returns 0 or the stream's close
// failure; the record is freed either way.
int closeinchan_sy(inchanrec_sy** chan, const char** cursor = nullptr);
int64_t inchanlength_sy(inchanrec_sy* chan);
// A file channel's stream, moved to the channel's reading position (what was read ahead
// is given up), for callers that go on with the stream itself; NULL for other channels.
FILE* inchanstream_sy(inchanrec_sy* chan);
// Fraction already read, for progress displays; -1 when it cannot be told.
double inchanfraction_sy(inchanrec_sy* chan);

// ---- Positions and lines (current channel) ----

// Stores (when posn is given) and returns the current position.
inposn_sy getinposn_sy(inposn_sy* posn);
// Returns to a position got before; false after reporting why not.
bool setinposn_sy(const inposn_sy* posn);
// 1-based line of the position (NULL: the current one); LF, CR and CR LF each end a line.
// Throws -4035 when the file's stream reports a read error.
int64_t inlinenum_sy(const inposn_sy* posn);

// ---- Characters (current channel; -1 is the end of input, characters are 0..255) ----

int nextchar_sy();
int peekchar_sy();
void advancechar_sy();
void ungetchar_sy(int c);
void skipspace_sy();
int nextcharorline_sy();
bool atinend_sy();
// Reads up to n raw characters into buf (room for n + 1) and a NUL; returns the count.
int32_t readblock_sy(char* buf, int32_t n);

// ---- String cursor ----

void scanspace_sy();
bool scanatend_sy();
void scanbackup_sy(bool flag);
void scanunread_sy(const char* p, const char* q);

// ---- Shared reading head ----
// A reading head over either the current channel or the scan cursor, so that the token
// readers of both keep one set of lexical rules. The channel must be readable (checked
// by the public operations before they make a head).

struct textsource_sy {
    // Where the head can be put back to: a channel position, or the scan cursor.
    struct mark {
        inposn_sy posn;
        const char* scanptr;
    };

    bool scan;  // reads scancur_sy instead of inchan_sy

    // A channel's next byte comes straight from a file's read-ahead or a string's text;
    // everything else (refills, a string's end, the scan cursor) goes the long way.
    int get() {
        if (!scan) {
            inchanrec_sy* chan = inchan_sy;
            if (chan->srckind == FROM_FILE) {
                if (chan->bufpos < chan->buflen) return static_cast<unsigned char>(chan->buf[chan->bufpos++]);
            } else if (chan->srckind == FROM_STRING && *chan->cursor) {
                return static_cast<unsigned char>(*chan->cursor++);
            }
        }
        return getslow();
    }
    int peek() {
        if (!scan) {
            const inchanrec_sy* chan = inchan_sy;
            if (chan->srckind == FROM_FILE) {
                if (chan->bufpos < chan->buflen) return static_cast<unsigned char>(chan->buf[chan->bufpos]);
            } else if (chan->srckind == FROM_STRING && *chan->cursor) {
                return static_cast<unsigned char>(*chan->cursor);
            }
        }
        return peekslow();
    }
    int getslow();
    int peekslow();
    void unget(int c);
    bool atend();
    bool fromfile() const;
    mark here() const;
    void backto(const mark& m);
    // The position a parse error names; the scan cursor has no channel position and gives 0.
    inposn_sy errposn() const;
};

// The bytes at hand and not yet given: [*from, *to), what a file channel has read ahead or
// the rest of a string channel's text (up to its NUL). Readers that take a whole token from
// them at once, when the token ends inside them, move the reading position with
// takereadahead_sy; every other case goes through the reading head, whose rules those
// readers keep. False when nothing is at hand.
inline bool readahead_sy(const inchanrec_sy* chan, const char** from, const char** to) {
    if (!chan) return false;
    if (chan->srckind == FROM_FILE) {
        if (chan->bufpos >= chan->buflen) return false;
        *from = chan->buf + chan->bufpos;
        *to = chan->buf + chan->buflen;
        return true;
    }
    if (chan->srckind != FROM_STRING || chan->cursor >= chan->start + chan->length) return false;
    *from = chan->cursor;
    *to = chan->start + chan->length;
    return true;
}
inline void takereadahead_sy(inchanrec_sy* chan, const char* upto) {
    if (chan->srckind == FROM_FILE)
        chan->bufpos = static_cast<size_t>(upto - chan->buf);
    else
        chan->cursor = upto;
}

// True when the current channel can be read; otherwise reports the failed assertion.
bool inchanreadable_sy();
// A blank between tokens: white space, or a NUL byte inside a file (a string's NUL is its
// end and never reaches a reader), which would otherwise stand as an empty word and take
// the next character with it.
bool isblankbyte_sy(int c);
// Skips white space and comments; with `lineends` LF and CR count as significant.
void skipblanks_sy(textsource_sy& src, bool lineends = false);
// Skips white space and comments, then consumes and returns the next character.
int nextsignificant_sy(textsource_sy& src);
