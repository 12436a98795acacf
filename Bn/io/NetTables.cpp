// Table and list readers of the text net file. One table algorithm runs over either the
// input channel or a parser object through `tablesource`, which supplies the characters,
// words and the messages of its kind. A table is allocated whole before any entry is read
// (its size checked in 64 bits first) and handed over only when every entry was read.

#include "Bn/io/NetTables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "Basic/BasicReports.h"
#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "Bn/core/ConditionText.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetRead.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateValues.h"
#include "NetModel/TableLayout.h"

namespace {

// Longest word of a table entry, and of an escape word inside a probability vector.
constexpr int32_t ENTRY_WORD_LEN = 1024;
constexpr int32_t ESCAPE_WORD_LEN = 30;
// How far from 1 the sum of a row of probabilities read from text may be from rounding.
constexpr double ROUNDED_SUM_TOLERANCE = 1e-4;
// Tables are indexed by int: no table may hold this many entries.
constexpr int64_t MAX_TABLE_ENTRIES = INT32_MAX;

char lastunknown[PARSE_ERR_TEXT_LEN + 1];

// A blank between a table's tokens, a NUL byte of the file included, as the word readers
// take it.
bool isblankchar(char c) { return isblankbyte_sy(static_cast<unsigned char>(c)); }

const char* nodename(const bnode* node) {
    return node && node->var.name ? node->var.name : "";
}

// The faults of a table's text; each source words them in its own reports.
enum class tablefault {
    PARENT_NOT_DISCRETE,
    NOT_DISCRETE,
    TOO_MANY_OPENS,
    UNEXPECTED_PUNCT,
    PROB_FLAGS,
    TOO_FEW_PROBS,
    UNKNOWN_ESCAPE,
    UNKNOWN_STATE,
    TOO_FEW_CLOSES,
    TOO_MANY_ITEMS,
    TOO_MANY_CLOSES,
    TOO_FEW_ENTRIES,
    MISSING_COMMA,
    EXTRA_CLOSE,
};

// What a table message names besides the node.
struct tablemsg {
    int32_t count = 0;
    int32_t expected = 0;
    const char* text = ""; // the word, punctuation, phrase or parent name it is about
    const char* config = "";
};

// ---- Sources ----

// The characters a number word may hold.
constexpr char NUMBER_CHAR_LIST[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 'e', 'E', '+', '-'};
constexpr std::array<bool, 256> NUMBER_CHARS = [] {
    std::array<bool, 256> chars{};
    for (const char c : NUMBER_CHAR_LIST) chars[static_cast<unsigned char>(c)] = true;
    return chars;
}();


// Characters and words of a vector's source.
class vectorsource {
  public:
    virtual ~vectorsource() = default;
    virtual int peek() = 0;
    virtual int get() = 0;
    virtual int32_t word(char* buf, int32_t maxchars) = 0;
    virtual bool ispunct(int c) = 0;
    // A malformed list: -192 unclosed, -189 missing comma, -194 stray punctuation.
    virtual void listerror(int32_t code, int c) = 0;
    virtual void escapeerror(const char* word) = 0;
    virtual int32_t strictness() = 0;
    // From the start of an item, takes plain numbers and the commas after them where the
    // source has them at hand, as the item-by-item reading would: stores them from
    // row[count] on (at most n in all) and gives the count reached, with *closed when the
    // list's end follows the last one taken. Anything else is left for that reading.
    virtual int32_t plainitems(float*, int32_t, int32_t count, char, bool* closed) {
        *closed = false;
        return count;
    }
    // Takes the punctuation character c each time it comes next, blanks before it, at most
    // `most` times, where the source has it at hand, as peeking and getting would; gives how
    // many were taken. Whatever else comes is left for peeking and getting.
    virtual int32_t takeeach(char, int32_t) { return 0; }
    // The characters at hand, [*from, *to), when they may be read as plain rows: numbers,
    // blanks and "(),", none of which opens a comment or is taken otherwise than as peeking
    // and getting would take it. False when there are none or they may not.
    virtual bool plainathand(const char**, const char**) { return false; }
    // The reading position moves on to `upto`, within what plainathand gave.
    virtual void take(const char*) {}
    // A real or special word; a malformed one is recorded as an error of the source.
    virtual double real(const char* word) = 0;
    // The same for a float: beyond the float range it is as illegal as a malformed number.
    virtual float realfloat(const char* word) = 0;
};

class channelvector : public virtual vectorsource {
  public:
    int peek() override {
        if (const char* at = nextathand()) return static_cast<unsigned char>(*at);
        skipspace_sy();
        return peekchar_sy();
    }
    int get() override {
        if (const char* at = nextathand()) {
            takereadahead_sy(inchan_sy, at + 1);
            return static_cast<unsigned char>(*at);
        }
        return nextchar_sy();
    }
    int32_t word(char* buf, int32_t maxchars) override { return parseword_sy(buf, maxchars); }
    bool ispunct(int c) override { return c >= 0 && c < 256 && punctchars_sy && punctchars_sy[c]; }
    void listerror(int32_t code, int c) override {
        if (code == PE_ILLEGAL_PUNCT)
            setparseerrchar_sy(code, static_cast<char>(c));
        else
            setparseerr_sy(code, nullptr);
    }
    double real(const char* word) override { return wordtoreal_sy(word); }
    float realfloat(const char* word) override { return wordtofloat_sy(word); }
    void escapeerror(const char* word) override {
        ParseError_bn(ERROR_SY(netfilereport::UnknownEscape), word);
    }
    int32_t strictness() override { return liststrictness_sy; }
    int32_t plainitems(float* row, int32_t n, int32_t count, char terminator, bool* closed) override;
    bool plainathand(const char** from, const char** to) override {
        if (!readahead_sy(inchan_sy, from, to) || !numberwordsplain(punctchars_sy, commentchar_sy)) return false;
        const char comment = commentchar_sy;
        return ispunct(',') && ispunct(')') && comment != '(' && comment != ')' && comment != ',';
    }
    void take(const char* upto) override { takereadahead_sy(inchan_sy, upto); }
    int32_t takeeach(char c, int32_t most) override {
        const char *p, *end;
        if (!readahead_sy(inchan_sy, &p, &end)) return 0;
        int32_t taken = 0;
        for (; taken < most; ++p, ++taken) {
            while (p < end && isblankchar(*p)) ++p;
            if (p == end || *p != c) break;
            takereadahead_sy(inchan_sy, p + 1);
        }
        return taken;
    }

  private:
    // Whether no character of a number word is punctuation or opens a comment: judged once
    // for the punctuation table and comment character a table is read with.
    bool numberwordsplain(const char* punct, char comment) {
        if (punct != judgedpunct_ || comment != judgedcomment_ || !judged_) {
            judged_ = true;
            judgedpunct_ = punct;
            judgedcomment_ = comment;
            numberwordsplain_ = !(comment && NUMBER_CHARS[static_cast<unsigned char>(comment)]);
            if (punct)
                for (const char c : NUMBER_CHAR_LIST)
                    if (punct[static_cast<unsigned char>(c)]) numberwordsplain_ = false;
        }
        return numberwordsplain_;
    }

    bool judged_ = false;
    const char* judgedpunct_ = nullptr;
    char judgedcomment_ = 0;
    bool numberwordsplain_ = false;

    // The punctuation between a table's numbers is mostly at hand: passes the blanks
    // before it there and gives where it is, as skipping blanks would leave the channel.
    // NULL when what is at hand ends first or a comment may start, which the channel's own
    // readers take.
    static const char* nextathand() {
        const char *p, *end;
        if (!readahead_sy(inchan_sy, &p, &end)) return nullptr;
        while (p < end && isblankchar(*p)) ++p;
        if (p == end || (commentchar_sy && *p == commentchar_sy)) return nullptr;
        takereadahead_sy(inchan_sy, p);
        return p;
    }
};

class parservector : public virtual vectorsource {
  public:
    explicit parservector(parser* p) : p_(p) {}
    int peek() override {
        const int c = p_->peekchar();
        return c == p_->endchar() ? -1 : c;
    }
    int get() override {
        const int c = p_->nextchar();
        return c == p_->endchar() ? -1 : c;
    }
    int32_t word(char* buf, int32_t maxchars) override { return p_->getword(buf, maxchars); }
    bool ispunct(int c) override {
        const int taken = p_->getpunct();
        if (taken) p_->unget(taken);
        return taken != 0 && taken == c;
    }
    double real(const char* word) override {
        double x = UNDEF_DBL;
        if (rept* bad = strtoreal_sy(word, &x)) refusenumber(bad);
        return x;
    }
    float realfloat(const char* word) override {
        float x = UNDEF_FLT;
        rept* bad = strtofloat_sy(word, &x);
        // A foreign file's cell is never the infinity of our own files: its word is refused
        // as a number past the float range is, not read as the largest float.
        if (!bad && (x == INFINITY_FLT || x == NEG_INFINITY_FLT)) {
            char quote[PARSE_ERR_TEXT_LEN + 1];
            clipquote_sy(word, quote);
            bad = makeerror_sy(ERROR_SY(basicreport::NotANumberAtAll), quote);
            x = UNDEF_FLT;
        }
        if (bad) refusenumber(bad);
        return x;
    }
    void listerror(int32_t code, int c) override {
        errored_ = true;
        if (code == PE_MISSING_CLOSE_PAREN)
            parsererr_sy(p_, code, "missing close parenthesis");
        else if (code == PE_MISSING_COMMA)
            parsererr_sy(p_, code, "missing comma");
        else if (code == PE_TOO_FEW_ELEMENTS)
            parsererr_sy(p_, code, "too few elements in list");
        else if (code == PE_TOO_MANY_ELEMENTS)
            parsererr_sy(p_, code, "too many elements in list");
        else
            parsererr_sy(p_, code, "illegal punctuation '%c'", c);
    }
    void escapeerror(const char* word) override {
        parserwarn_sy(p_, WARNING_SY(netfilereport::ParsedUnknownEscape), word);
    }
    int32_t strictness() override { return p_->syntax ? p_->syntax->strictness : 2; }

  protected:
    bool errored_ = false; // an error of the list or a number was reported

  private:
    // A number's report, made where no place is known, is placed where the word was read,
    // so that it gives its line.
    void refusenumber(rept* bad) {
        errored_ = true;
        if (!bad->IsPermanent() && bad->posn < 0) bad->posn = p_->getposn();
        p_->addcontext(bad);
    }

    parser* p_;
};

// A table's source: a vector source that also reports, defers and refuses.
class tablesource : public virtual vectorsource {
  public:
    // A parse error the source holds: reports it and gives true.
    virtual bool failed() = 0;
    virtual void message(tablefault fault, const bnode* node, bool flat, const tablemsg& m) = 0;
    virtual void outofmemory(const bnode* node, double bytes) = 0;
    virtual void defer() = 0;
    virtual void refuse() = 0;
};

const char* fieldname() {
    const int32_t field = ParseState_bn_.curfield;
    return field >= 0 && field < NUM_NODE_FIELDS_bn ? NodeFieldNames_bn[field] : "??";
}

class channelsource : public channelvector, public tablesource {
  public:
    bool failed() override {
        if (abortstate_ut >= 0 || abortstate_ut <= USER_ABORT) return abortstate_ut == USER_ABORT;
        ReportParseContext_bn();
        return true;
    }
    void message(tablefault fault, const bnode* node, bool flat, const tablemsg& m) override;
    void outofmemory(const bnode* node, double bytes) override {
        NOMEMORY_SY(netfilereport::TableMemory, bytes, nodename(node));
    }
    void defer() override { DeferNodeStatement_bn(); }
    void refuse() override { RefuseNodeStatement_bn(); }
};

void channelsource::message(tablefault fault, const bnode* node, bool flat, const tablemsg& m) {
    const char* flatword = flat ? "FLAT " : "";
    const char* block = BlockWord_bn();
    const char* name = nodename(node);
    const long line = ParseLine_bn();
    using namespace netfilereport;
    switch (fault) {
    case tablefault::PARENT_NOT_DISCRETE:
        ParseError_bn(ERROR_SY(TableParentNotDiscrete), block, name, fieldname(), m.text, line);
        break;
    case tablefault::NOT_DISCRETE:
        ParseError_bn(ERROR_SY(TableNotDiscrete), block, name, fieldname(), line);
        break;
    case tablefault::TOO_MANY_OPENS:
        ParseError_bn(ERROR_SY(TableTooManyOpens), m.count, m.expected, flatword, fieldname(),
                      m.config, block, name, line);
        break;
    case tablefault::UNEXPECTED_PUNCT:
        ParseError_bn(ERROR_SY(TableUnexpectedPunct), m.text, flatword, fieldname(), m.config,
                      block, name, line);
        break;
    case tablefault::PROB_FLAGS:
        ParseError_bn(ERROR_SY(TableProbFlags), m.text, fieldname(), m.config, block, name, line);
        break;
    case tablefault::TOO_FEW_PROBS:
        ParseError_bn(ERROR_SY(TableTooFewProbs), fieldname(), m.config, block, name, line);
        break;
    case tablefault::UNKNOWN_ESCAPE:
        ParseError_bn(ERROR_SY(TableUnknownEscape), m.text, fieldname(), m.config, block, name,
                      line);
        break;
    case tablefault::UNKNOWN_STATE:
        ParseError_bn(ERROR_SY(TableUnknownState), m.text, fieldname(), m.config, block, name,
                      line);
        break;
    case tablefault::TOO_FEW_CLOSES:
        ParseError_bn(ERROR_SY(TableTooFewCloses), m.count, m.expected, flatword, fieldname(),
                      m.config, block, name, line);
        break;
    case tablefault::TOO_MANY_ITEMS:
        ParseError_bn(ERROR_SY(TableTooManyItems), flatword, fieldname(), m.config, block, name,
                      line);
        break;
    case tablefault::TOO_MANY_CLOSES:
        ParseError_bn(ERROR_SY(TableTooManyCloses), m.expected, flatword, fieldname(), m.config,
                      block, name, line);
        break;
    case tablefault::TOO_FEW_ENTRIES:
        ParseError_bn(ERROR_SY(TableTooFewEntries), fieldname(), m.config, block, name, line);
        break;
    case tablefault::MISSING_COMMA:
        ParseError_bn(ERROR_SY(TableMissingComma), fieldname(), m.config, block, name, line);
        break;
    case tablefault::EXTRA_CLOSE:
        ParseError_bn(ERROR_SY(TableExtraClose), flatword, fieldname(), block, name, line);
        break;
    }
}

class parsersource : public parservector, public tablesource {
  public:
    explicit parsersource(parser* p) : parservector(p), p_(p) {}
    bool failed() override { return errored_ || abortstate_ut == USER_ABORT; }
    void message(tablefault fault, const bnode* node, bool flat, const tablemsg& m) override;
    void outofmemory(const bnode* node, double bytes) override {
        NOMEMORY_SY(netfilereport::EntryTableMemory, bytes, nodename(node));
    }
    void defer() override {
        ParseState_bn_.FieldDeferred = true;
        p_->skipstatement();
    }
    void refuse() override {
        if (abortstate_ut != USER_ABORT) p_->skipstatement();
    }

  private:
    parser* p_;
};

void parsersource::message(tablefault fault, const bnode* node, bool, const tablemsg& m) {
    const char* name = nodename(node);
    using namespace netfilereport;
    switch (fault) {
    case tablefault::PARENT_NOT_DISCRETE:
        parserwarn_sy(p_, WARNING_SY(EntryParentNotDiscrete), name, m.text);
        break;
    case tablefault::NOT_DISCRETE:
        parserwarn_sy(p_, WARNING_SY(EntryNotDiscrete), name);
        break;
    case tablefault::TOO_MANY_OPENS:
        parserwarn_sy(p_, WARNING_SY(EntryTooManyOpens), m.count, m.expected, name);
        break;
    case tablefault::UNEXPECTED_PUNCT:
        parserwarn_sy(p_, WARNING_SY(EntryUnexpectedPunct), m.text, m.config, name);
        break;
    case tablefault::PROB_FLAGS:
        parserwarn_sy(p_, WARNING_SY(EntryProbFlags), m.text, m.config, name);
        break;
    case tablefault::TOO_FEW_PROBS:
        parserwarn_sy(p_, WARNING_SY(EntryTooFewProbs), m.config, name);
        break;
    case tablefault::UNKNOWN_ESCAPE:
        parserwarn_sy(p_, WARNING_SY(EntryUnknownEscape), m.text, m.config, name);
        break;
    case tablefault::UNKNOWN_STATE:
        parserwarn_sy(p_, WARNING_SY(EntryUnknownState), m.text, m.config, name);
        break;
    case tablefault::TOO_FEW_CLOSES:
        parserwarn_sy(p_, WARNING_SY(EntryTooFewCloses), m.count, m.expected, m.config, name);
        break;
    case tablefault::TOO_MANY_ITEMS:
        parserwarn_sy(p_, WARNING_SY(EntryTooManyItems), m.config, name);
        break;
    case tablefault::TOO_MANY_CLOSES:
        parserwarn_sy(p_, WARNING_SY(EntryTooManyCloses), m.expected, m.config, name);
        break;
    case tablefault::TOO_FEW_ENTRIES:
        parserwarn_sy(p_, WARNING_SY(EntryTooFewEntries), m.config, name);
        break;
    case tablefault::MISSING_COMMA:
        parserwarn_sy(p_, WARNING_SY(EntryMissingComma), m.config, name);
        break;
    case tablefault::EXTRA_CLOSE:
        parserwarn_sy(p_, WARNING_SY(EntryExtraClose), m.config, name);
        break;
    }
}

float itemvalue(vectorsource& src, const char* text) {
    if (text[0] == '\0') return UNDEF_FLT;
    if (strcmp(text, "0") == 0) return 0.0f;
    return src.realfloat(text);
}

bool endsat(int c, char terminator) {
    return c == ')' || (terminator && c == terminator);
}

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

constexpr double DECIMAL_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The rest of a plain decimal whose digits summed to `mantissa`, scaled by ten to `scale`:
// its exponent, if any, from p on, and the exact value, as the scanners below describe it.
const char* scaleddecimal(const char* p, const char* end, uint64_t mantissa, int32_t scale, float* value,
                          bool* exact) {
    constexpr int32_t MAX_POWER = 22;
    constexpr uint64_t MAX_EXACT = uint64_t{1} << 53;
    if (mantissa > MAX_EXACT) return p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        if (p == end || !isdigitchar(*p)) return p;
        int32_t exponent = 0;
        for (; p < end && isdigitchar(*p); ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > 1000) return p;
        }
        scale += negative ? -exponent : exponent;
    }
    if (mantissa == 0) {
        *value = 0.0f;
        *exact = true;
        return p;
    }
    if (scale < -MAX_POWER || scale > MAX_POWER) return p;
    const double x = scale < 0 ? static_cast<double>(mantissa) / DECIMAL_POWERS[-scale]
                               : static_cast<double>(mantissa) * DECIMAL_POWERS[scale];
    *value = static_cast<float>(x);
    *exact = true;
    return p;
}

// Reads a plain decimal [digits][.digits][e[sign]digits] with a digit before any point or
// exponent from p on, and gives where it stops. *value gets its value, and *exact is true,
// when it is exact enough to need no general conversion: at most 2^53 as a whole number of
// its digits, scaled by at most 22 powers of ten. Both the number and the power are exact
// doubles then, so one multiplication or division rounds to the same nearest double as the
// general conversion would find, and that double to the same float. Anything else (signs,
// long mantissas, wide exponents, malformed forms) is left to the general conversion with
// its reports. This one takes its digits one at a time, keeping count of the significant
// ones, for numbers of more digits than a sum of them may hold.
const char* scandecimalbydigit(const char* p, const char* end, float* value, bool* exact) {
    constexpr int32_t MAX_SIGNIFICANT = 16;
    *exact = false;
    if (p == end || !isdigitchar(*p)) return p;
    uint64_t mantissa = 0;
    int32_t significant = 0, scale = 0;
    for (; p < end && isdigitchar(*p); ++p) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        significant += mantissa != 0;
        if (significant > MAX_SIGNIFICANT) return p;
    }
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !isdigitchar(*p)) return p;
        for (; p < end && isdigitchar(*p); ++p) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            significant += mantissa != 0;
            --scale;
            if (significant > MAX_SIGNIFICANT) return p;
        }
    }
    return scaleddecimal(p, end, mantissa, scale, value, exact);
}

// The digits from p on, up to end, taken into *sum (times ten for each): where they stop.
// Eight that stand in a row are taken at once.
const char* takedigits(const char* p, const char* end, uint64_t* sum) {
    uint64_t value = *sum;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ZEROS = 0x3030303030303030u, HIGH = 0xF0F0F0F0F0F0F0F0u, SIXES = 0x0606060606060606u;
        while (end - p >= 8) {
            uint64_t chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            // Every byte a digit: 0x30 to 0x39, whose high half stays 3 when 6 is added.
            if ((chunk & HIGH) != ZEROS || ((chunk + SIXES) & HIGH) != ZEROS) break;
            chunk -= ZEROS;  // the first digit in the lowest byte
            chunk = (chunk * 10 + (chunk >> 8)) & 0x00FF00FF00FF00FFu;
            chunk = (chunk * 100 + (chunk >> 16)) & 0x0000FFFF0000FFFFu;
            chunk = (chunk * 10000 + (chunk >> 32)) & 0x00000000FFFFFFFFu;
            value = value * 100000000u + chunk;
            p += 8;
        }
    }
    for (; p < end && isdigitchar(*p); ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    *sum = value;
    return p;
}

// scandecimalbydigit, the same numbers exact alike, for the common number of at most 19
// digits, which their sum holds whole: any more are read by that one.
const char* scandecimal(const char* p, const char* end, float* value, bool* exact) {
    constexpr ptrdiff_t MAX_SUMMED_DIGITS = 19;
    *exact = false;
    if (p == end || !isdigitchar(*p)) return p;
    const char* const start = p;
    uint64_t mantissa = 0;
    p = takedigits(p, end, &mantissa);
    ptrdiff_t digits = p - start;
    int32_t scale = 0;
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !isdigitchar(*p)) return p;
        const char* const fraction = p;
        p = takedigits(p, end, &mantissa);
        digits += p - fraction;
        if (digits <= MAX_SUMMED_DIGITS) scale = -static_cast<int32_t>(p - fraction);
    }
    if (digits > MAX_SUMMED_DIGITS) return scandecimalbydigit(start, end, value, exact);
    return scaleddecimal(p, end, mantissa, scale, value, exact);
}

// A table is mostly numbers and commas: taking them straight from the characters at hand
// spares the calls per character. An item is taken whole or not at all, so the
// item-by-item reading goes on from where this stops with the same position and reports.
int32_t channelvector::plainitems(float* row, int32_t n, int32_t count, char terminator, bool* closed) {
    *closed = false;
    const char *p, *end;
    if (!readahead_sy(inchan_sy, &p, &end)) return count;
    // Read once: the row's stores could alias them for all the compiler knows.
    const char* const punct = punctchars_sy;
    const char comment = commentchar_sy;
    inchanrec_sy* const chan = inchan_sy;
    const auto ispunctchar = [punct](char c) { return punct && punct[static_cast<unsigned char>(c)]; };
    // A number word runs over these characters unless one of them is punctuation or opens a
    // comment here; then every word is read by the general way.
    if (!numberwordsplain(punct, comment)) return count;
    const auto isplain = [](char c) { return NUMBER_CHARS[static_cast<unsigned char>(c)]; };
    // A one-digit entry right before its comma or the list's end, the zeros and ones of
    // most tables, is its digit (both are punctuation whenever a number word is plain).
    const bool commaends = ispunctchar(','), closeends = ispunctchar(')');
    for (;;) {
        while (p < end && isblankchar(*p)) ++p;
        if (end - p >= 2 && isdigitchar(p[0]) && ((p[1] == ',' && commaends) || (p[1] == ')' && closeends))) {
            if (count < n) row[count] = static_cast<float>(p[0] - '0');
            ++count;
            if (p[1] == ')') {
                takereadahead_sy(chan, p + 1);
                *closed = true;
                return count;
            }
            p += 2;
            takereadahead_sy(chan, p);
            continue;
        }
        const char* word = p;
        float value = 0;
        bool exact = false;
        p = scandecimal(p, end, &value, &exact);
        if (p < end && isplain(*p)) {
            exact = false;
            while (p < end && isplain(*p)) ++p;
        }
        const char* wordend = p;
        const auto length = static_cast<int32_t>(wordend - word);
        // The word must end where a word read alone would: at a blank or punctuation.
        if (length == 0 || length > NUMBER_WORD_LEN || p == end) return count;
        if (!isblankchar(*p) && !ispunctchar(*p)) return count;
        while (p < end && isblankchar(*p)) ++p;
        if (p == end || (*p != ',' && !endsat(*p, terminator))) return count;
        // The word is taken with one blank after it, as a word read alone is.
        if (exact) {
            if (count < n) row[count] = value;
        } else {
            char text[NUMBER_WORD_LEN + 1];
            std::memcpy(text, word, static_cast<size_t>(length));
            text[length] = '\0';
            takereadahead_sy(chan, isblankchar(*wordend) ? wordend + 1 : wordend);
            if (count < n) row[count] = itemvalue(*this, text);
        }
        ++count;
        if (*p != ',') {
            takereadahead_sy(chan, p);
            *closed = true;
            return count;
        }
        takereadahead_sy(chan, ++p);
    }
}

// Reads the items of a list whose "(" was consumed, up to (not past) its ")" or the
// terminator: at most n are stored (an empty item is undefined); returns how many stood.
int32_t readitems(vectorsource& src, float* row, int32_t n, char terminator) {
    // A number is read whole, however long: cut, it would be another number.
    char text[ENTRY_WORD_LEN + 1];
    int32_t count = 0;
    if (endsat(src.peek(), terminator)) return 0;
    for (;;) {
        bool closed = false;
        count = src.plainitems(row, n, count, terminator, &closed);
        if (closed) return count;
        int c = src.peek();
        text[0] = '\0';
        if (c >= 0 && !src.ispunct(c)) src.word(text, ENTRY_WORD_LEN);
        if (count < n) row[count] = itemvalue(src, text);
        ++count;
        c = src.peek();
        if (endsat(c, terminator)) return count;
        if (c == ',') {
            src.get();
            continue;
        }
        if (c < 0) {
            src.listerror(PE_MISSING_CLOSE_PAREN, c);
            return count;
        }
        if (src.ispunct(c)) {
            src.listerror(PE_ILLEGAL_PUNCT, c);
            return count;
        }
        if (src.strictness() >= 2) {
            src.listerror(PE_MISSING_COMMA, c);
            return count;
        }
    }
}

// Reads and repairs a probability vector; *rawsum (when given) gets the sum of its
// ordinary entries as they were read.
int32_t readprobvector(vectorsource& src, float* row, const bnode* node, char terminator,
                       double* rawsum = nullptr) {
    const int32_t numstates = node ? node->var.numstates : 0;
    int32_t count = 0;
    if (terminator && src.peek() == '@') {
        char word[ESCAPE_WORD_LEN + 1];
        src.word(word, ESCAPE_WORD_LEN);
        float x = UNDEF_FLT;
        if (strcmp(word, "@imposs") == 0)
            x = IMPOSS_FLT;
        else if (strcmp(word, "@undef") != 0)
            src.escapeerror(word);
        if (numstates > 0) row[0] = x;
        count = 1;
    } else {
        count = readitems(src, row, numstates, terminator);
    }
    int32_t flags = 0;
    if (count != numstates) {
        flags = PROB_TOO_MANY;
        if (count < numstates) {
            const float fill = count > 0 && row[0] == IMPOSS_FLT ? IMPOSS_FLT : UNDEF_FLT;
            for (int32_t s = count; s < numstates; ++s)
                row[s] = fill;
            flags = PROB_TOO_FEW;
        }
    }
    if (rawsum) {
        *rawsum = 0;
        for (int32_t i = 0; i < numstates; ++i)
            if (row[i] >= 0) *rawsum += row[i];
    }
    return numstates > 0
               ? flags | FixProbVector_bn(row, numstates, RenormaliseUnlessPrinted_bn(row, numstates))
               : flags;
}

// ---- The table algorithm ----

bool istabletype(TypeCode dtype) {
    return dtype == INT_TYPE || dtype == SHORT_TYPE || dtype == FLOAT_TYPE || dtype == DOUBLE_TYPE;
}
bool isstatetype(TypeCode dtype) {
    return dtype == INT_TYPE || dtype == SHORT_TYPE;
}

size_t elementsize(TypeCode dtype) {
    switch (dtype) {
    case INT_TYPE:
        return sizeof(int32_t);
    case SHORT_TYPE:
        return sizeof(int16_t);
    case FLOAT_TYPE:
        return sizeof(float);
    default:
        return sizeof(double);
    }
}

// One entry's value: a state, a real, or a row of reals.
struct entryvalue {
    intstate state = 0;
    double real = 0;
};

class tablereader {
  public:
    tablereader(tablesource& src, TypeCode dtype, bool vectors, bnode* node, char** names,
                int32_t numnames, bool probabilities, bool flat)
        : src_(src), dtype_(dtype), vectors_(vectors), node_(node), names_(names),
          numnames_(numnames), probabilities_(probabilities), flat_(flat) {}
    ~tablereader() { freemem_ut(table_); }
    tablereader(const tablereader&) = delete;
    tablereader& operator=(const tablereader&) = delete;

    // The table read, handed over; NULL after deferral or refusal.
    void* read();

  private:
    bool prerequisites();
    bool allocate();
    bool readentries();
    bool readplainrows(float* row, int32_t* depth);
    bool readvalue(entryvalue* value, float* row);
    bool readscalar(entryvalue* value, bool states);
    bool readflatrow(float* row);
    bool checkprobrow(int32_t flags, double rawsum);
    bool readstate(const char* word, intstate* state);
    bool readcloses(int32_t expected, int32_t* depth);
    bool readcomma(int32_t expected);
    void store(int64_t first, int64_t count, const entryvalue& value, const float* row);
    void fail(tablefault fault, tablemsg m = tablemsg());
    std::string configtext();

    tablesource& src_;
    TypeCode dtype_;
    bool vectors_;
    bnode* node_;
    char** names_;
    int32_t numnames_;
    bool probabilities_;
    bool flat_;
    int32_t numparents_ = 0;
    int32_t perrow_ = 1;
    int64_t numconfigs_ = 1;
    void* table_ = nullptr;
    std::vector<intstate> config_;
};

std::string tablereader::configtext() {
    CharBuf text;
    if (numparents_ > 0) ConditionText_bn(config_.data(), node_, &text);
    return std::string(text.c_str());
}

void tablereader::fail(tablefault fault, tablemsg m) {
    const std::string config = configtext();
    m.config = config.c_str();
    src_.message(fault, node_, flat_, m);
    src_.refuse();
}

bool tablereader::prerequisites() {
    const int need = CheckTableFields_bn(node_, vectors_);
    if (need == 1) {
        src_.defer();
        return false;
    }
    if (need != 0 || src_.failed()) {
        src_.refuse();
        return false;
    }
    for (int32_t p = 0; p < node_->preds.count; ++p) {
        const bnode* parent = node_->preds.items[p];
        if (parent && parent->var.numstates > 0) continue;
        tablemsg m;
        m.text = nodename(parent);
        fail(tablefault::PARENT_NOT_DISCRETE, m);
        return false;
    }
    if (vectors_ && node_->var.numstates <= 0) {
        fail(tablefault::NOT_DISCRETE);
        return false;
    }
    return true;
}

bool tablereader::allocate() {
    numparents_ = node_->preds.count;
    perrow_ = vectors_ ? node_->var.numstates : 1;
    // Counted in 64 bits, saturating: a table that can't be indexed is refused unallocated.
    int64_t entries = perrow_;
    numconfigs_ = 1;
    for (int32_t p = 0; p < numparents_; ++p) {
        const int64_t states = node_->preds.items[p]->var.numstates;
        numconfigs_ = numconfigs_ > MAX_TABLE_ENTRIES ? numconfigs_ : numconfigs_ * states;
        entries = entries > MAX_TABLE_ENTRIES ? entries : entries * states;
    }
    const double bytes = static_cast<double>(entries) * static_cast<double>(elementsize(dtype_));
    if (entries >= MAX_TABLE_ENTRIES || numconfigs_ >= MAX_TABLE_ENTRIES) {
        // The true size, for the message, may be beyond what the saturated count says.
        double full = static_cast<double>(perrow_) * static_cast<double>(elementsize(dtype_));
        for (int32_t p = 0; p < numparents_; ++p)
            full *= node_->preds.items[p]->var.numstates;
        src_.outofmemory(node_, full);
        src_.refuse();
        return false;
    }
    table_ = trynewmem_ut(static_cast<size_t>(bytes) > 0 ? static_cast<size_t>(bytes) : 1);
    if (!table_) {
        src_.outofmemory(node_, bytes);
        src_.refuse();
        return false;
    }
    config_.assign(static_cast<size_t>(numparents_), 0);
    return true;
}

bool tablereader::readstate(const char* word, intstate* state) {
    tablemsg m;
    m.text = word;
    if (word[0] == '#') {
        int32_t number = 0;
        if (rept* bad = strtoint_sy(word + 1, &number)) {
            deleterept_sy(bad);
            fail(tablefault::UNKNOWN_STATE, m);
            return false;
        }
        *state = number; // kept as given: the net's checks judge it later
        return true;
    }
    if (names_ && names_ != NADDR &&
        ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'))) {
        for (int32_t s = 0; s < numnames_; ++s) {
            if (names_[s] && strcmp(names_[s], word) == 0) {
                *state = s;
                return true;
            }
        }
    }
    fail(tablefault::UNKNOWN_STATE, m);
    return false;
}

// The flags of a repaired probability row that make it refused (0 for a row that is kept).
int32_t seriousflags(int32_t flags, double rawsum) {
    int32_t serious = flags & ~(PROB_IMPOSS | PROB_UNDEF | PROB_SUM_ZERO);
    // Probabilities written with a few digits don't sum to 1 exactly: such a row has
    // been divided out already and is kept, where refusing would lose the whole table.
    if (serious == PROB_SUM_NOT_ONE && std::fabs(rawsum - 1) <= ROUNDED_SUM_TOLERANCE) serious = 0;
    return serious;
}

// Judges a repaired probability row by its flags; false (reported, refused) for a bad one.
bool tablereader::checkprobrow(int32_t flags, double rawsum) {
    const int32_t serious = seriousflags(flags, rawsum);
    if (serious == PROB_TOO_FEW) {
        fail(tablefault::TOO_FEW_PROBS);
        return false;
    }
    if (serious != 0) {
        char phrase[PROB_FLAGS_TEXT_LEN];
        tablemsg m;
        m.text = ProbFlagsText_bn(serious, true, phrase, sizeof phrase);
        fail(tablefault::PROB_FLAGS, m);
        return false;
    }
    return true;
}

// A FLAT table's vector has no parentheses of its own: its entries stand between the
// commas of the one list.
bool tablereader::readflatrow(float* row) {
    double rawsum = 0;
    for (int32_t e = 0; e < perrow_; ++e) {
        entryvalue value;
        if ((e > 0 && !readcomma(0)) || !readscalar(&value, false)) return false;
        row[e] = dbltoflt_ut(value.real);
        if (row[e] >= 0) rawsum += row[e];
    }
    return !probabilities_ ||
           checkprobrow(FixProbVector_bn(row, perrow_, RenormaliseUnlessPrinted_bn(row, perrow_)), rawsum);
}

bool tablereader::readvalue(entryvalue* value, float* row) {
    if (vectors_ && flat_) return readflatrow(row);
    if (vectors_ && probabilities_) {
        double rawsum = 0;
        const int32_t flags = readprobvector(src_, row, node_, 0, &rawsum);
        if (src_.failed()) {
            src_.refuse();
            return false;
        }
        return checkprobrow(flags, rawsum);
    }
    if (vectors_) {
        const int32_t count = readitems(src_, row, perrow_, 0);
        if (count != perrow_ && !src_.failed())
            src_.listerror(count < perrow_ ? PE_TOO_FEW_ELEMENTS : PE_TOO_MANY_ELEMENTS, 0);
        if (src_.failed()) {
            src_.refuse();
            return false;
        }
        return true;
    }
    return readscalar(value, isstatetype(dtype_));
}

bool tablereader::readscalar(entryvalue* value, bool states) {
    if (src_.peek() < 0) {
        fail(tablefault::TOO_FEW_ENTRIES);
        return false;
    }
    char word[ENTRY_WORD_LEN + 1];
    src_.word(word, ENTRY_WORD_LEN);
    if (word[0] == '@') {
        const bool imposs = strcmp(word, "@imposs") == 0, undef = strcmp(word, "@undef") == 0;
        if (!imposs && !undef) {
            tablemsg m;
            m.text = word;
            fail(tablefault::UNKNOWN_ESCAPE, m);
            return false;
        }
        if (states)
            value->state = imposs ? IMPOSS_STATE : UNDEF_STATE;
        else if (dtype_ == DOUBLE_TYPE && !vectors_)
            value->real = imposs           ? IMPOSS_DBL
                          : probabilities_ ? static_cast<double>(UNDEF_FLT)
                                           : UNDEF_DBL;
        else
            value->real = imposs ? IMPOSS_FLT : UNDEF_FLT;
        return true;
    }
    if (states) return readstate(word, &value->state);
    // Vectors and float tables keep floats: a number beyond their range is refused here.
    const bool floats = vectors_ || dtype_ == FLOAT_TYPE;
    value->real = floats ? static_cast<double>(src_.realfloat(word)) : src_.real(word);
    if (src_.failed()) {
        src_.refuse();
        return false;
    }
    return true;
}

void tablereader::store(int64_t first, int64_t count, const entryvalue& value, const float* row) {
    for (int64_t i = first; i < first + count; ++i) {
        for (int32_t e = 0; e < perrow_; ++e) {
            const int64_t at = i * perrow_ + e;
            switch (dtype_) {
            case INT_TYPE:
                static_cast<int32_t*>(table_)[at] = value.state;
                break;
            case SHORT_TYPE:
                static_cast<int16_t*>(table_)[at] = static_cast<int16_t>(value.state);
                break;
            case FLOAT_TYPE:
                static_cast<float*>(table_)[at] = vectors_ ? row[e] : dbltoflt_ut(value.real);
                break;
            default:
                static_cast<double*>(table_)[at] =
                    vectors_ ? static_cast<double>(row[e]) : value.real;
            }
        }
    }
}

bool tablereader::readcloses(int32_t expected, int32_t* depth) {
    const int32_t quick = src_.takeeach(')', expected);
    *depth -= quick;
    for (int32_t i = quick; i < expected; ++i) {
        if (src_.peek() == ')') {
            src_.get();
            --*depth;
            continue;
        }
        tablemsg m;
        m.count = i;
        m.expected = expected;
        fail(i > 0 ? tablefault::TOO_FEW_CLOSES : tablefault::TOO_MANY_ITEMS, m);
        return false;
    }
    return true;
}

bool tablereader::readcomma(int32_t expected) {
    if (src_.takeeach(',', 1) == 1) return true;
    const int c = src_.peek();
    if (c == ',') {
        src_.get();
        return true;
    }
    tablemsg m;
    m.expected = expected;
    if (c == ')') {
        fail(tablefault::TOO_MANY_CLOSES, m);
    } else if (c == ';' || c < 0) {
        fail(tablefault::TOO_FEW_ENTRIES, m);
    } else if (liststrictness_sy > 1) {
        fail(tablefault::MISSING_COMMA, m);
    } else {
        return true; // read as if the comma were there
    }
    return false;
}

// Most probability tables are written in full: every row at the full depth, of plain
// numbers. From the top of the entry loop, this takes such rows while they stand whole at
// hand, each as the entry-by-entry reading would take it, and leaves the loop's depth and
// configuration after the last one taken. It stops before the first entry that is not
// such a row (a comment, a shallower entry, a special word, a number for the general
// conversion, a row the checks refuse, the end of what is at hand), which that reading
// then takes with its reports; true when the table is complete.
bool tablereader::readplainrows(float* row, int32_t* depth) {
    const char *p, *end;
    if (!src_.plainathand(&p, &end)) return false;
    const auto blanks = [end](const char* q) {
        while (q < end && isblankchar(*q)) ++q;
        return q;
    };
    const int32_t depthlimit = numparents_ + 1;
    const int32_t n = perrow_;
    int64_t at = ConfigIndex_bn(node_->preds, config_.data());
    for (;; ++at) {
        const char* q = p;
        for (int32_t level = *depth; level < depthlimit; ++level) {
            q = blanks(q);
            if (q == end || *q != '(') return false;
            ++q;
        }
        for (int32_t e = 0;; ++e) {
            q = blanks(q);
            if (e == n || q == end) return false;
            if (end - q >= 2 && isdigitchar(q[0]) && (q[1] == ',' || q[1] == ')')) {
                row[e] = static_cast<float>(q[0] - '0');
                ++q;
            } else {
                const char* word = q;
                bool exact = false;
                q = scandecimal(q, end, &row[e], &exact);
                // The word ends where a word read alone would, at a blank or punctuation.
                if (!exact || q == end || q - word > NUMBER_WORD_LEN || NUMBER_CHARS[static_cast<unsigned char>(*q)] ||
                    !(isblankchar(*q) || *q == ',' || *q == ')' || src_.ispunct(static_cast<unsigned char>(*q))))
                    return false;
                q = blanks(q);
                if (q == end) return false;
            }
            if (*q == ',') {
                ++q;
                continue;
            }
            if (*q != ')' || e + 1 != n) return false;
            break;
        }
        double rawsum = 0;
        for (int32_t e = 0; e < n; ++e)
            if (row[e] >= 0) rawsum += row[e];
        if (seriousflags(FixProbVector_bn(row, n, RenormaliseUnlessPrinted_bn(row, n)), rawsum) != 0) return false;
        std::memcpy(static_cast<float*>(table_) + at * n, row, static_cast<size_t>(n) * sizeof(float));
        const int32_t carry = ConfigCarryLength_bn(config_.data(), node_->preds);
        for (int32_t c = 0; c < carry; ++c) {
            q = blanks(q);
            if (q == end || *q != ')') return false;
            ++q;
        }
        if (carry - 1 == numparents_) {
            src_.take(q);
            *depth = 0;
            return true;
        }
        q = blanks(q);
        if (q == end || *q != ',') return false;
        p = q + 1;
        src_.take(p);
        *depth = depthlimit - carry;
        NextConfig_bn(config_.data(), node_->preds);
    }
}

bool tablereader::readentries() {
    const int32_t depthlimit = flat_ ? 1 : numparents_ + (vectors_ ? 1 : 0);
    std::vector<float> row(static_cast<size_t>(perrow_));
    int32_t depth = 0;
    bool wrapped = false; // a lone value of a table without levels may stand in parentheses
    const bool plainrows = vectors_ && probabilities_ && !flat_ && dtype_ == FLOAT_TYPE;
    for (bool first = true;; first = false) {
        if (src_.failed()) {
            src_.refuse();
            return false;
        }
        if (plainrows && readplainrows(row.data(), &depth)) return true;
        int32_t opened = src_.takeeach('(', INT32_MAX);
        while (src_.peek() == '(') {
            src_.get();
            ++opened;
        }
        depth += opened;
        if (depthlimit == 0 && first && depth == 1) {
            wrapped = true;
            depth = 0;
        }
        if (depth > depthlimit) {
            tablemsg m;
            m.count = depth;
            m.expected = depthlimit;
            fail(tablefault::TOO_MANY_OPENS, m);
            return false;
        }
        const int c = src_.peek();
        if (c >= 0 && c != '"' && src_.ispunct(c)) {
            const char text[2] = {static_cast<char>(c), 0};
            tablemsg m;
            m.text = text;
            fail(tablefault::UNEXPECTED_PUNCT, m);
            return false;
        }
        // The trailing parents this entry covers, and so the configurations it fills.
        const int32_t covered = flat_                              ? 0
                                : depthlimit - depth > numparents_ ? numparents_
                                                                   : depthlimit - depth;
        const int32_t leading = numparents_ - covered;
        int64_t fills = 1;
        for (int32_t p = leading; p < numparents_; ++p)
            fills *= node_->preds.items[p]->var.numstates;
        entryvalue value;
        if (!readvalue(&value, row.data())) return false;
        bndlist firstparents; // a view of the leading parents: never grown or freed
        firstparents.items = node_->preds.items;
        firstparents.count = firstparents.capacity = leading;
        const int64_t at = ConfigIndex_bn(node_->preds, config_.data());
        // A shallower entry covers whole blocks of the trailing parents: met in the middle
        // of one, it would spill into the next or past the table's end.
        if (at % fills != 0 || at + fills > numconfigs_) {
            fail(tablefault::TOO_MANY_ITEMS);
            return false;
        }
        store(at, fills, value, row.data());
        const bool last = at + fills >= numconfigs_;
        const int32_t carry = ConfigCarryLength_bn(config_.data(), firstparents);
        const int32_t levels = carry - 1;
        const int32_t closes = flat_ ? (last ? 1 : 0) : vectors_ ? carry : levels;
        if (!readcloses(closes, &depth)) return false;
        if (wrapped && !readcloses(1, &depth)) return false;
        if (flat_ ? last : levels == leading) return true;
        if (!readcomma(closes)) return false;
        NextConfig_bn(config_.data(), firstparents);
    }
}

void* tablereader::read() {
    if (ASSERT_GIVES_UP_SY(istabletype(dtype_)) || !node_) return nullptr;
    if (!prerequisites() || !allocate() || !readentries()) return nullptr;
    if (src_.peek() == ')') {
        fail(tablefault::EXTRA_CLOSE);
        return nullptr;
    }
    void* table = table_;
    table_ = nullptr;
    return table;
}

void readtable(tablesource& src, void** out, TypeCode dtype, bool vectors, bnode* node,
               char** names, int32_t numnames, bool probabilities, bool flat) {
    if (out) *out = nullptr;
    void* table =
        tablereader(src, dtype, vectors, node, names, numnames, probabilities, flat).read();
    if (out)
        *out = table;
    else
        freemem_ut(table);
}

// ---- Probability vectors ----

// ---- Node-name lists ----

bnode* findnode(const char* name, const bndlist* list) {
    if (!list) return nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        if (node && node->var.name && strcmp(node->var.name, name) == 0) return node;
    }
    return nullptr;
}

// The first node of that name in the lists, in their order. When they are the owner's
// three lists its name table gives the same answer without a search.
bnode* findnodein(const char* name, const bnet* owner, const bndlist* first,
                  const bndlist* second, const bndlist* third) {
    bnode* node = nullptr;
    if (owner && TableNodeNamed_bn(name, owner, &node)) return node;
    node = findnode(name, first);
    if (!node) node = findnode(name, second);
    if (!node) node = findnode(name, third);
    return node;
}

void keepunknown(const char* name) {
    strncpy(lastunknown, name, PARSE_ERR_TEXT_LEN);
    lastunknown[PARSE_ERR_TEXT_LEN] = '\0';
}

} // namespace

// ---- Tables ----

int CheckTableFields_bn(bnode* node, bool vectors) {
    if (!NodeFieldStatus_bn(node)) return 0;
    const auto need = [&](bnode* of, int field) { return NeedNodeField_bn(of, field); };
    for (int field :
         {static_cast<int>(DISCRETE_FIELD), vectors ? static_cast<int>(NUMSTATES_FIELD) : -1,
          static_cast<int>(NUMPARENTS_FIELD), static_cast<int>(PARENTS_FIELD)}) {
        if (field < 0) continue;
        if (const int result = need(node, field)) return result;
        if (ParseStopped_bn()) return 2;
    }
    for (int32_t p = 0; p < node->preds.count; ++p) {
        bnode* parent = node->preds.items[p];
        if (!parent || !NodeFieldStatus_bn(parent)) continue;
        if (const int result = need(parent, NUMSTATES_FIELD)) return result;
        if (ParseStopped_bn()) return 2;
    }
    return 0;
}

void ReadNodeTable_bn(void** out, TypeCode dtype, bool vectors, bnode* node, char** names,
                      int32_t numnames, bool probabilities, bool flat) {
    channelsource src;
    readtable(src, out, dtype, vectors, node, names, numnames, probabilities, flat);
}

void ParseNodeTable_bn(parser* source, void** out, TypeCode dtype, bool vectors, bnode* node,
                       char** names, int32_t numnames, bool probabilities, bool flat) {
    parsersource src(source);
    readtable(src, out, dtype, vectors, node, names, numnames, probabilities, flat);
}

int32_t ReadProbVector_bn(float* row, const bnode* node, char terminator) {
    channelvector src;
    return readprobvector(src, row, node, terminator);
}

int32_t ParseProbVector_bn(parser* source, float* row, const bnode* node, char terminator) {
    parservector src(source);
    return readprobvector(src, row, node, terminator);
}

// ---- Node-name lists ----

void ReadNodeNameList_bn(bndlist* list, char opened, int mode, const bndlist* first,
                         const bndlist* second, const bndlist* third, const bnet* owner) {
    if (ASSERT_GIVES_UP_SY(list)) return;
    list->clear();
    if (!opened) {
        if (abortstate_ut < 0 && abortstate_ut > USER_ABORT) ReportParseContext_bn();
        const int c = parsepunct_sy();
        if (c != '(') {
            setparseerrchar_sy(PE_ILLEGAL_PUNCT, static_cast<char>(c));
            list->freearray();
            return;
        }
    }
    const inposn_sy start = getinposn_sy(nullptr);
    bool unknownseen = false;
    char word[ENTRY_WORD_LEN + 1];
    for (;;) {
        const int32_t len = parseword_sy(word, ENTRY_WORD_LEN);
        const int delim = parsepunct_sy();
        if (len > 0) {
            bnode* node = findnodein(word, owner, first, second, third);
            if (unknownseen) {
                list->add(nullptr);
            } else if (node) {
                list->add(node);
            } else if (mode == 1) {
                keepunknown(word);
                list->add(nullptr);
            } else if (mode == 2) {
                keepunknown(word);
                unknownseen = true;
                list->add(nullptr);
            } else if (mode == 3) {
                keepunknown(word);
                setparseerrtext_sy(PE_UNDEFINED_NODE, word);
                list->freearray();
                return;
            } else {
                keepunknown(word);
            }
        }
        if (delim == ')') break;
        if (delim == ',') continue;
        if (delim != 0) {
            if (liststrictness_sy != 0) {
                setparseerrchar_sy(PE_ILLEGAL_PUNCT, static_cast<char>(delim));
                break;
            }
        } else if (len == 0 || atinend_sy()) {
            // Nothing follows but the end of input: the list is not closed.
            const int64_t posn = start;
            setparseerr_sy(PE_MISSING_CLOSE_PAREN, &posn);
            break;
        } else if (liststrictness_sy == 2) {
            setparseerr_sy(PE_MISSING_COMMA, nullptr);
            break;
        }
    }
    list->trim(2);
    if (unknownseen) setparseerrtext_sy(PE_UNDEFINED_NODE, lastunknown);
}

const char* LastUnknownNodeName_bn() {
    return lastunknown;
}

// ---- Parse-error context ----

int32_t ReportParseContext_bn() {
    if (abortstate_ut >= 0 || abortstate_ut <= USER_ABORT) return abortstate_ut;
    const ParseState_bn& state = ParseState_bn_;
    const bool isnet = state.context == PARSE_NET_HEADER || state.context == PARSE_NET_BODY;
    const bool body = state.context == PARSE_NET_BODY || state.context == PARSE_NODE_BODY;
    std::string context = " in";
    if (body && state.curfield >= 0) {
        const bool known =
            isnet ? state.curfield < NUM_NET_FIELDS_bn : state.curfield < NUM_NODE_FIELDS_bn;
        const char* field = !known  ? "??"
                            : isnet ? NetFieldNames_bn[state.curfield]
                                    : NodeFieldNames_bn[state.curfield];
        context += std::string(" `") + field + "` statement of";
    }
    const char* name =
        isnet ? (state.netparsing && state.netparsing->name ? state.netparsing->name : "")
              : nodename(state.nodeparsing);
    std::string cut = name;
    if (cut.size() > 20) cut = cut.substr(0, 20) + "...";
    context += std::string(" ") + (isnet ? BnetWord_bn : BlockWord_bn()) + " '" + cut + "'";
    return reportparseerr_sy(context.c_str());
}

// ---- Parent state lists ----

intstate* ParseParentStates_bn(const char* text, const bndlist& nodes, const bnode* node,
                               intstate* states, int32_t capacity) {
    const int32_t count = nodes.count;
    intstate* result =
        capacity >= count
            ? states
            : static_cast<intstate*>(newmem_ut(sizeof(intstate) * (count > 0 ? count : 1)));
    const auto give_up = [&]() -> intstate* {
        if (result != states) freemem_ut(result);
        return nullptr;
    };
    const parsersyntax syntax = {listcharclass_sy, nullptr, 0, 0, 2, '('};
    memparser source(&syntax, text ? text : "");
    char word[ESCAPE_WORD_LEN + 1];
    char ordinal[BUF_ordinal_to_str];
    for (int32_t i = 0; i < count; ++i) {
        source.getword(word, ESCAPE_WORD_LEN);
        const int delim = source.getpunct();
        if (word[0] == '\0') {
            if (delim == 0 && source.atend()) {
                if (node)
                    makeerror_sy(ERROR_SY(netfilereport::ParentStatesTooFew), nodename(node), count,
                                 i);
                else
                    makeerror_sy(ERROR_SY(netfilereport::StatesTooFew), count, i);
            } else {
                makeerror_sy(ERROR_SY(netfilereport::StateNameEmpty), ordinalof_sy(i, ordinal));
            }
            return give_up();
        }
        if (strcmp(word, "*") == 0) {
            result[i] = EVERY_STATE;
        } else {
            const intstate state = StateOfName_bn(word, nodes.items[i]);
            if (state == NO_SUCH_STATE) {
                makeerror_sy(ERROR_SY(netfilereport::NoStateNamed), nodename(nodes.items[i]), word);
                return give_up();
            }
            result[i] = state;
        }
        if (delim != ',' && i + 1 < count && delim != 0) {
            makeerror_sy(ERROR_SY(netfilereport::StateNameEmpty), ordinalof_sy(i + 1, ordinal));
            return give_up();
        }
    }
    if (!source.atend()) {
        source.getword(word, ESCAPE_WORD_LEN);
        if (node)
            makeerror_sy(ERROR_SY(netfilereport::ParentStatesTooMany), nodename(node), count, word);
        else
            makeerror_sy(ERROR_SY(netfilereport::StatesTooMany), count, word);
        return give_up();
    }
    return result;
}
