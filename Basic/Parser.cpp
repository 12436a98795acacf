// Input sources, character classes, and the character-level half of the parsers: raw
// reading of the two kinds, the skipping of white space and comments by the syntax, and
// line numbers. A memparser's cursor never passes its text's NUL; line starts are only
// appended, and `complete` is set once the scan reached the end of the source.

#include "Basic/Parser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Basic/BasicReports.h"
#include "Basic/File.h"
#include "Basic/Strings.h"

namespace {

// Parsers are built from a source by newparser; a memparser copies the source's pointers and then
// moves on its own, while a fileparser reads through the source's own stream and so shares its
// position. Everything above the raw operations works for both kinds, because the end of input is
// compared with endchar(), 0 or -1. skipblanks peeks, classifies through the syntax's table and
// hands comment starters to commentat. linenum extends a cached list of line starts through
// scanlines, which moves the reading position and puts it back.
constexpr int LF = '\n';
constexpr int CR = '\r';
constexpr int FF = '\f';

// How a parser without a class table classifies: as a fresh table would.
charclass_sy plainclass(int c) {
    if (c == 0) return END_CLASS;
    if (c == '"') return QUOTE_CLASS;
    // The range '\t' to '\r' is 9 to 13: TAB, LF, VT, FF and CR, the same set newcharclass_sy
    // marks.
    if (c == ' ' || (c >= '\t' && c <= '\r')) return SPACE_CLASS;
    return 0;
}

bool writingmode(const char* mode) {
    // "r+" counts as writing too, so a file that is absent passes the missing-file test and is
    // reported when fopen fails.
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, '+'));
}

void appendlinestart(linestarts_sy& lines, int64_t start) {
    // Capacity grows 0, 32, 96, 224 and so on, so a long scan reallocates rarely.
    if (lines.count == lines.capacity) setcapacity(lines, 2 * lines.capacity + 32);
    lines.items[lines.count++] = start;
}
}  // namespace

void freelinestarts_sy(linestarts_sy& lines) {
    freemem_ut(lines.items);
    lines = linestarts_sy{};
}

// ---- Character classes ----

charclass_sy* defaultcharclass_sy = nullptr;
charclass_sy* listcharclass_sy = nullptr;

charclass_sy* newcharclass_sy() {
    auto* table = static_cast<charclass_sy*>(newzeromem_ut(NUM_CHAR_CLASSES, sizeof(charclass_sy)));
    table[0] = END_CLASS;
    table[static_cast<unsigned char>('"')] = QUOTE_CLASS;
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) table[c] = SPACE_CLASS;
    return table;
}

void setcharclass_sy(const char* chars, int bit, charclass_sy* table) {
    if (ASSERT_GIVES_UP_SY(table) || !chars) return;
    // OR-ing lets one character hold several classes: PUNCT_CLASS (4) plus COMMENT_CLASS (8) gives
    // 12, and readers test single bits. The unsigned cast sends byte 0xE9 to entry 233 rather than
    // to a negative index.
    for (const char* p = chars; *p; ++p)
        table[static_cast<unsigned char>(*p)] |= static_cast<charclass_sy>(bit);
}

void initparser_sy(bool start) {
    // Freeing first lets a second start rebuild the tables. A syntax record that still points at
    // an old table must not be used after this call.
    freemem_ut(defaultcharclass_sy);
    freemem_ut(listcharclass_sy);
    defaultcharclass_sy = nullptr;
    listcharclass_sy = nullptr;
    if (!start) return;
    defaultcharclass_sy = newcharclass_sy();
    listcharclass_sy = newcharclass_sy();
    setcharclass_sy("(),", PUNCT_CLASS, listcharclass_sy);
}

// ---- Sources ----

insource::insource(const char* srcname) : name(newstr_ut(srcname ? srcname : "")), knownsize(-1) {}

// The name is duplicated because each destructor frees its own.
insource::insource(const insource& other)
    : name(newstr_ut(other.getname())), knownsize(other.knownsize) {}

insource::~insource() {
    freelinestarts_sy(lines);
    freemem_ut(name);
}

// `cursor` is declared before `start` in the class and so is initialised first; start(cursor)
// relies on that order.
memsource::memsource(const char* text, const char* srcname)
    : insource(srcname), cursor(text ? text : ""), start(cursor) {}

int memsource::close() { return 0; }

int64_t memsource::size() {
    if (knownsize < 0) knownsize = static_cast<int64_t>(std::strlen(start ? start : ""));
    return knownsize;
}

int64_t memsource::tell() { return cursor - start; }

bool memsource::failed() { return false; }

parser* memsource::newparser(const parsersyntax* syntax) { return new memparser(syntax, *this); }

filesource::filesource(const char* path, const char* mode)
    : insource(path), stream(nullptr), borrowed(false) {
    if (!mode) mode = "r";
    bool writing = writingmode(mode);
    int64_t length = filelength_ut(getname());
    if (length == -2) return;  // the disk error was shown while measuring
    // Each early return leaves `stream` NULL, which is what failed() tests.
    if (length < 0) {
        if (!writing) {
            showerror_sy(ERROR_SY(basicreport::FileMissing), getname());
            return;
        }
        length = 0;
    }
    stream = std::fopen(getname(), mode);
    if (!stream) {
        showerror_sy(ERROR_SY(basicreport::CantOpenFileFor), getname(),
                     writing ? "writing" : "reading");
        return;
    }
    knownsize = length;
}

// The close result is dropped here; a caller who needs to know about a failed final write must
// call close() first.
filesource::~filesource() { close(); }

int filesource::close() {
    if (!stream) return 0;
    // A borrowed stream is merely forgotten. Clearing `stream` makes a second close() return 0,
    // but fileparsers keep their own copy of the pointer and must not read after this.
    int result = borrowed ? 0 : std::fclose(stream);
    stream = nullptr;
    return result;
}

int64_t filesource::size() {
    if (knownsize >= 0) return knownsize;
    struct stat info;
    // An open stream is measured through its descriptor, a closed source by name. The max folds
    // filelength_ut's -2 into the one "unknown" value, -1, which is not cached as an answer: the
    // next call tries again.
    if (stream && fstat(fileno(stream), &info) == 0)
        knownsize = static_cast<int64_t>(info.st_size);
    else if (!stream)
        knownsize = std::max<int64_t>(filelength_ut(getname()), -1);
    return knownsize;
}

int64_t filesource::tell() { return stream ? static_cast<int64_t>(ftello(stream)) : -1; }

bool filesource::failed() { return stream == nullptr; }

parser* filesource::newparser(const parsersyntax* syntax) { return new fileparser(syntax, *this); }

// ---- Parsers: construction ----

parser::parser(const parsersyntax* syn) : syntax(syn) {}

parser::parser(const parsersyntax* syn, const insource& source)
    : syntax(syn), srcname_(newstr_ut(source.getname())) {}

parser::~parser() {
    freemem_ut(scratch);
    freemem_ut(srcname_);
    freelinestarts_sy(lines_);
}

// Reading begins at the source's cursor, but positions count from its start, so line numbers refer
// to the whole text.
memparser::memparser(const parsersyntax* syn, const memsource& source)
    : parser(syn, source),
      start_(source.start ? source.start : ""),
      cursor_(source.cursor ? source.cursor : start_) {}

memparser::memparser(const parsersyntax* syn, const char* text, const char* srcname)
    : parser(syn), start_(text ? text : ""), cursor_(start_) {
    if (srcname) setsrcname(srcname);
}

fileparser::fileparser(const parsersyntax* syn, const filesource& source)
    : parser(syn, source), stream_(source.stream) {}

void parser::setsrcname(const char* name) {
    // The old name is freed before the new one is copied, so `name` must not be the pointer
    // srcname() returned.
    freemem_ut(srcname_);
    srcname_ = newstr_ut(name ? name : "");
}

// ---- Raw characters of a text in memory ----

int memparser::getrawchar() {
    // The unsigned cast returns byte 0xFF as 255, not -1. At the NUL the cursor stays, so further
    // calls keep returning 0.
    auto c = static_cast<unsigned char>(*cursor_);
    if (c) ++cursor_;
    return c;
}

int memparser::peekrawchar() { return static_cast<unsigned char>(*cursor_); }

void memparser::advancechar() {
    if (*cursor_) ++cursor_;
}

void memparser::unget(int c) {
    // Reading the NUL did not move the cursor, so putting back 0 must not move it either.
    if (c > 0 && cursor_ > start_) --cursor_;
}

void memparser::backup(int64_t n) {
    if (n > 0) cursor_ -= std::min<int64_t>(n, cursor_ - start_);
}

int64_t memparser::getposn() { return cursor_ - start_; }

void memparser::setposn(int64_t posn) {
    if (length_ < 0) length_ = static_cast<int64_t>(std::strlen(start_));
    // With a text of 10 characters, position 50 lands on offset 10, its NUL.
    cursor_ = start_ + std::clamp<int64_t>(posn, 0, length_);
}

// ---- Raw characters of a file ----

int fileparser::getrawchar() { return stream_ ? std::getc(stream_) : EOF; }

int fileparser::peekrawchar() {
    if (!stream_) return EOF;
    int c = std::getc(stream_);
    if (c != EOF) std::ungetc(c, stream_);
    return c;
}

void fileparser::advancechar() {
    if (stream_) std::getc(stream_);
}

void fileparser::unget(int c) {
    if (!stream_ || c == EOF) return;
    // The C library guarantees only one pushed-back character; when it refuses another, seeking
    // back one byte has the same effect.
    if (std::ungetc(c, stream_) == EOF) backup(1);
}

void fileparser::backup(int64_t n) {
    if (!stream_ || n <= 0) return;
    // From the reported position, which counts pushed-back characters as unread.
    off_t here = ftello(stream_);
    if (here >= 0) fseeko(stream_, std::max<off_t>(here - n, 0), SEEK_SET);
}

int64_t fileparser::getposn() { return stream_ ? static_cast<int64_t>(ftello(stream_)) : 0; }

void fileparser::setposn(int64_t posn) {
    if (stream_) fseeko(stream_, static_cast<off_t>(std::max<int64_t>(posn, 0)), SEEK_SET);
}

void fileparser::checkerror() {
    // getc returns EOF both at the end and on a read error; ferror tells them apart.
    if (!stream_ || !std::ferror(stream_)) return;
    rept* report = showerror_sy(ERROR_SY(basicreport::DiskErrorReading), srcname());
    throwrept_sy(report);
}

// ---- White space and comments ----

charclass_sy parser::classof(int c) const {
    // A fileparser's EOF is negative and must not reach the table, where the mask would turn it
    // into entry 255.
    if (c < 0) return END_CLASS;
    const charclass_sy* table = syntax && syntax->classes ? syntax->classes : defaultcharclass_sy;
    return table ? table[c & 0xFF] : plainclass(c & 0xFF);
}

void parser::skipblanks() {
    int end = endchar();
    for (;;) {
        int c = peekrawchar();
        // This test must precede the one for c == 0: in a memparser 0 is the end, and advancechar
        // would not move past it, so the loop would never finish.
        if (c == end) return;
        charclass_sy cls = classof(c);
        // A NUL byte inside a file is not its end; passing it keeps readers from stalling.
        if ((cls & SPACE_CLASS) || c == 0) {
            advancechar();
            continue;
        }
        if (!(cls & COMMENT_CLASS)) return;
        // The first character is taken so that commentat can peek at the second. For a lone '/'
        // marked as a comment character, commentat answers none and backup(1) leaves it for the
        // reader.
        advancechar();
        commentkind kind = commentat(c);
        if (kind == commentkind::none) {
            backup(1);
            return;
        }
        if (kind == commentkind::nested) passnestedcomment(getposn());
    }
}

parser::commentkind parser::commentat(int c) {
    int d = peekrawchar();
    char comment1 = syntax ? syntax->comment1 : 0;
    char comment2 = syntax ? syntax->comment2 : 0;
    if (comment1 && c == static_cast<unsigned char>(comment1) &&
        (!comment2 || d == static_cast<unsigned char>(comment2))) {
        if (comment2) advancechar();
        passline();
        return commentkind::passed;
    }
    if (c == '/' && d == '*') {
        advancechar();
        passblockcomment(getposn());
        return commentkind::passed;
    }
    if (c == '/' && d == '#') {
        advancechar();
        return commentkind::nested;
    }
    return commentkind::none;
}

void parser::passline() {
    int end = endchar();
    for (;;) {
        int c = getrawchar();
        // A form feed ends a line comment, though scanlines does not start a new line there.
        if (c == end || c == LF || c == FF) return;
        if (c == CR) {
            if (peekrawchar() == LF) advancechar();
            return;
        }
    }
}

void parser::passblockcomment(int64_t after) {
    int end = endchar();
    for (;;) {
        int c = getrawchar();
        if (c == end) {
            parsererrat_sy(this, after, blockcommenterr().num, "%s", blockcommenterr().text);
            return;
        }
        if (c == '*' && peekrawchar() == '/') {
            advancechar();
            return;
        }
    }
}

// Nested comments are counted rather than recursed into, so no depth of nesting in a
// hostile text can exhaust the stack. Inside, white space, comments of every kind and
// quoted strings are passed as units, as the search for "#/" would pass them.
void parser::passnestedcomment(int64_t after) {
    int end = endchar();
    // The caller has taken the outer opener. In "/# a /# b #/ c #/" the depth goes 1, 2, 1, 0.
    int64_t depth = 1;
    while (depth > 0) {
        int c = getrawchar();
        if (c == end) {
            parsererrat_sy(this, after, nestcommenterr().num, "%s", nestcommenterr().text);
            return;
        }
        charclass_sy cls = classof(c);
        if (cls & COMMENT_CLASS) {
            commentkind kind = commentat(c);
            if (kind == commentkind::nested) ++depth;
            // On none, commentat has consumed nothing more, so c is still tested below as a quote
            // or as the '#' of a closer.
            if (kind != commentkind::none) continue;
        }
        if (cls & QUOTE_CLASS)
            quotedtext(nullptr, nullptr, false, true);
        else if (c == '#' && peekrawchar() == '/') {
            advancechar();
            --depth;
        }
    }
}

int parser::peekchar() {
    skipblanks();
    return peekrawchar();
}

int parser::nextchar() {
    skipblanks();
    return getrawchar();
}

// A read error in a file also looks like the end here; checkerror tells the two apart.
bool parser::atend() {
    skipblanks();
    return peekrawchar() == endchar();
}

// ---- Line numbers ----

int64_t parser::linenum(int64_t posn, int64_t* column) {
    checkerror();
    if (posn < 0) posn = getposn();
    if (lines_.count == 0) appendlinestart(lines_, 0);
    if (!lines_.complete && lines_.items[lines_.count - 1] <= posn) scanlines(posn);
    const int64_t* first = lines_.items;
    const int64_t* after = std::upper_bound(first, first + lines_.count, posn);
    size_t index = static_cast<size_t>(after - first) - 1;
    if (column) *column = posn - first[index] + 1;
    return static_cast<int64_t>(index) + 1;
}

// Appends the starts of the lines that follow the last known one, until a start lies
// beyond posn or the source ends; the reading position is put back.
void parser::scanlines(int64_t posn) {
    int64_t saved = getposn();
    int64_t offset = lines_.items[lines_.count - 1];
    setposn(offset);
    int end = endchar();
    for (;;) {
        int c = getrawchar();
        if (c == end) {
            lines_.complete = true;
            break;
        }
        ++offset;
        if (c == CR && peekrawchar() == LF) {
            advancechar();
            ++offset;
        } else if (c != CR && c != LF) {
            continue;
        }
        appendlinestart(lines_, offset);
        // The start beyond posn is stored before stopping; it proves the line holding posn is
        // fully bounded, so linenum needs no new scan for it.
        if (offset > posn) break;
    }
    // The position is restored before checkerror, which may throw.
    setposn(saved);
    checkerror();
}
