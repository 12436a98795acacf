// Parser objects: input sources (a text in memory or a file), the parser syntax that
// classifies characters, and parsers that read one source each, with their own position,
// syntax, message context and worst report. Sources own their name copy, line starts and
// (unless borrowed) their stream; a parser owns its copy of the name, its line starts and
// its scratch buffer, and borrows the syntax, the context strings and the source's stream.
// Line-start arrays are ascending and only ever appended to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "Basic/BasicReports.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"

// ---- Growable arrays ----

// Sets the capacity of a growable array {items, count, capacity} to exactly n entries,
// keeping its contents (the first n when it holds more). An array with no entries gets a
// fresh block, nothing copied.
template <typename Array> void setcapacity(Array& array, size_t n) {
    using Item = std::remove_reference_t<decltype(*array.items)>;
    if (n == 0) {
        freemem_ut(array.items);
        array.items = nullptr;
    } else if (array.count > 0) {
        array.items = static_cast<decltype(array.items)>(renewmem_ut(array.items, n * sizeof(Item)));
    } else {
        freemem_ut(array.items);
        array.items = static_cast<decltype(array.items)>(newmem_ut(n * sizeof(Item)));
    }
    array.capacity = static_cast<decltype(array.capacity)>(n);
    if (static_cast<size_t>(array.count) > n) array.count = static_cast<decltype(array.count)>(n);
}

// Offsets at which the lines of a source begin, found on demand. `complete` says the
// source was scanned to its end, so no later start remains to be found.
struct linestarts_sy {
    int64_t* items = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    bool complete = false;
};
void freelinestarts_sy(linestarts_sy& lines);

// ---- Character classes ----

// A class table has 256 entries, indexed by the unsigned byte; each entry holds these bits.
using charclass_sy = uint16_t;
constexpr charclass_sy END_CLASS = 1;
constexpr charclass_sy SPACE_CLASS = 2;
constexpr charclass_sy PUNCT_CLASS = 4;
constexpr charclass_sy COMMENT_CLASS = 8;
constexpr charclass_sy QUOTE_CLASS = 16;
constexpr int NUM_CHAR_CLASSES = 256;

// A new table (free it with freemem_ut): NUL is end, the double quote is quote, and space,
// TAB, CR, LF, VT and FF are white space; nothing else is classified.
charclass_sy* newcharclass_sy();
// ORs `bit` into the entry of every character of `chars`.
void setcharclass_sy(const char* chars, int bit, charclass_sy* table);

// Shared tables, made at the module start: a new table, and one with "()," as punctuation.
extern charclass_sy* defaultcharclass_sy;
extern charclass_sy* listcharclass_sy;
void initparser_sy(bool start);

// What a parser treats as white space, punctuation, quotes and comments, and how its lists
// look. The caller owns the record and keeps it alive while its parsers live.
struct parsersyntax {
    charclass_sy* classes;
    charclass_sy* listclasses;  // swapped in while a list is read; NULL for none
    char comment1;              // first character of a line comment, 0 for none
    char comment2;              // its second character; 0: comment1 alone starts one
    int32_t strictness;         // lists: 1 reports illegal punctuation, 2 also a missing comma
    char listopen;              // '(' '[' '{' '<'; ';' no opener, ends at ';'; 0 no brackets
};

// ---- Input sources ----

class parser;

class insource {
  public:
    virtual ~insource();
    void destroy() { delete this; }
    // Closes what the source holds open; 0, or the stream's close failure.
    virtual int close() = 0;
    // Length in bytes, cached; -1 when it cannot be had.
    virtual int64_t size() = 0;
    virtual int64_t tell() = 0;
    virtual bool failed() = 0;
    // A new parser over this source (the caller deletes it, before the source goes).
    virtual parser* newparser(const parsersyntax* syntax) = 0;

    const char* getname() const { return name ? name : ""; }

  protected:
    explicit insource(const char* srcname);
    insource(const insource& other);
    insource& operator=(const insource&) = delete;

    char* name;           // owned; never NULL after construction
    int64_t knownsize;    // -1 until known
    linestarts_sy lines;  // not copied: a copy starts with none
};

// A text in memory that the caller owns and keeps alive; NULL reads as the empty text.
class memsource : public insource {
  public:
    explicit memsource(const char* text, const char* srcname = nullptr);
    memsource(const memsource& other) = default;

    int close() override;
    int64_t size() override;
    int64_t tell() override;
    bool failed() override;
    parser* newparser(const parsersyntax* syntax) override;

    const char* cursor;
    const char* start;
};

// A file opened by name. Construction never throws: a missing file shows -1096, a failed
// open -1097, and the source then answers failed().
class filesource : public insource {
  public:
    filesource(const char* path, const char* mode);
    ~filesource() override;
    filesource(const filesource&) = delete;  // two owners would close one stream twice
    filesource& operator=(const filesource&) = delete;

    int close() override;
    int64_t size() override;
    int64_t tell() override;
    bool failed() override;
    parser* newparser(const parsersyntax* syntax) override;

    FILE* stream;
    bool borrowed;  // the stream is someone else's to close
};

// ---- Parsers ----

// Element kinds of the list readers.
enum listelemkind_sy : int32_t { INT_ELEM = 1, FLOAT_ELEM = 2, STRING_ELEM = 3 };

class parser {
  public:
    explicit parser(const parsersyntax* syn);
    virtual ~parser();
    parser(const parser&) = delete;
    parser& operator=(const parser&) = delete;

    // -- Characters. Characters are 0..255; the end of input is endchar().

    // 0 for a memparser (it stays on its text's NUL), -1 for a fileparser.
    virtual int endchar() const = 0;
    // Skips white space and comments; the next character, left unread.
    int peekchar();
    // Skips white space and comments; the next character, consumed (endchar at the end).
    int nextchar();

    // -- Tokens.

    // Passes input up to and including the next occurrence of s (white space, comments and
    // quoted strings passed as units); s[0], endchar at the end, 0 for an empty s.
    int skippast(const char* s);
    // Skips white space and comments; a punctuation character consumed, else 0.
    int getpunct();
    // Reads one word or quoted string into buf (room for maxchars + 1); at most maxchars
    // characters are kept, the rest consumed and dropped. Returns the length kept.
    int32_t getword(char* buf, int32_t maxchars);
    // getword, then the punctuation character that follows (consumed), else 0.
    int getworddelim(char* buf, int32_t maxchars);
    // Reads raw characters up to the first of `chs` (consumed and returned) or the end
    // (endchar). *strv (capacity *lenstrv, NUL included) receives the text; strv NULL only
    // counts it. Full with enlarge: grows to 2 x capacity + 512; without: the rest is cut.
    // *count (when given) gets the number of characters read.
    int readupto(const char* chs, char** strv, size_t* lenstrv, int64_t* count, bool enlarge);
    // The next word or quoted string as a new string owned by the caller; NULL when none.
    char* getnewstring();
    // Reads the rest of a quoted string whose opening quote was read, decoding escapes, into
    // *strv as readupto stores. Returns the number of characters of the string's text.
    int64_t getquoted(char** strv, size_t* lenstrv, bool enlarge);

    // Skips a bracketed structure; returns the last character read.
    int skipstructure(char open, char close, bool opened);
    // Skips to (not past) the ';' or '}' that ends the statement.
    void skipstatement();
    // Reads a quoted string raw (no escapes) into buf of `capacity`, cut to fit. Throws
    // -4097 when no quoted string follows. Returns the number of characters read.
    int64_t readquoted(char* buf, size_t capacity);

    // -- Raw characters and positions.

    virtual int getrawchar() = 0;
    virtual int peekrawchar() = 0;
    virtual void advancechar() = 0;
    // Puts back the character just read; the end of input is not put back.
    virtual void unget(int c) = 0;
    virtual void backup(int64_t n) = 0;
    const char* srcname() const { return srcname_ ? srcname_ : ""; }
    virtual int64_t getposn() = 0;
    virtual void setposn(int64_t posn) = 0;
    // The 1-based line of posn (-1: the current position), and its 1-based column.
    int64_t linenum(int64_t posn, int64_t* column);
    // Skips white space and comments; true at the end of input.
    bool atend();
    // Throws -4035 (shown) when the source's stream reports a read error.
    virtual void checkerror() = 0;

    // -- Reports with reading context.

    void keepworst(rept* report);
    // Adds the reading context to the report and shows it; throws "Action aborted by user"
    // when the user aborted, else returns abortstate_ut.
    int32_t addcontext(rept* err);

    // -- Lists.

    int32_t getintpair(int32_t* pair);
    int32_t getintarray(int32_t* arr, int32_t n);
    int32_t getfloatarray(float* arr, int32_t n);
    char** getwordlist(int32_t* count, int32_t hownull);
    char** getdelimwords(const char* stops, int32_t* count);
    // *arr is the caller's fixed array of arrlen elements, or (arrlen below maximum) a
    // growing one, started anew when arrlen is 0. Returns the count.
    int32_t getlist(void** arr, int32_t arrlen, int32_t* count, int32_t maximum,
                    size_t elemsize, listelemkind_sy kind);
    int32_t getdelimlist(void** arr, int32_t arrlen, int32_t* count, int32_t maximum,
                         const char* stops, size_t elemsize, listelemkind_sy kind);

    // Message context, borrowed: what kind of object is read, its name, and the field.
    const char* what = nullptr;
    const char* objname = nullptr;
    const char* fieldname = nullptr;
    const parsersyntax* syntax;
    rept* worst = nullptr;  // the most severe report made through this parser
    char* scratch = nullptr;
    size_t scratchcap = 0;

  protected:
    parser(const parsersyntax* syn, const insource& source);

    charclass_sy classof(int c) const;
    // Skips white space and comments by the syntax.
    void skipblanks();
    // The reports of the two parser kinds, and whether a word read into a new string
    // takes the white space that ends it.
    virtual const ReportDef& blockcommenterr() const = 0;
    virtual const ReportDef& nestcommenterr() const = 0;
    virtual const ReportDef& quoteerr() const = 0;
    virtual const ReportDef& scratchmemerr() const = 0;
    virtual bool newstringtakesspace() const = 0;

    // Names the source of a parser built in place over a text.
    void setsrcname(const char* name);

  private:
    enum class commentkind { none, passed, nested };
    // After a comment-start character c: passes a line or block comment, or tells that c
    // opens a nested one (its opener taken), or that c is an ordinary character.
    commentkind commentat(int c);
    void passline();
    void passblockcomment(int64_t after);
    void passnestedcomment(int64_t after);
    int64_t quotedtext(char** strv, size_t* lenstrv, bool enlarge, bool incomment);
    // Grows the scratch buffer; false (reported, command aborted) when memory refuses.
    bool growscratch();
    void scanlines(int64_t posn);

    char* srcname_ = nullptr;  // owned copy of the source's name
    linestarts_sy lines_;
};

// Reads a text in memory in place.
class memparser : public parser {
  public:
    memparser(const parsersyntax* syn, const memsource& source);
    // In place over a text the caller owns (NULL reads as the empty text).
    memparser(const parsersyntax* syn, const char* text, const char* srcname = nullptr);

    int endchar() const override { return 0; }
    int getrawchar() override;
    int peekrawchar() override;
    void advancechar() override;
    void unget(int c) override;
    void backup(int64_t n) override;
    int64_t getposn() override;
    void setposn(int64_t posn) override;
    void checkerror() override {}

  protected:
    const ReportDef& blockcommenterr() const override { return basicreport::TextUnterminatedComment; }
    const ReportDef& nestcommenterr() const override { return basicreport::TextUnterminatedNestComment; }
    const ReportDef& quoteerr() const override { return basicreport::TextUnterminatedQuote; }
    const ReportDef& scratchmemerr() const override { return basicreport::TextScratchMemoryOfParser; }
    bool newstringtakesspace() const override { return false; }

  private:
    const char* start_;
    const char* cursor_;
    int64_t length_ = -1;  // of the text, cached
};

// Reads a file source's stream directly; never closes it (the source does).
class fileparser : public parser {
  public:
    fileparser(const parsersyntax* syn, const filesource& source);

    int endchar() const override { return -1; }
    int getrawchar() override;
    int peekrawchar() override;
    void advancechar() override;
    void unget(int c) override;
    void backup(int64_t n) override;
    int64_t getposn() override;
    void setposn(int64_t posn) override;
    void checkerror() override;

  protected:
    const ReportDef& blockcommenterr() const override { return basicreport::FileUnterminatedComment; }
    const ReportDef& nestcommenterr() const override { return basicreport::FileUnterminatedNestComment; }
    const ReportDef& quoteerr() const override { return basicreport::FileUnterminatedQuote; }
    const ReportDef& scratchmemerr() const override { return basicreport::FileScratchMemory; }
    bool newstringtakesspace() const override { return true; }

  private:
    FILE* stream_;  // NULL for a failed source: reads as the empty text
};

// ---- Reports made through a parser ----

// Set on a report once a parser added its reading context, so that it is never added twice
// (a report is not marked shown while nobody is there to see it); rewriting clears it.
constexpr int32_t READING_CONTEXT_FLAG = 0x40000000;
// Each is made in the current message group, not shown, stamped with a position and given
// the parser's context by addcontext. Past the message caps a standard report comes back,
// untouched.

rept* parsererr_sy(parser* p, int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
rept* parsererrat_sy(parser* p, int64_t posn, int32_t num, const char* fmt, ...)
    PRINTF_LIKE_SY(4, 5);
rept* parserwarn_sy(parser* p, int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
rept* parsernotice_sy(parser* p, int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
// Replaces the report's text (which may be one of the arguments) and adds context anew.
rept* parserrewrite_sy(parser* p, rept* report, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
// A notice limited per number and field name: two in full, a third as "More notices of the
// form: ...", then none (NULL).
rept* parsernoticelimited_sy(parser* p, const char* fieldname, int32_t num, const char* fmt,
                             ...) PRINTF_LIKE_SY(4, 5);
// Adds the parser's context to the first unshown error of the root group; returns it or NULL.
rept* parserlasterr_sy(parser* p);
