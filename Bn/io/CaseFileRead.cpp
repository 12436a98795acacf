// Reading case files: the opener, the header, fields and case lines. Fields are separated
// by runs of white space or by one comma; a quoted field, a likelihood text and every
// comment stop at the end of their line, so one damaged line costs only its own case.
#include "Bn/io/CaseFileRead.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/evidence/Case.h"
#include "Bn/io/NetFileReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "NetModel/StateValues.h"
#include "Face/Messages.h"

namespace {

// Turns the text of a case file into node columns and case values. The header reader gives every
// field position a column entry, and the line reader, one line a call, fills a Case by those same
// positions, so both must step through fields alike. Both take fields from ReadCaseField_bn, whose
// result says that the line has ended: the caller must heed it, since one more call would already
// eat the next line. Depending on the mode, reading can also change the net, by adding nodes or
// states or widening ranges.
constexpr int32_t ACCEPTED_VERSION = 1;
// Where the header reader places the nodes it adds: (100, 30 + 30k).
constexpr int32_t ADDED_NODE_X = 100;
constexpr int32_t ADDED_NODE_Y = 30;

bool islineend(int c) { return c == '\n' || c == '\r'; }
bool isblankchar(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

// Makes the channel current for one reader call and puts the previous one back.
class currentchannel {
  public:
    // The source objects in these functions read from the global inchan_sy, so a reader that is
    // handed a channel must install it first. Restoring in the destructor covers early returns and
    // exceptions too, and lets readers nest: ReadCaseLine_bn holds one of these while each
    // ReadCaseField_bn call makes its own.
    explicit currentchannel(inchanrec_sy* chan) : saved_(inchan_sy) { inchan_sy = chan; }
    ~currentchannel() { inchan_sy = saved_; }
    currentchannel(const currentchannel&) = delete;
    currentchannel& operator=(const currentchannel&) = delete;

  private:
    inchanrec_sy* saved_;
};

// Consumes the line end just read as `c` (a CR LF pair whole).
void finishlineend(textsource_sy& src, int c) {
    if (c == '\r' && src.peek() == '\n') src.get();
}

// Skips white space and comments within the line: a line comment stops before its line
// end, so that the end still closes the line it belongs to.
void skipinline(textsource_sy& src) {
    for (;;) {
        int c = src.peek();
        if (isblankchar(c)) {
            src.get();
            continue;
        }
        if (c != '/') return;
        src.get();
        const int next = src.peek();
        // The slash goes back in either case: if no comment follows, it is the first character of
        // a field, and if a block comment follows, the shared reader must see its opener whole.
        src.unget(c);
        if (next == '/') {
            while (src.peek() != -1 && !islineend(src.peek())) src.get();
            continue;
        }
        if (next != '*' && next != '#') return;
        // A block comment: the shared reader passes over it.
        const inposn_sy before = getinposn_sy(nullptr);
        skipblanks_sy(src, true);
        // Without progress the loop would meet the same slash again and never finish.
        if (getinposn_sy(nullptr) == before) return;
    }
}

// Reads up to `close` (not kept) or the end of the line; true when the line ended.
bool readupto(textsource_sy& src, int close, std::string* field, bool keep) {
    for (;;) {
        const int c = src.get();
        if (c == -1) return true;
        if (islineend(c)) {
            finishlineend(src, c);
            return true;
        }
        if (c == close) return false;
        if (keep) field->push_back(static_cast<char>(c));
    }
}

// What follows a field: white space, at most one comma, comments. True when the line ended.
bool skipseparator(textsource_sy& src) {
    bool comma = false;
    for (;;) {
        skipinline(src);
        const int c = src.peek();
        // A file that ends right after a comma still owes an empty last field, which the next read
        // delivers together with the end.
        if (c == -1) return !comma;
        if (islineend(c)) {
            // After a comma the line end is left for an empty last field.
            if (comma) return false;
            src.get();
            finishlineend(src, c);
            return true;
        }
        if (c != ',' || comma) return false;
        src.get();
        comma = true;
    }
}

// A lone space can only come from a quoted field, as an unquoted one stops at white space.
bool ismissingtext(const std::string& f) {
    return f.empty() || f == " " || f == "*" || f == "?";
}

// The first character decides. ReadCaseLine_bn turns such a field into "*", so the node's value is
// read as missing and not reported as an unknown state.
bool islikelihoodtext(const std::string& f) {
    return !f.empty() && (f[0] == '(' || f[0] == '<' || f[0] == '>' || f[0] == '~');
}

// A real number and nothing else, finite and no special value.
bool readnumber(const char* text, double* x) {
    if (!text[0]) return false;
    char* end = nullptr;
    errno = 0;
    const double read = strtodbl_ut(text, &end, 10);
    if (*end != '\0' || !std::isfinite(read) || read <= SPECIAL_LIMIT_DBL || read == INFINITY_DBL)
        return false;
    *x = read;
    return true;
}

// A state count asked for by "#n" (or a plain number of a node without names or levels):
// n from 0 below the cap.
bool readstatenumber(const char* text, int32_t* n) {
    if (!cisdigit_ut(text[0])) return false;
    int64_t id = 0;
    // ReadCaseId_bn does the strict digit parsing and the overflow check, so the cast below the
    // cap loses nothing.
    if (!ReadCaseId_bn(text, &id) || id >= MAX_READ_STATES_bn) return false;
    *n = static_cast<int32_t>(id);
    return true;
}

bool islegalname(const char* text) {
    // The check takes a writable buffer, hence the copy of the caller's text.
    std::string copy(text);
    return checkname(copy.data(), SINGLE_NAME_BITS, nullptr, false) == 0;
}

// ---- Detection ----

const char* versionword(int32_t version) { return version < ACCEPTED_VERSION ? "old" : "new"; }

// The kind and version of a newly opened file; false on a user abort.
bool checkkind(CaseReadPrefix_bn* prefix) {
    int32_t type = UNKNOWN_FILETYPE;
    int32_t version = 0;
    filetypebycontent_ut(&type, &version);
    const bool marked = type != UNKNOWN_FILETYPE;
    if (marked && type != CASE_FILETYPE)
        message_sy(false, DIALOG_BOX, WARNING_SEV, env_sy, WARNING_SY(netfilereport::NotCaseFile),
                   filetypenames_ut[CASE_FILETYPE],
                   filetypenames_ut[type > 0 && type < NUM_FILETYPES ? type : 0]);
    if (!marked) version = ACCEPTED_VERSION;  // no marker: this program's own files
    filevers_ut = version;
    if (prefix) prefix->suspend();
    if (version == 0)
        notice_sy(NOTICE_SY(netfilereport::CaseFileWithoutVersion));
    else if (version != ACCEPTED_VERSION)
        message_sy(false, DIALOG_BOX, WARNING_SEV, env_sy,
                   WARNING_SY(netfilereport::OldCaseFileVersion), versionword(version),
                   static_cast<int>(version));
    if (prefix) prefix->resume();
    return abortstate_ut != USER_ABORT;
}

// ---- Case lines ----

// One line being read: where it is, for messages, and its mode.
struct linereader {
    inchanrec_sy* chan;
    int64_t line = 0;
    int64_t id = -1;
    int32_t mode = 0;
    int32_t result = 0;

    std::string place() const {
        std::string text;
        char number[32];
        if (id >= 0) {
            std::snprintf(number, sizeof number, "case %ld on ", static_cast<long>(id));
            text += number;
        }
        std::snprintf(number, sizeof number, "line %ld", static_cast<long>(line));
        text += number;
        text += " of file '";
        text += chan->name ? chan->name : "";
        text += "'";
        return text;
    }
    const char* filename() const { return chan->name ? chan->name : ""; }

    // Notices of skipped values: past the environment's notice cap they are only counted.
    void skipped() { result = CASE_VALUES_SKIPPED_bn; }
};

// The likelihood must be released before the entry is reused. State and value are both reset, so
// that an entry whose field later fails to read is simply missing.
void setmissing(Value& entry) {
    entry.freelikelihood();
    entry.state = UNDEF_STATE;
    entry.value = UNDEF_DBL;
}

// Adds the state `text` asks for; false when it cannot be added: "#n" beyond the cap or
// on a node with names or levels, a name that is not a legal state name, a node with
// levels, a continuous node that has states already.
bool addstate(bnode* node, const char* text) {
    Variable& var = node->var;
    // Taken once, before any edit, and used for both ways of adding a state.
    const bool unnamed = !realblock_ut(var.states);
    int32_t n = 0;
    if ((text[0] == '#' && readstatenumber(text + 1, &n)) || (unnamed && readstatenumber(text, &n))) {
        // A number below the present count names a state that exists already, so there is nothing
        // to add.
        if (!unnamed || var.HasLevels() || var.IsContinuous() || n < var.numstates) return false;
        // The map sends each old state to itself and the count becomes n + 1. With 2 states and
        // "#4" the map is {0, 1} and the node ends with 5 states, numbered 0 to 4. A node without
        // states still gets an array of one element.
        int32_t* map = newarray_ut<int32_t>(var.numstates > 0 ? var.numstates : 1);
        for (int32_t i = 0; i < var.numstates; ++i) map[i] = i;
        return ReorderStates_bn(node, map, nullptr, n + 1) == nullptr;
    }
    if (!islegalname(text) || var.HasLevels() || var.numstates >= MAX_READ_STATES_bn) return false;
    if (var.IsContinuous()) {
        if (var.numstates != 0) return false;
        // A continuous node without states has to become discrete before it can take a named one.
        if (ChangeNodeDiscrete_bn(node, DISCRETE, false) == STATE_EDIT_REFUSED_bn) return false;
    }
    if (var.numstates > 0 && unnamed) return false;  // unnamed states can't take a name beside them
    // Inserted after the last state, so the numbers of the existing states don't move.
    return InsertState_bn(node, var.numstates, newstr_ut(text), UNDEF_DBL) == nullptr;
}

// Handles a field that matches no state, by mode: add the state, ask first, report an error (mode
// 1), or skip with a notice. A "no" to the question falls through to the skip. Only `entry.state`
// is set here, and only after a successful addition; the caller reads it back and fills in the
// value. An error leaves the entry missing without failing the line.
void unknownvalue(linereader& line, bnode* node, const std::string& field, Value& entry) {
    const char* name = node->var.name ? node->var.name : "";
    const int32_t mode = line.mode;
    const bool add = mode == ALWAYS_ADD_NEW ||
                     (mode == QUERY_ADD_NEW && AskYesNo_fc(true, "Add state '%s' to node '%s' from case file '%s'?",
                                                           field.c_str(), name, line.filename()));
    if (add) {
        if (addstate(node, field.c_str())) {
            message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                       NOTICE_SY(netfilereport::StateAdded), field.c_str(), name,
                       line.place().c_str());
            // The text is looked up again on the changed node, so the state number comes from the
            // node itself.
            const intstate st = CaseValueToState_bn(field.c_str(), node);
            if (st >= 0) entry.state = st;
            return;
        }
        showerror_sy(ERROR_SY(netfilereport::UnknownCaseValue), field.c_str(), name,
                     line.place().c_str());
        return;
    }
    if (mode == 1) {
        showerror_sy(ERROR_SY(netfilereport::UnknownCaseValue), field.c_str(), name,
                     line.place().c_str());
        return;
    }
    message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
               NOTICE_SY(netfilereport::UnknownValueSkipped), field.c_str(), name,
               line.place().c_str());
    line.skipped();
}

void readstatefield(linereader& line, bnode* node, const std::string& field, Value& entry) {
    intstate st = CaseValueToState_bn(field.c_str(), node);
    if (st < 0) {
        unknownvalue(line, node, field, entry);
        // Picks up the state just added, or stays undefined when none was.
        st = entry.state;
    }
    if (st < 0) return;
    entry.state = st;
    const Variable& var = node->var;
    // A discrete node with levels gets the state's level as its value, so state and number agree;
    // for other nodes a state name gives no exact number.
    entry.value = var.discrete == DISCRETE && var.HasReadableLevels() ? var.levels[st] : UNDEF_DBL;
}

// The state of a number for a node, -11 or -12 outside its range; -3 for none.
intstate numberstate(bnode* node, double x) {
    const Variable& var = node->var;
    // With states, the node's own mapping from value to state decides. Without them only the range
    // is checked, both limits included, and a number inside it gives the undefined state: the
    // caller still stores the value.
    if (var.numstates > 0) {
        const intstate st = ValueToState_bn(x, node, 0);
        if (st == BELOW_RANGE_STATE || st == ABOVE_RANGE_STATE) return st;
        return st >= 0 ? st : UNDEF_STATE;
    }
    double low = 0, high = 0;
    var.ValueRange(&low, &high);
    if (x < low) return BELOW_RANGE_STATE;
    if (x > high) return ABOVE_RANGE_STATE;
    return UNDEF_STATE;
}

// Follows the same modes as an unknown state, but the remedy is to widen the range, which only a
// continuous node allows; for a discrete node with levels the number is an error even when adding
// is on.
void outofrange(linereader& line, bnode* node, const std::string& field, double x, Value& entry) {
    const char* name = node->var.name ? node->var.name : "";
    const int32_t mode = line.mode;
    const bool widen =
        mode == ALWAYS_ADD_NEW ||
        (mode == QUERY_ADD_NEW && AskYesNo_fc(true, "Should I expand range of node '%s' to include %g, to read '%s'?",
                                              name, x, field.c_str()));
    if (widen) {
        if (!node->var.IsContinuous()) {
            showerror_sy(ERROR_SY(netfilereport::IllegalCaseValue), x, name, line.place().c_str());
            return;
        }
        ExtendNodeRange_bn(node, x, false);
        message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                   NOTICE_SY(netfilereport::RangeExpanded), name, x, line.place().c_str());
        // The state is worked out anew, because the range has changed since the first lookup. The
        // value is kept even if no state results.
        const intstate st = numberstate(node, x);
        entry.value = x;
        entry.state = st >= 0 ? st : UNDEF_STATE;
        return;
    }
    if (mode == 1) {
        showerror_sy(ERROR_SY(netfilereport::ValueOutOfBounds), x, name, line.place().c_str());
        return;
    }
    message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
               NOTICE_SY(netfilereport::OutOfBoundsSkipped), x, name, line.place().c_str());
    line.skipped();
}

void readnumberfield(linereader& line, bnode* node, const std::string& field, Value& entry) {
    double x = 0;
    if (!readnumber(field.c_str(), &x)) {
        showerror_sy(ERROR_SY(netfilereport::IllegalCaseNumber), field.c_str(),
                     node->var.name ? node->var.name : "", line.place().c_str());
        return;
    }
    const intstate st = numberstate(node, x);
    if (st == BELOW_RANGE_STATE || st == ABOVE_RANGE_STATE) {
        outofrange(line, node, field, x, entry);
        return;
    }
    entry.value = x;
    entry.state = st;
}

// The entry is made missing first, so every early return and every reported error below leaves a
// well-defined entry.
void readnodefield(linereader& line, bnode* node, const std::string& field, Value& entry) {
    setmissing(entry);
    if (ismissingtext(field)) return;
    const Variable& var = node->var;
    // A leading letter or '#' means a state even on a continuous node, so "high" is looked up by
    // name there. A bare "3" is a state for a discrete node without readable levels, and a number
    // for any other node.
    const bool bystate = cisalpha_ut(field[0]) || field[0] == '#' ||
                         (var.discrete == DISCRETE && !var.HasReadableLevels());
    if (bystate)
        readstatefield(line, node, field, entry);
    else
        readnumberfield(line, node, field, entry);
}

// Passes over the rest of a line whose fields are not wanted.
void skiprestofline(inchanrec_sy* chan, bool ended) {
    std::string field;
    while (!ended) ended = ReadCaseField_bn(chan, &field);
}

}  // namespace

// ---- Prefix ----

void CaseReadPrefix_bn::set(const char* path) {
    text_ = std::string("error reading file '") + (path ? path : "") + "':  ";
    if (!env_sy) return;
    // Only the first call saves the environment's context. A second call for another file would
    // otherwise save this object's own text, and restore() would then put that back.
    if (!active_) saved_ = env_sy->mesgcontext;
    // The environment points into `text_`, so the object must stay alive and in place until the
    // prefix is restored.
    env_sy->mesgcontext = text_.data();
    active_ = true;
}

void CaseReadPrefix_bn::restore() {
    if (!active_) return;
    if (env_sy) env_sy->mesgcontext = saved_;
    active_ = false;
}

void CaseReadPrefix_bn::suspend() {
    // `active_` stays set, so resume() can bring the text back and restore() still works from the
    // suspended state.
    if (active_ && env_sy) env_sy->mesgcontext = saved_;
}

void CaseReadPrefix_bn::resume() {
    if (active_ && env_sy) env_sy->mesgcontext = text_.data();
}

// ---- Opening ----

inchanrec_sy* OpenCaseFileForReading_bn(filespec* fs, bool write, CaseReadPrefix_bn* prefix) {
    if (ASSERT_GIVES_UP_SY(fs)) return nullptr;
    const char* mode = write ? "rb+" : "rb";
    // A channel that was already open is returned without the kind check, so its notices appear
    // once for each opening.
    const bool wasopen = fs->chan != nullptr;
    try {
        if (fs->chan)
            inchan_sy = fs->chan;
        else if (fs->filenum >= 0)
            fs->chan = reopeninchan_sy(fs->filenum, fs->name, mode);
        else
            fs->chan = openinchan_sy(fs->name, mode, FROM_FILE);
    } catch (rept*) {
        fs->close();
        return nullptr;
    }
    if (!fs->chan) return nullptr;
    // Set before the kind check, which suspends and resumes it.
    if (prefix) prefix->set(fs->name);
    if (wasopen) return fs->chan;
    bool goon = false;
    try {
        goon = checkkind(prefix);
    } catch (rept*) {
        goon = false;
    }
    if (!goon) {
        fs->close();
        // Also puts the old context back when the check threw while the prefix was suspended.
        if (prefix) prefix->restore();
        return nullptr;
    }
    return fs->chan;
}

// ---- Fields ----

bool ReadCaseField_bn(inchanrec_sy* chan, std::string* field) {
    currentchannel current(chan);
    field->clear();
    textsource_sy src{false};
    const int c = src.get();
    if (c == -1) return true;
    // Reached when the field before ended in a comma: "a b," holds three fields, the last one
    // empty.
    if (islineend(c)) {
        finishlineend(src, c);
        return true;
    }
    if (c == '"') {
        if (readupto(src, '"', field, true)) return true;
    } else if (c == '(' || c == '~') {
        // Only the opener is kept: the text is read as missing.
        field->push_back(static_cast<char>(c));
        // Reading up to the parenthesis keeps the commas and blanks inside a likelihood from
        // splitting it into several fields.
        if (readupto(src, ')', field, false)) return true;
    } else {
        int d = c;
        // Comments are recognised only between fields, so a slash inside an unquoted field is part
        // of its text.
        while (d != -1 && !isblankchar(d) && !islineend(d) && d != ',') {
            field->push_back(static_cast<char>(d));
            d = src.get();
        }
        if (d == -1) return true;
        if (islineend(d)) {
            finishlineend(src, d);
            return true;
        }
        // The blank or comma goes back because skipseparator must count the comma itself.
        src.unget(d);
    }
    return skipseparator(src);
}

// Works across lines on whichever channel is current, so callers install theirs first. The parse
// error state is cleared afterwards, so nothing from the skip carries over to the fields.
void SkipCaseBlanks_bn() {
    if (!inchan_sy) return;
    textsource_sy src{false};
    skipblanks_sy(src, false);
    clearparseerr_sy();
}

// Accepts digits alone: no sign, blank or decimal point. `*id` is written only on success.
bool ReadCaseId_bn(const char* text, int64_t* id) {
    if (!text || !cisdigit_ut(text[0])) return false;
    int64_t n = 0;
    for (const char* p = text; *p; ++p) {
        if (!cisdigit_ut(*p)) return false;
        const int digit = *p - '0';
        // Tests before multiplying, so n never overflows. With n at 922337203685477580 a digit 7
        // gives exactly INT64_MAX and passes, while for 8 the bound drops to 922337203685477579
        // and the text is refused.
        if (n > (INT64_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    *id = n;
    return true;
}

// ---- Header ----

void ReadCaseFileHeader_bn(inchanrec_sy* chan, bnet* net, bndlist* columns, int32_t* idcolumn,
                           int32_t* countcolumn, int32_t mode, std::string* unknown) {
    *idcolumn = -1;
    *countcolumn = -1;
    // The outputs are reset before the checks, so an early return leaves a header of no columns
    // and not a stale one.
    columns->clear();
    if (unknown) unknown->clear();
    if (ASSERT_GIVES_UP_SY(chan && chan->srckind == FROM_FILE)) return;
    if (ASSERT_GIVES_UP_SY(mode != IF_EVID_ADD_NEW)) return;
    currentchannel current(chan);
    // The header is read from the start of the file, wherever the channel stood.
    const inposn_sy start = 0;
    if (!setinposn_sy(&start)) return;
    SkipCaseBlanks_bn();
    if (atinend_sy()) return;
    // A node bearing this fresh label has already had a column in this header. Nodes added on the
    // way are stamped as well, so a repeated new heading is noticed too.
    const int64_t stamp = NewUniqueLabel_bn();
    int32_t added = 0;
    std::string field;
    bool ended = false;
    for (int32_t i = 0; !ended; ++i) {
        ended = ReadCaseField_bn(chan, &field);
        bnode* node = nullptr;
        if (field == "IDnum" || field == "CaseNum") {
            // The first such column counts; a repeated one is warned about and becomes a column of
            // no node.
            if (*idcolumn < 0)
                *idcolumn = i;
            else
                message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                           WARNING_SY(netfilereport::RepeatedIdColumn), chan->name);
        } else if (field == "NumCases") {
            if (*countcolumn < 0)
                *countcolumn = i;
            else
                message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                           WARNING_SY(netfilereport::RepeatedCountColumn), chan->name);
        } else if (net) {
            node = FindNodeNamed_bn(field.c_str(), net);
            if (!node && cisalpha_ut(field.c_str()[0])) {
                if (unknown) {
                    *unknown += field;
                    *unknown += ", ";
                }
                // A heading the net file could not name stays a column of no node.
                const bool add = islegalname(field.c_str()) &&
                                 (mode == ALWAYS_ADD_NEW ||
                                  (mode == QUERY_ADD_NEW &&
                                   AskYesNo_fc(true, "Add node '%s' from case file '%s'?", field.c_str(), chan->name)));
                if (add) {
                    node = NewNodeLike_bn(net, ProtoDiscreteNode_bn(), field.c_str(), ADDED_NODE_X,
                                          ADDED_NODE_Y + ADDED_NODE_Y * added++);
                    if (!memreserve_ut) {
                        NOMEMORY_SY(netfilereport::CaseColumnsMemory, 0, chan->name);
                        // Keeps the node just made in its column before the reading stops.
                        columns->add(node);
                        break;
                    }
                }
            }
            if (node) {
                if (node->label == stamp)
                    message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                               WARNING_SY(netfilereport::RepeatedColumn), node->var.name,
                               chan->name);
                node->label = stamp;
            }
        }
        // Added for every heading, with NULL for ID, count and unknown ones, so that index i here
        // is field i of each case line.
        columns->add(node);
    }
    columns->trim(2);
    // Drops the ", " after the last name.
    if (unknown && unknown->size() >= 2) unknown->resize(unknown->size() - 2);
}

// ---- Case lines ----

int32_t ReadCaseLine_bn(Case* icase, inchanrec_sy* chan, const bndlist& columns, int32_t idcolumn,
                        int32_t countcolumn, int64_t* id, double* count, int32_t mode) {
    // `count` may be NULL only when there is no count column. Without that column `*count` is not
    // touched, so the caller sets its default beforehand.
    if (ASSERT_GIVES_UP_SY(icase && chan && id && (countcolumn < 0 || count))) return -1;
    currentchannel current(chan);
    *id = -1;
    // Blank lines and comments hold no case: they are passed over.
    SkipCaseBlanks_bn();
    textsource_sy src{false};
    const int first = src.peek();
    if (first == -1) return NO_MORE_CASES;
    linereader line{chan};
    // Taken after the blanks are passed, so messages name the line the case is on.
    line.line = inlinenum_sy(nullptr);
    line.mode = mode;
    // Every entry is cleared, so values of an earlier case can't survive where this line gives
    // none.
    for (int32_t i = 0; i < icase->num(); ++i)
        setmissing(icase->entries[i]);
    bool failed = false;
    bool ended = false;
    int32_t i = 0;
    std::string field;
    for (; i < columns.count && !ended; ++i) {
        ended = ReadCaseField_bn(chan, &field);
        if (islikelihoodtext(field)) field = "*";
        if (i == idcolumn) {
            if (!ReadCaseId_bn(field.c_str(), &line.id)) {
                line.id = -1;
                showerror_sy(ERROR_SY(netfilereport::IllegalIdNumber), field.c_str(),
                             line.place().c_str());
                // A bad ID or count doesn't stop the loop: the remaining fields are still read,
                // which reports their errors too and brings the channel to the next line.
                failed = true;
            }
            *id = line.id;
        } else if (i == countcolumn) {
            double x = 0;
            if (!readnumber(field.c_str(), &x) || x < 0) {
                showerror_sy(ERROR_SY(netfilereport::IllegalCaseCount), field.c_str(),
                             line.place().c_str());
                failed = true;
            } else {
                *count = x;
            }
        } else if (columns.items[i] && i < icase->num()) {
            readnodefield(line, columns.items[i], field, icase->entries[i]);
        }
        if (abortstate_ut == USER_ABORT) {
            // After an abort the channel is still left at the start of the next line.
            skiprestofline(chan, ended);
            return USER_ABORT;
        }
    }
    // All columns are filled but the line goes on. With 3 columns, "a b c d" stops here after "c",
    // while "a b" ends with i at 2 and is caught by the next check.
    if (!ended) {
        showerror_sy(ERROR_SY(netfilereport::TooManyEntries), line.place().c_str());
        skiprestofline(chan, ended);
        return -1;
    }
    if (i < columns.count) {
        showerror_sy(ERROR_SY(netfilereport::TooFewEntries), line.place().c_str());
        return -1;
    }
    // A bad ID or count outweighs skipped values, which are reported through the result but leave
    // the case usable.
    return failed ? -1 : line.result;
}
