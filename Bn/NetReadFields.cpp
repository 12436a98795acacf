// The field readers of the text net file: one per net or node keyword. Each reads the value
// after "=" from the current channel, checks it against what the record already knows and
// stores it; a refused statement leaves its member reset and its status FIELD_IGNORED, a
// deferred one is read again in a later pass. Counts that a statement implies (states,
// parents, time dimensions) are checked against the statement that set them.

#include <cmath>
#include <cstring>

#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "Bn/Net.h"
#include "Bn/NetFileServices.h"
#include "Bn/NetRead.h"
#include "Bn/Node.h"
#include "Bn/ProbUtils.h"
#include "Bn/StateValues.h"

namespace {
// Turns the text after a keyword into a member of the net or node being parsed.
// InstallNetFieldReaders_bn enters the readers in two tables indexed by field code; they take no
// arguments, so the target record, the current field and the status arrays all come from the
// shared ParseState_bn_. A reader of a counted list typically parses it, compares its length with
// what the record already knows, and then either hands the array to the record or frees it and
// refuses. The field statuses let the first statement that implies a count fix it for later ones.
const char* const SOURCE = "Bn/BNParse2";

constexpr int32_t WORD_LEN = 1024;

ParseState_bn& st() { return ParseState_bn_; }
bnet* net() { return st().netparsing; }
bnode* node() { return st().nodeparsing; }
const char* nodename() { return node()->var.name ? node()->var.name : ""; }
const char* netname() { return net() && net()->name ? net()->name : ""; }
const char* fieldname() { return NodeFieldNames_bn[st().curfield]; }
// The parse calls used here do not hand back success or failure, so a reader has to look at this
// state after parsing and before trusting the value.
bool parsefailed() { return abortstate_ut < 0; }

// A count with one of these statuses binds later statements. An unread or ignored field does not,
// so it cannot cause a conflict.
bool known(int32_t s) { return s == FIELD_READ || s == FIELD_IMPLIED || s == INHERITED; }

// The status of another field of the node, inherited first when reading inherits on demand.
int32_t nodestatus(int field) {
    // Inheriting can change the node's field as well as its status, so this is more than a plain
    // read.
    if (st().inheritondemand) return InheritNodeField_bn(node(), field);
    const int32_t* status = NodeFieldStatus_bn(node());
    // A node without a status array reports its fields as read, so its present counts are binding.
    return status ? status[field] : FIELD_READ;
}

void setnodestatus(int field, int32_t value) {
    if (int32_t* status = NodeFieldStatus_bn(node())) status[field] = value;
}

int32_t netstatus(int field) { return st().netfields ? st().netfields[field] : FIELD_READ; }

void setnetstatus(int field, int32_t value) {
    if (st().netfields) st().netfields[field] = value;
}

void refusenet() {
    setnetstatus(st().curfield, FIELD_IGNORED);
    if (abortstate_ut != USER_ABORT) skipstatement_sy();
}

// The prerequisite of a statement: false when the statement was deferred or refused.
bool need(int field) {
    // Readers call this before parsing their value, so a deferred statement still has its text
    // ahead of it. On false the reader must return at once, as the statement has already been
    // dealt with.
    switch (NeedNodeField_bn(node(), field)) {
        case 0: return true;
        case 1: DeferNodeStatement_bn(); return false;
        default: RefuseNodeStatement_bn(); return false;
    }
}

// The member takes over `value` and its old text is freed, so the caller must not free or keep
// either pointer.
void replacestring(char*& member, char* value) {
    freemem_ut(member);
    member = value;
}

// A time stamp in seconds: rounded without the 32-bit limit.
int64_t readstamp() {
    // The bound lies just under 2^63, about 9.223e18, so the rounded number fits in 64 bits.
    // Failure, NaN, infinity and larger sizes all give 0, which is also a valid stamp; a caller
    // that must tell them apart checks parsefailed() itself.
    const double seconds = parsereal_sy();
    if (parsefailed() || !std::isfinite(seconds) || std::fabs(seconds) > 9.2e18) return 0;
    return static_cast<int64_t>(std::llround(seconds));
}

// The name's code in the table, or -1.
int32_t lookup(const char* word, const char* const* names, int32_t count) {
    // The match is exact, including case, and the index found is used directly as the enum code.
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(word, names[i]) == 0) return i;
    return -1;
}

// Only reports; the caller still has to set a fallback where it wants one and refuse the
// statement.
void illegalvalue(int32_t code, const char* word) {
    ParseError_bn(code, "illegal value '%s' for `%s` statement in %s '%s', line %ld", word,
                  fieldname(), BlockWord_bn(), nodename(), ParseLine_bn());
}

// A statement giving `count` entries where the node's state count may be implied by it.
// True when kept; false after refusing with the message the caller gives.
enum class CountCheck { KEPT, CONFLICT };
// Example: with `numstates` unread, three state names set it to 3 and mark it FIELD_IMPLIED; a
// later list of four then gives CONFLICT and leaves the 3 in place. The caller owns the parsed
// array in either case and must free it on CONFLICT.
CountCheck checknumstates(int32_t count) {
    if (count == node()->var.numstates) return CountCheck::KEPT;
    const int32_t s = nodestatus(NUMSTATES_FIELD);
    if (s == FIELD_UNREAD) {
        node()->var.numstates = count;
        setnodestatus(NUMSTATES_FIELD, FIELD_IMPLIED);
        return CountCheck::KEPT;
    }
    return known(s) ? CountCheck::CONFLICT : CountCheck::KEPT;
}

// Makes room for `count` parents (NULL until named), the node itself last.
void sizeparents(int32_t count) {
    // For two parents preds_self becomes {null, null, self} and preds shows the first two entries
    // of the same array. Reserving count + 1 first keeps the adds from growing it, and the view is
    // set last because reserving may move the array. Earlier parent entries are dropped.
    bnode* self = node();
    bndlist& all = self->preds_self;
    all.clear();
    all.reserve(count + 1);
    for (int32_t i = 0; i < count; ++i) all.add(nullptr);
    all.add(self);
    self->preds.items = all.items;
    self->preds.count = count;
    self->preds.capacity = count;
}

// The net's time dimensions as a statement gives them: true when they agree or are implied
// now; false when another statement fixed a different number.
bool checkdimensions(int32_t count) {
    // A node read outside a net has no dimensions to agree with.
    if (!net()) return true;
    const int32_t s = netstatus(NET_NUMDIMENSIONS_FIELD);
    if (known(s)) return net()->numdimensions == count;
    // The first position read fixes the number: two coordinates make the net two-dimensional, and
    // a later position with three is turned down.
    net()->numdimensions = count;
    setnetstatus(NET_NUMDIMENSIONS_FIELD, FIELD_IMPLIED);
    return true;
}

// ---- Net readers ----

void readnumdimensions() {
    const int32_t n = parseint_sy();
    if (!parsefailed()) net()->numdimensions = n;
}

void readautoupdate() {
    const bool on = parsebool_sy();
    if (!parsefailed()) net()->autoupdate = on;
}

void readnettitle() { replacestring(net()->title, parsenewstring_sy()); }
void readnetcomment() { replacestring(net()->comment, parsenewstring_sy()); }
void readnetauthor() { net()->author = internstr_ut(parsenewstring_sy()); }
void readnetwhochanged() { net()->whochanged = internstr_ut(parsenewstring_sy()); }
void readnetwhenchanged() { net()->whenchanged = readstamp(); }

// A failed parse leaves the net unlocked, whereas readautoupdate keeps the old setting.
void readnetlocked() {
    const bool on = parsebool_sy();
    net()->locked = parsefailed() ? 0 : on;
}

// ---- Node readers: the variable ----

void readkind() {
    // One char more than the limit passed to parseword_sy leaves room for the terminator.
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    // "ASSUME" is a second word for CONSTANT_NODE and is missing from the table, so it has to be
    // tested before the lookup.
    int32_t kind = std::strcmp(word, "ASSUME") == 0
                       ? CONSTANT_NODE
                       : lookup(word, NodeKindWords_bn, NUM_NODE_KIND_WORDS_bn);
    if (kind < 0) {
        illegalvalue(-1024, word);
        // The node gets a usable kind even when its word is refused, so later steps do not meet
        // the code -1.
        node()->kind = NATURE_NODE;
        RefuseNodeStatement_bn();
        return;
    }
    node()->kind = kind;
}

void readdiscrete() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    // The boolean words are accepted beside the table's keywords: "TRUE" and "DISCRETE" store the
    // same code.
    int32_t discrete = std::strcmp(word, "FALSE") == 0  ? CONTINUOUS
                       : std::strcmp(word, "TRUE") == 0 ? DISCRETE
                                                        : lookup(word, DiscreteWords_bn,
                                                                 NUM_DISCRETE_WORDS_bn);
    if (discrete < 0) {
        illegalvalue(-1025, word);
        node()->var.discrete = DISCRETE;
        RefuseNodeStatement_bn();
        return;
    }
    node()->var.discrete = discrete;
}

void readmeasure() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    const int32_t measure = lookup(word, MeasureWords_bn, NUM_MEASURE_WORDS_bn);
    if (measure < 0) {
        illegalvalue(-1024, word);
        RefuseNodeStatement_bn();
        return;
    }
    node()->var.measure = measure;
}

// The relation's kind is settled from its tables later; a named one only blocks the kind
// that `functable` or `probs` would imply.
void readchance() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    if (lookup(word, ChanceWords_bn, NUM_CHANCE_WORDS_bn) < 0) {
        illegalvalue(-1024, word);
        RefuseNodeStatement_bn();
    }
}

void readnumstates() {
    const int32_t n = parseint_sy();
    if (parsefailed()) return RefuseNodeStatement_bn();
    if (n < 1) {
        ParseError_bn(-1026, "`%s` stated to be %ld, but it must not be less than 1, in %s '%s', line %ld",
                      fieldname(), static_cast<long>(n), BlockWord_bn(), nodename(),
                      ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    // Reads the status directly instead of through nodestatus, so nothing is inherited just for
    // this test. Only an implied count can object: after three names in `states`, a stated 3
    // passes and a stated 4 is refused.
    const int32_t* status = NodeFieldStatus_bn(node());
    if (status && status[NUMSTATES_FIELD] == FIELD_IMPLIED && n != node()->var.numstates) {
        ParseError_bn(-1027, "`%s` stated to be %d, but other statements imply it is %d for %s '%s', line %ld",
                      fieldname(), static_cast<int>(n), static_cast<int>(node()->var.numstates),
                      BlockWord_bn(), nodename(), ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    node()->var.numstates = n;
}

// `states` and `statetitles`: a list of names, one per state.
void readnamelist(bool titles) {
    int32_t count = 0;
    // Taken before parsing because a list may run over several lines and the messages should point
    // to its start.
    const long line = ParseLine_bn();
    char** names = parsewordlist_sy(&count, titles ? 1 : 2);
    if (parsefailed()) {
        FreeNameArray_bn(names, count);
        return RefuseNodeStatement_bn();
    }
    Variable& var = node()->var;
    // checknumstates may overwrite numstates, yet the old array still has the old length, which is
    // needed to free it and to word the conflict message.
    const int32_t before = var.numstates;
    if (checknumstates(count) == CountCheck::CONFLICT) {
        ParseError_bn(-1028, "there are %d states, but %d names in `%s` statement for %s '%s', line %ld",
                      static_cast<int>(before), static_cast<int>(count), fieldname(),
                      BlockWord_bn(), nodename(), line);
        FreeNameArray_bn(names, count);
        return RefuseNodeStatement_bn();
    }
    char**& member = titles ? var.statetitles : var.states;
    FreeNameArray_bn(member, before);
    // An empty list is stored as a null member rather than as an array without entries.
    if (count == 0) {
        FreeNameArray_bn(names, count);
        names = nullptr;
    }
    // State names pass through UseStaticNames_bn, while titles are stored as parsed.
    member = titles || !names ? names : UseStaticNames_bn(names, count);
}

void readstates() { readnamelist(false); }
void readstatetitles() { readnamelist(true); }

void readlevels() {
    // Discreteness must be settled first, because it decides how many states a given number of
    // levels stands for.
    if (!need(DISCRETE_FIELD)) return;
    int32_t count = 0;
    const long line = ParseLine_bn();
    double* levels = parsereallist_sy(&count);
    Variable& var = node()->var;
    const bool discrete = var.discrete == DISCRETE;
    // Levels of a continuous node are interval bounds, one more than its states: five entries mean
    // four states, but five states when the node is discrete. The minimum is therefore two entries
    // or one.
    const int32_t extra = discrete ? 0 : 1;
    // Guards the table index, so a code out of range still yields a printable word.
    const char* kindname = DiscreteWords_bn[var.discrete >= 0 && var.discrete < NUM_DISCRETE_WORDS_bn
                                                ? var.discrete
                                                : UNKNOWN_DISCRETE];
    const int32_t n = count - extra;
    if (n < 1) {
        ParseError_bn(-1076, "`%s` statement has %ld entries, but minimum is %ld, because %s '%s' is %s, line %ld",
                      fieldname(), static_cast<long>(count), static_cast<long>(extra + 1),
                      BlockWord_bn(), nodename(), kindname, line);
        freemem_ut(levels);
        return RefuseNodeStatement_bn();
    }
    const int32_t before = var.numstates;
    if (checknumstates(n) == CountCheck::CONFLICT) {
        ParseError_bn(-1029, "`%s` statement has %d entries, but there should be %d, because %s '%s' has %d states and is %s, line %ld",
                      fieldname(), static_cast<int>(count), static_cast<int>(before + extra),
                      BlockWord_bn(), nodename(), static_cast<int>(before), kindname, line);
        freemem_ut(levels);
        return RefuseNodeStatement_bn();
    }
    // The old levels are released only after every check has passed, so a refusal here leaves them
    // in place.
    if (var.HasReadableLevels()) freemem_ut(var.levels);
    var.levels = levels;
}

// Units are read past, so the keyword is accepted but nothing is stored.
void skipunits() { skipstatement_sy(); }

// ---- Node readers: parents ----

void readinputs() {
    // Set here so that fieldname() gives the right keyword in messages, however this reader is
    // reached.
    st().curfield = INPUTS_FIELD;
    int32_t count = 0;
    const long line = ParseLine_bn();
    char** names = parsewordlist_sy(&count, 1);
    if (parsefailed()) {
        FreeNameArray_bn(names, count);
        return RefuseNodeStatement_bn();
    }
    bnode* self = node();
    // A count that already matches needs no status and keeps the present parent links. With two
    // known parents, three names are refused before the lists are touched.
    if (count != self->preds.count) {
        const int32_t s = nodestatus(NUMPARENTS_FIELD);
        if (known(s)) {
            ParseError_bn(-1031, "there are %d parents, but %d names in `%s` statement for %s '%s', line %ld",
                          static_cast<int>(self->preds.count), static_cast<int>(count),
                          fieldname(), BlockWord_bn(), nodename(), line);
            FreeNameArray_bn(names, count);
            return RefuseNodeStatement_bn();
        }
        // Only the slots are made here, holding null; the names go to rel.inputs below and do not
        // link any node.
        sizeparents(count);
        setnodestatus(NUMPARENTS_FIELD, FIELD_IMPLIED);
    }
    FreeNameArray_bn(self->rel.inputs, self->preds.count);
    if (count == 0) {
        FreeNameArray_bn(names, count);
        names = nullptr;
    }
    self->rel.inputs = names ? UseStaticNames_bn(names, count) : nullptr;
}

// ---- Node readers: texts and stamps ----

void readequation() { replacestring(node()->rel.equation, parsenewstring_sy()); }
void readtitle() { replacestring(node()->title, parsenewstring_sy()); }
void readcomment() { replacestring(node()->comment, parsenewstring_sy()); }
void readauthor() { node()->author = internstr_ut(parsenewstring_sy()); }
void readwhochanged() { node()->whochanged = internstr_ut(parsenewstring_sy()); }

// Unlike the net's stamp, a failed parse is refused here, so readstamp's 0 does not replace the
// old time.
void readwhenchanged() {
    const int64_t stamp = readstamp();
    if (parsefailed()) return RefuseNodeStatement_bn();
    node()->whenchanged = stamp;
}

void readlocked() {
    const bool on = parsebool_sy();
    if (parsefailed()) return RefuseNodeStatement_bn();
    node()->locked = on;
}

void readposition() {
    int32_t count = 0;
    const long line = ParseLine_bn();
    double* position = parsereallist_sy(&count);
    bnode* self = node();
    // NADDR is a marker address and not an allocation, so it must not reach freemem_ut.
    if (static_cast<void*>(self->position) != NADDR) freemem_ut(self->position);
    self->position = position;
    if (self->innet && !checkdimensions(count)) {
        ParseError_bn(-1087, "%d entries in `%s`, but %d dimensions in net '%s', line %ld",
                      static_cast<int>(count), fieldname(), static_cast<int>(net()->numdimensions),
                      netname(), line);
        // A wrong number of coordinates costs the node only its position. The pointer is cleared
        // because the array was already stored in the node.
        freemem_ut(self->position);
        self->position = nullptr;
    }
}

// ---- Node readers: findings and beliefs ----

void readevidence() {
    // The label can be looked up only once the states are settled, and zero states must mean a
    // node without states rather than a count not read yet.
    if (!need(NUMSTATES_FIELD)) return;
    const long line = ParseLine_bn();
    if (node()->var.numstates == 0) {
        ParseError_bn(-1035, "there should not be an `%s` statement for %s '%s' because it is not a discrete or discretized variable, line %ld",
                      fieldname(), BlockWord_bn(), nodename(), line);
        return RefuseNodeStatement_bn();
    }
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    const intstate state = StateOfName_bn(word, node());
    if (state == NO_SUCH_STATE) {
        ParseError_bn(-1036, "unknown label '%s' in `%s` statement of %s '%s', line %ld", word,
                      fieldname(), BlockWord_bn(), nodename(), line);
        // Clears any earlier finding, so an unknown label does not leave an old state standing.
        node()->finding.state = UNDEF_STATE;
        return RefuseNodeStatement_bn();
    }
    node()->finding.state = state;
}

// A failed parse keeps the earlier value.
void readvalue() {
    const double value = parsereal_sy();
    if (!parsefailed()) node()->finding.value = value;
}

// Meant for use right after a CONFLICT, which leaves numstates unchanged, so it is still the
// number expected.
void countmismatch(int32_t code, int32_t count) {
    ParseError_bn(code, "`%s` statement has %d entries, but there should be %d, because %s '%s' has that many states, line %ld",
                  fieldname(), static_cast<int>(count), static_cast<int>(node()->var.numstates),
                  BlockWord_bn(), nodename(), ParseLine_bn());
}

// "()" stands for no likelihood: a node holding a state finding is written that way.
void readlikelihood() {
    int32_t count = 0;
    float* vec = parsefloatlist_sy(&count);
    Value& finding = node()->finding;
    // The old likelihood goes before any check, so an empty or refused list also leaves the node
    // without one. freelikelihood knows the marker addresses that must not be freed.
    finding.freelikelihood();
    // Must return before checknumstates, or "()" could imply that the node has zero states.
    if (count == 0) {
        freemem_ut(vec);
        return;
    }
    if (checknumstates(count) == CountCheck::CONFLICT) {
        countmismatch(-1160, count);
        freemem_ut(vec);
        return RefuseNodeStatement_bn();
    }
    finding.likelihood = vec;
}

void readbelief() {
    int32_t count = 0;
    float* vec = parsefloatlist_sy(&count);
    bnode* self = node();
    freemem_ut(self->belief);
    // Cleared at once, since a conflict returns before a new vector is stored and would otherwise
    // leave a pointer to freed memory.
    self->belief = nullptr;
    if (checknumstates(count) == CountCheck::CONFLICT) {
        countmismatch(-1093, count);
        freemem_ut(vec);
        return RefuseNodeStatement_bn();
    }
    self->belief = vec;
    if (!vec || count == 0) return;
    // Works on the vector after the node has taken it over, so the error path below must not free
    // it. Any nonzero flag is reported and refuses the statement.
    const int32_t flags = FixProbVector_bn(vec, count, 1);
    if (flags) {
        char text[PROB_FLAGS_TEXT_LEN];
        ParseError_bn(-1163, "%s in `%s` statement of %s '%s', line %ld",
                      ProbFlagsText_bn(flags, true, text, sizeof text), fieldname(),
                      BlockWord_bn(), nodename(), ParseLine_bn());
        RefuseNodeStatement_bn();
    }
}

}  // namespace

// The readers are local to this file, so these tables are the only way to reach them, and they
// must be filled before a net is read. A new reader needs its entry here, with the signature of a
// function without arguments or result.
void InstallNetFieldReaders_bn() {
    NetFieldReaders_bn[NET_NUMDIMENSIONS_FIELD] = readnumdimensions;
    NetFieldReaders_bn[NET_AUTOUPDATE_FIELD] = readautoupdate;
    NetFieldReaders_bn[NET_TITLE_FIELD] = readnettitle;
    NetFieldReaders_bn[NET_COMMENT_FIELD] = readnetcomment;
    NetFieldReaders_bn[NET_AUTHOR_FIELD] = readnetauthor;
    NetFieldReaders_bn[NET_WHOCHANGED_FIELD] = readnetwhochanged;
    NetFieldReaders_bn[NET_WHENCHANGED_FIELD] = readnetwhenchanged;
    NetFieldReaders_bn[NET_LOCKED_FIELD] = readnetlocked;

    NodeFieldReaders_bn[KIND_FIELD] = readkind;
    NodeFieldReaders_bn[DISCRETE_FIELD] = readdiscrete;
    NodeFieldReaders_bn[MEASURE_FIELD] = readmeasure;
    NodeFieldReaders_bn[CHANCE_FIELD] = readchance;
    NodeFieldReaders_bn[NUMSTATES_FIELD] = readnumstates;
    NodeFieldReaders_bn[STATES_FIELD] = readstates;
    NodeFieldReaders_bn[STATETITLES_FIELD] = readstatetitles;
    NodeFieldReaders_bn[LEVELS_FIELD] = readlevels;
    NodeFieldReaders_bn[UNITS_FIELD] = skipunits;
    NodeFieldReaders_bn[INPUTS_FIELD] = readinputs;
    NodeFieldReaders_bn[EQUATION_FIELD] = readequation;
    NodeFieldReaders_bn[POSITION_FIELD] = readposition;
    NodeFieldReaders_bn[TITLE_FIELD] = readtitle;
    NodeFieldReaders_bn[COMMENT_FIELD] = readcomment;
    NodeFieldReaders_bn[AUTHOR_FIELD] = readauthor;
    NodeFieldReaders_bn[WHOCHANGED_FIELD] = readwhochanged;
    NodeFieldReaders_bn[WHENCHANGED_FIELD] = readwhenchanged;
    NodeFieldReaders_bn[LOCKED_FIELD] = readlocked;
    NodeFieldReaders_bn[EVIDENCE_FIELD] = readevidence;
    NodeFieldReaders_bn[VALUE_FIELD] = readvalue;
    NodeFieldReaders_bn[LIKELIHOOD_FIELD] = readlikelihood;
    NodeFieldReaders_bn[BELIEF_FIELD] = readbelief;
    (void)SOURCE;
    (void)refusenet;
}
