// The field readers of the text net file: one per net or node keyword. Each reads the value
// after "=" from the current channel, checks it against what the record already knows and
// stores it; a refused statement leaves its member reset and its status FIELD_IGNORED, a
// deferred one is read again in a later pass. Counts that a statement implies (states,
// parents, time dimensions) are checked against the statement that set them.

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/NetTables.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateNames.h"
#include "NetModel/StateValues.h"
#include "NetModel/ZeroRows.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"

namespace {

constexpr int32_t WORD_LEN = 1024;

ParseState_bn& st() { return ParseState_bn_; }
bnet* net() { return st().netparsing; }
bnode* node() { return st().nodeparsing; }
const char* nodename() { return node()->var.name ? node()->var.name : ""; }
const char* netname() { return net() && net()->name ? net()->name : ""; }
const char* fieldname() { return NodeFieldNames_bn[st().curfield]; }
bool parsefailed() { return abortstate_ut < 0; }

// The line where a statement's value starts, counted only when a message names it:
// counting scans the text on from the last line start found, which a read that reports
// nothing need not do.
class statementline {
  public:
    statementline() : posn_(getinposn_sy(nullptr)) {}
    long operator()() const { return inchan_sy ? static_cast<long>(inlinenum_sy(&posn_)) : 0; }

  private:
    inposn_sy posn_;
};

// The status of another field of the node, inherited first when reading inherits on demand.
int32_t nodestatus(int field) {
    if (st().inheritondemand) return InheritNodeField_bn(node(), field);
    const int32_t* status = NodeFieldStatus_bn(node());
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
    switch (NeedNodeField_bn(node(), field)) {
        case 0: return true;
        case 1: DeferNodeStatement_bn(); return false;
        default: RefuseNodeStatement_bn(); return false;
    }
}

// A statement that names states (a finding, a table of states) needs the state count,
// names and levels, which a node may take from its definitions. Without
// inheritance on demand they come in a later pass: the statement is deferred to it.
bool needstatenames() {
    bnode* self = node();
    if (st().inheritondemand) {
        InheritNodeField_bn(self, NUMSTATES_FIELD);
        InheritNodeField_bn(self, STATES_FIELD);
        InheritNodeField_bn(self, LEVELS_FIELD);
        return true;
    }
    const int32_t* status = NodeFieldStatus_bn(self);
    const bool later = status && self->definenodes.count > 0 &&
                       (status[STATES_FIELD] == FIELD_UNREAD || status[LEVELS_FIELD] == FIELD_UNREAD);
    if (!later) return true;
    DeferNodeStatement_bn();
    return false;
}

void replacestring(char*& member, char* value) {
    freemem_ut(member);
    member = value;
}

// A time stamp in seconds: rounded without the 32-bit limit.
int64_t readstamp() {
    const double seconds = parsereal_sy();
    if (parsefailed() || !std::isfinite(seconds) || std::fabs(seconds) > 9.2e18) return 0;
    return static_cast<int64_t>(std::llround(seconds));
}

// The name's code in the table, or -1.
int32_t lookup(const char* word, const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(word, names[i]) == 0) return i;
    return -1;
}

void illegalvalue(const ReportDef& illegal, const char* word) {
    ParseError_bn(illegal.num, illegal.text, word, fieldname(), BlockWord_bn(), nodename(),
                  ParseLine_bn());
}

// Whether the node holds arrays of one entry per state, or a state finding, which number
// its present count.
bool holdsstatearrays(const bnode* self) {
    const Variable& var = self->var;
    return var.states || var.statetitles || var.HasReadableLevels() || self->finding.likelihood ||
           self->belief || self->finding.state >= 0;
}

// A statement giving `count` entries where the node's state count may be implied by it:
// KEPT, or CONFLICT for the caller to refuse with its message. A count no statement fixed
// (none read, or a refused `numstates`) becomes the one implied unless arrays already
// number another, so that the node's count and its arrays always agree.
enum class CountCheck { KEPT, CONFLICT };
CountCheck checknumstates(int32_t count) {
    if (count == node()->var.numstates) return CountCheck::KEPT;
    if (FieldKnown_bn(nodestatus(NUMSTATES_FIELD)) || holdsstatearrays(node())) return CountCheck::CONFLICT;
    node()->var.numstates = count;
    setnodestatus(NUMSTATES_FIELD, FIELD_IMPLIED);
    return CountCheck::KEPT;
}

// Makes room for `count` parents (NULL until named), the node itself last.
void sizeparents(int32_t count) {
    bnode* self = node();
    bndlist& all = self->preds_self;
    // Names given per slot belong to the old slots: the relation frees its names by the
    // slot count, so names left over a different count would leak or be read past their end.
    FreeNameArray_bn(std::exchange(self->rel.inputs, nullptr), self->preds.count);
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
    if (!net()) return true;
    const int32_t s = netstatus(NET_NUMDIMENSIONS_FIELD);
    if (FieldKnown_bn(s)) return net()->numdimensions == count;
    net()->numdimensions = count;
    setnetstatus(NET_NUMDIMENSIONS_FIELD, FIELD_IMPLIED);
    return true;
}

// ---- Net readers ----

// Every node keeps entries per dimension and the time links are walked dimension by
// dimension: a count beyond this is no net anyone wrote, and would only exhaust the machine.
constexpr int32_t MAX_TIME_DIMENSIONS = 64;

void readnumdimensions() {
    const int32_t n = parseint_sy();
    if (parsefailed()) return;
    if (n < 0 || n > MAX_TIME_DIMENSIONS) {
        ParseError_bn(ERROR_SY(netfilereport::DimensionsOutOfRange),
                      NetFieldNames_bn[NET_NUMDIMENSIONS_FIELD], static_cast<long>(n),
                      static_cast<int>(MAX_TIME_DIMENSIONS), BnetWord_bn, netname(),
                      ParseLine_bn());
        return refusenet();
    }
    net()->numdimensions = n;
}

void readautoupdate() {
    const bool on = parsebool_sy();
    if (!parsefailed()) net()->autoupdate = on;
}

void refuseelimorder() {
    net()->elimorder.freearray();
    net()->elimorder.count = -1;
    refusenet();
}

void readelimorder() {
    bnet* home = net();
    home->elimorder.freearray();
    ReadNodeNameList_bn(&home->elimorder, 0, 2, &home->nodes, &home->stubs, &home->definenodes,
                        home);
    if (parsefailed()) {
        ReportParseContext_bn();
        return refuseelimorder();
    }
    for (int32_t i = 0; i < home->elimorder.count; ++i) {
        const bnode* entry = home->elimorder.items[i];
        if (!entry || !entry->isdef) continue;
        ParseError_bn(ERROR_SY(netfilereport::DefinitionInOrder), NodeWord_bn, entry->var.name,
                      NetFieldNames_bn[NET_ELIMORDER_FIELD], BnetWord_bn, netname(),
                      ParseLine_bn());
        return refuseelimorder();
    }
}

void readnettitle() { replacestring(net()->title, parsenewstring_sy()); }
void readnetcomment() { replacestring(net()->comment, parsenewstring_sy()); }
void readnetauthor() { net()->author = internstr_ut(parsenewstring_sy()); }
void readnetwhochanged() { net()->whochanged = internstr_ut(parsenewstring_sy()); }
void readnetwhenchanged() { net()->whenchanged = readstamp(); }

void readnetlocked() {
    const bool on = parsebool_sy();
    net()->locked = parsefailed() ? 0 : on;
}

// ---- Node readers: the variable ----

void readkind() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    int32_t kind = std::strcmp(word, "ASSUME") == 0
                       ? CONSTANT_NODE
                       : lookup(word, NodeKindNames_bn, NUM_NODE_KIND_NAMES_bn);
    if (kind < 0) {
        illegalvalue(netfilereport::IllegalValue, word);
        node()->kind = NATURE_NODE;
        RefuseNodeStatement_bn();
        return;
    }
    node()->kind = kind;
}

void readdiscrete() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    int32_t discrete = std::strcmp(word, "FALSE") == 0  ? CONTINUOUS
                       : std::strcmp(word, "TRUE") == 0 ? DISCRETE
                                                        : lookup(word, DiscretenessNames_bn,
                                                                 NUM_DISCRETENESS_NAMES_bn);
    if (discrete < 0) {
        illegalvalue(netfilereport::IllegalDiscreteness, word);
        node()->var.discrete = DISCRETE;
        RefuseNodeStatement_bn();
        return;
    }
    node()->var.discrete = discrete;
}

void readmeasure() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    const int32_t measure = lookup(word, MeasureNames_bn, NUM_MEASURE_NAMES_bn);
    if (measure < 0) {
        illegalvalue(netfilereport::IllegalValue, word);
        RefuseNodeStatement_bn();
        return;
    }
    node()->var.measure = measure;
}

// The relation's kind as the file names it; a table statement after it leaves it alone.
void readchance() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    const int32_t chance = lookup(word, ChanceNames_bn, NUM_CHANCE_NAMES_bn);
    if (chance < 0) {
        illegalvalue(netfilereport::IllegalValue, word);
        RefuseNodeStatement_bn();
        return;
    }
    node()->rel.chance = chance;
}

void readnumstates() {
    const int32_t n = parseint_sy();
    if (parsefailed()) return RefuseNodeStatement_bn();
    if (n < 1) {
        ParseError_bn(ERROR_SY(netfilereport::CountBelowOne), fieldname(), static_cast<long>(n),
                      BlockWord_bn(), nodename(), ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    // A count no node could hold would have its beliefs and tables ask for gigabytes.
    if (n > MAX_READ_STATES_bn) {
        ParseError_bn(ERROR_SY(netfilereport::CountAboveMost), fieldname(), static_cast<long>(n),
                      static_cast<long>(MAX_READ_STATES_bn), BlockWord_bn(), nodename(),
                      ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    const int32_t* status = NodeFieldStatus_bn(node());
    if (status && status[NUMSTATES_FIELD] == FIELD_IMPLIED && n != node()->var.numstates) {
        ParseError_bn(ERROR_SY(netfilereport::CountAgainstImplied), fieldname(),
                      static_cast<int>(n), static_cast<int>(node()->var.numstates), BlockWord_bn(),
                      nodename(), ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    node()->var.numstates = n;
}

// `states` and `statetitles`: a list of names, one per state. State names may become one
// of the variable's standard lists, which only the variable's own freeing knows to keep.
void readnamelist(bool titles) {
    int32_t count = 0;
    const statementline line;
    char** names = parsewordlist_sy(&count, titles ? 1 : 2);
    if (parsefailed()) {
        freestrs_ut(names, count);
        return RefuseNodeStatement_bn();
    }
    Variable& var = node()->var;
    const int32_t before = var.numstates;
    if (checknumstates(count) == CountCheck::CONFLICT) {
        ParseError_bn(ERROR_SY(netfilereport::StateNamesCount), static_cast<int>(before),
                      static_cast<int>(count), fieldname(), BlockWord_bn(), nodename(), line());
        freestrs_ut(names, count);
        return RefuseNodeStatement_bn();
    }
    if (titles) {
        freestrs_ut(var.statetitles, before);
        if (count == 0) {
            freestrs_ut(names, 0);
            names = nullptr;
        }
        var.statetitles = names;
    } else {
        FreeStateNames_bn(var.states, before);
        var.states = UseStandardNames_bn(names, count);
    }
}

void readstates() { readnamelist(false); }
void readstatetitles() { readnamelist(true); }

void readlevels() {
    if (!need(DISCRETE_FIELD)) return;
    int32_t count = 0;
    const statementline line;
    double* levels = parsereallist_sy(&count);
    Variable& var = node()->var;
    const bool discrete = var.discrete == DISCRETE;
    const int32_t extra = discrete ? 0 : 1;
    const char* kindname = DiscretenessNames_bn[var.discrete >= 0 && var.discrete < NUM_DISCRETENESS_NAMES_bn
                                                ? var.discrete
                                                : UNKNOWN_DISCRETE];
    const int32_t n = count - extra;
    if (n < 1) {
        ParseError_bn(ERROR_SY(netfilereport::LevelsBelowMinimum), fieldname(),
                      static_cast<long>(count), static_cast<long>(extra + 1), BlockWord_bn(),
                      nodename(), kindname, line());
        freemem_ut(levels);
        return RefuseNodeStatement_bn();
    }
    const int32_t before = var.numstates;
    if (checknumstates(n) == CountCheck::CONFLICT) {
        ParseError_bn(ERROR_SY(netfilereport::LevelsCount), fieldname(), static_cast<int>(count),
                      static_cast<int>(before + extra), BlockWord_bn(), nodename(),
                      static_cast<int>(before), kindname, line());
        freemem_ut(levels);
        return RefuseNodeStatement_bn();
    }
    if (var.HasReadableLevels()) freemem_ut(var.levels);
    var.levels = levels;
}

void skipunits() { skipstatement_sy(); }

// ---- Node readers: parents ----

void readinputs() {
    st().curfield = INPUTS_FIELD;
    int32_t count = 0;
    const statementline line;
    char** names = parsewordlist_sy(&count, 1);
    if (parsefailed()) {
        FreeNameArray_bn(names, count);
        return RefuseNodeStatement_bn();
    }
    bnode* self = node();
    if (count != self->preds.count) {
        const int32_t s = nodestatus(NUMPARENTS_FIELD);
        if (FieldKnown_bn(s)) {
            ParseError_bn(ERROR_SY(netfilereport::InputNamesCount),
                          static_cast<int>(self->preds.count), static_cast<int>(count), fieldname(),
                          BlockWord_bn(), nodename(), line());
            FreeNameArray_bn(names, count);
            return RefuseNodeStatement_bn();
        }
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

// ---- Node readers: parents ----

// The node alone, no parents.
void resetparents() {
    sizeparents(0);
    setnodestatus(PARENTS_FIELD, FIELD_IGNORED);
}

// The names an `inputs` statement gave are kept through the `parents` statement while the slot
// count stays what it was; they always number as many as the node's slots.
void readparents() {
    bnode* self = node();
    bnet* home = net();
    const int32_t oldslots = self->preds.count;
    char** names = std::exchange(self->rel.inputs, nullptr);
    bndlist& all = self->preds_self;
    ReadNodeNameList_bn(&all, 0, 2, &home->nodes, &home->stubs, &home->definenodes, home);
    all.add(self);
    self->preds.items = all.items;
    self->preds.count = all.count - 1;
    self->preds.capacity = self->preds.count;
    if (abortstate_ut == PE_UNDEFINED_NODE && !st().LastPass) {
        // The parent may be declared further down: the block is read again, over the slots
        // it had before.
        clearparseerr_sy();
        sizeparents(oldslots);
        self->rel.inputs = names;
        DeferNodeStatement_bn();
        return;
    }
    if (self->preds.count == oldslots)
        self->rel.inputs = names;
    else
        FreeNameArray_bn(names, oldslots);
    if (parsefailed()) {
        ReportParseContext_bn();
        return resetparents();
    }
    for (int32_t i = 0; i < self->preds.count; ++i) {
        const bnode* parent = self->preds.items[i];
        if (!parent || !parent->isdef) continue;
        ParseError_bn(ERROR_SY(netfilereport::DefiningParent), parent->var.name, fieldname(),
                      nodename(), ParseLine_bn());
        return resetparents();
    }
    setnodestatus(NUMPARENTS_FIELD, FIELD_IMPLIED);
    self->rel.SetRelationLists(&self->preds, &self->preds_self);
    self->rel.probs.SetPotNodes(self->preds_self);
}

// ---- Node readers: tables ----

// What a function table holds, by its first word that does not begin with "@", read
// ahead and given back: reals, states, or nothing but "@undef" and "@imposs" entries.
enum class tableentries { reals, states, markers };

tableentries functableahead() {
    inposn_sy mark = getinposn_sy(nullptr);
    tableentries entries = tableentries::markers;
    for (;;) {
        skipspace_sy();
        const int c = peekchar_sy();
        if (c == '(' || c == ')' || c == ',') {
            advancechar_sy();
            continue;
        }
        if (c < 0 || c == ';' || c == '}') break;
        char word[WORD_LEN + 1];
        if (parseword_sy(word, WORD_LEN) == 0) {
            entries = tableentries::states;
            break;
        }
        if (word[0] == '@') continue;
        const bool real = (word[0] >= '0' && word[0] <= '9') || word[0] == '-' || word[0] == '.';
        entries = real ? tableentries::reals : tableentries::states;
        break;
    }
    setinposn_sy(&mark);
    return entries;
}

void impliedchance(int32_t kind) {
    if (nodestatus(CHANCE_FIELD) != FIELD_UNREAD) return;
    node()->rel.chance = kind;
    setnodestatus(CHANCE_FIELD, FIELD_IMPLIED);
}

template <typename T> void replacetable(T*& member, void* table) {
    if (static_cast<void*>(member) != NADDR) freemem_ut(member);
    member = static_cast<T*>(table);
}

void readfunctable() {
    bnode* self = node();
    void* table = nullptr;
    const tableentries entries = functableahead();
    // A table of markers alone is a state table, unless the node has no states for one:
    // then it is the real table the writer wrote, every value undefined.
    bool real = entries == tableentries::reals;
    if (entries == tableentries::markers) {
        if (!needstatenames()) return;
        real = self->var.numstates <= 0;
    }
    if (real) {
        ReadNodeTable_bn(&table, FLOAT_TYPE, false, self, nullptr, 0, false, false);
        if (!table) return;
        ImpossToTiny_bn(static_cast<float*>(table), self->rel.NumParentConfigs());
        replacetable(self->rel.realfunctable, table);
    } else {
        if (!needstatenames()) return;
        ReadNodeTable_bn(&table, INT_TYPE, false, self, self->var.states, self->var.numstates,
                         false, false);
        if (!table) return;
        replacetable(self->rel.functable, table);
    }
    impliedchance(DETERMIN);
}

void readprobs() {
    bnode* self = node();
    void* table = nullptr;
    ReadNodeTable_bn(&table, FLOAT_TYPE, true, self, nullptr, 0, true, false);
    if (!table) return;
    rel& relation = self->rel;
    relation.probs.SetPotNodes(self->preds_self);
    relation.probs.SetPotTable(static_cast<float*>(table), nullptr);
    relation.probsokay = -1;
    relation.probscurrent = true;
    impliedchance(UNKNOWN_CHANCE);
}

void readnumcases() {
    void* table = nullptr;
    ReadNodeTable_bn(&table, FLOAT_TYPE, false, node(), nullptr, 0, false, false);
    if (table) replacetable(node()->rel.experience, table);
}

// ---- Node readers: time ----

// The rest of the statement as text, up to (not with) the ";" or "}" that ends it, so that
// expressions are parsed alike from a string or a file of any size.
std::string statementtext() {
    std::string text;
    int depth = 0;
    bool quoted = false;
    for (int c = nextchar_sy(); c >= 0; c = nextchar_sy()) {
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if ((c == ';' || c == '}') && depth <= 0) {
            ungetchar_sy(c);
            break;
        }
        text += static_cast<char>(c);
    }
    return text;
}

const char* skipblanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// Expressions read from a statement; freed unless handed over.
class exprnlist {
  public:
    ~exprnlist() {
        for (exprn* e : items_) FreeExprn_pz(e);
    }
    void add(exprn* e) { items_.push_back(e); }
    size_t size() const { return items_.size(); }
    // A new array of the expressions, which the list no longer owns.
    exprn** release() {
        exprn** array = static_cast<exprn**>(newmem_ut(sizeof(exprn*) * items_.size()));
        for (size_t i = 0; i < items_.size(); ++i) array[i] = items_[i];
        items_.clear();
        return array;
    }

  private:
    std::vector<exprn*> items_;
};

// The reports of a vector of expressions: an element that is not a number, and a
// punctuation other than ',' or ')' after one.
struct vectorreports {
    const ReportDef& nonnumeric;
    const ReportDef& punctuation;
};
constexpr vectorreports DELAY_VECTOR{netfilereport::DelayNotNumeric, netfilereport::DelayPunct};
constexpr vectorreports PERSIST_VECTOR{netfilereport::PersistNotNumeric, netfilereport::PersistPunct};

void badpunct(const ReportDef& illegal, char c, const statementline& line) {
    const char text[2] = {c, 0};
    ParseError_bn(illegal.num, illegal.text, text, fieldname(), BlockWord_bn(), nodename(), line());
}

// Reads "e1, e2, ...)" after a vector's "(" into list; false after reporting.
bool readexprnvector(const char*& cur, exprnlist& list, const vectorreports& reports,
                     const statementline& line) {
    cur = skipblanks(cur);
    if (*cur == ')') return ++cur, true;
    for (;;) {
        exprn* tree = nullptr;
        int32_t type = ANY_ETYPE;
        const char* end = cur;
        rept* failure = ParseExprn_pz(cur, net()->eqncontext, nullptr, &tree, &end, &type, nullptr);
        if (failure) {
            const std::string reason = failure->text ? failure->text : "";
            remessage_sy(failure, DIALOG_BOX, "Bad `%s` statement of %s '%s', because %s, line %ld",
                         fieldname(), BlockWord_bn(), nodename(), reason.c_str(), line());
            return false;
        }
        list.add(tree);
        if (!IsNumericType_pz(type)) {
            ParseError_bn(reports.nonnumeric.num, reports.nonnumeric.text, EqnTypeName_pz(type),
                          fieldname(), BlockWord_bn(), nodename(), line());
            return false;
        }
        cur = skipblanks(end);
        if (*cur == ')') return ++cur, true;
        if (*cur != ',') {
            badpunct(reports.punctuation, *cur, line);
            return false;
        }
        ++cur;
    }
}

// Unknown names in delay and persistence expressions become new variables of the context.
class declareguard {
  public:
    declareguard() : saved_(declareunknown_mt) { declareunknown_mt = true; }
    ~declareguard() { declareunknown_mt = saved_; }
    declareguard(const declareguard&) = delete;
    declareguard& operator=(const declareguard&) = delete;

  private:
    bool saved_;
};

void missingparen(const ReportDef& missing, const statementline& line) {
    ParseError_bn(missing.num, missing.text, fieldname(), BlockWord_bn(), nodename(), line());
}

// One vector of delays per parent: the parents come first, so that the vectors are
// counted against parents that exist (never against empty slots).
void readdelays() {
    if (!need(PARENTS_FIELD)) return;
    const statementline line;
    const std::string text = statementtext();
    bnode* self = node();
    if (self->delayeqns) return;  // a node is given its delays once
    declareguard declaring;
    const char* cur = skipblanks(text.c_str());
    if (*cur != '(') return missingparen(netfilereport::DelaysMissingParen, line);
    cur = skipblanks(cur + 1);
    if (*cur == ')') return;
    exprnlist list;
    int32_t numvectors = 0;
    size_t length = 0;
    for (;;) {
        if (*cur != '(') return missingparen(netfilereport::DelaysMissingVectorParen, line);
        const size_t before = list.size();
        ++cur;
        if (!readexprnvector(cur, list, DELAY_VECTOR, line)) return;
        const size_t got = list.size() - before;
        if (numvectors == 0) length = got;
        ++numvectors;
        if (got != length) {
            ParseError_bn(ERROR_SY(netfilereport::DelayVectorLengths), static_cast<int>(length),
                          static_cast<int>(got), fieldname(), BlockWord_bn(), nodename(), line());
            return;
        }
        cur = skipblanks(cur);
        if (*cur == ')') break;
        if (*cur != ',') return badpunct(netfilereport::DelaysPunct, *cur, line);
        cur = skipblanks(cur + 1);
    }
    // Empty vectors give no dimension, yet each parent keeps at least one delay.
    if (length == 0 || !checkdimensions(static_cast<int32_t>(length))) {
        ParseError_bn(ERROR_SY(netfilereport::DelayDimensions), static_cast<int>(length),
                      fieldname(), static_cast<int>(net()->numdimensions), netname(), line());
        return;
    }
    if (numvectors != self->preds.count) {
        ParseError_bn(ERROR_SY(netfilereport::DelayVectorCount), static_cast<int>(numvectors),
                      fieldname(), BlockWord_bn(), nodename(), static_cast<int>(self->preds.count),
                      line());
        return;
    }
    self->delayeqns = list.release();
}

void readpersist() {
    const statementline line;
    const std::string text = statementtext();
    bnode* self = node();
    if (ASSERT_GIVES_UP_SY(self->persisteqns == nullptr)) return;
    declareguard declaring;
    const char* cur = skipblanks(text.c_str());
    if (*cur != '(') return missingparen(netfilereport::PersistMissingParen, line);
    ++cur;
    exprnlist list;
    if (!readexprnvector(cur, list, PERSIST_VECTOR, line) || list.size() == 0) return;
    const int32_t count = static_cast<int32_t>(list.size());
    if (!checkdimensions(count)) {
        ParseError_bn(ERROR_SY(netfilereport::PersistDimensions), static_cast<int>(count),
                      fieldname(), static_cast<int>(net()->numdimensions), netname(), line());
        return;
    }
    self->persisteqns = list.release();
}

// ---- Node readers: texts and stamps ----

void readequation() { replacestring(node()->rel.equation, parsenewstring_sy()); }
void readtitle() { replacestring(node()->title, parsenewstring_sy()); }
void readcomment() { replacestring(node()->comment, parsenewstring_sy()); }
void readauthor() { node()->author = internstr_ut(parsenewstring_sy()); }
void readwhochanged() { node()->whochanged = internstr_ut(parsenewstring_sy()); }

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
    const statementline line;
    double* position = parsereallist_sy(&count);
    bnode* self = node();
    if (static_cast<void*>(self->position) != NADDR) freemem_ut(self->position);
    self->position = position;
    if (self->innet && !checkdimensions(count)) {
        ParseError_bn(ERROR_SY(netfilereport::PositionDimensions), static_cast<int>(count),
                      fieldname(), static_cast<int>(net()->numdimensions), netname(), line());
        freemem_ut(self->position);
        self->position = nullptr;
    }
}

// ---- Node readers: findings and beliefs ----

void readevidence() {
    if (!need(NUMSTATES_FIELD) || !needstatenames()) return;
    const statementline line;
    if (node()->var.numstates == 0) {
        ParseError_bn(ERROR_SY(netfilereport::FindingWithoutStates), fieldname(), BlockWord_bn(),
                      nodename(), line());
        return RefuseNodeStatement_bn();
    }
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    const intstate state = StateOfName_bn(word, node());
    if (state == NO_SUCH_STATE) {
        ParseError_bn(ERROR_SY(netfilereport::UnknownLabel), word, fieldname(), BlockWord_bn(),
                      nodename(), line());
        node()->finding.state = UNDEF_STATE;
        return RefuseNodeStatement_bn();
    }
    node()->finding.state = state;
}

void readvalue() {
    const double value = parsereal_sy();
    if (!parsefailed()) node()->finding.value = value;
}

void countmismatch(const ReportDef& mismatch, int32_t count) {
    ParseError_bn(mismatch.num, mismatch.text, fieldname(), static_cast<int>(count),
                  static_cast<int>(node()->var.numstates), BlockWord_bn(), nodename(),
                  ParseLine_bn());
}

// "()" stands for no likelihood: a node holding a state finding is written that way.
void readlikelihood() {
    int32_t count = 0;
    float* vec = parsefloatlist_sy(&count);
    Value& finding = node()->finding;
    finding.freelikelihood();
    if (count == 0) {
        freemem_ut(vec);
        return;
    }
    if (checknumstates(count) == CountCheck::CONFLICT) {
        countmismatch(netfilereport::LikelihoodCount, count);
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
    self->belief = nullptr;
    if (checknumstates(count) == CountCheck::CONFLICT) {
        countmismatch(netfilereport::BeliefCount, count);
        freemem_ut(vec);
        return RefuseNodeStatement_bn();
    }
    self->belief = vec;
    if (!vec || count == 0) return;
    const int32_t flags = FixProbVector_bn(vec, count, 1);
    if (flags) {
        char text[PROB_FLAGS_TEXT_LEN];
        ParseError_bn(ERROR_SY(netfilereport::BeliefFlags),
                      ProbFlagsText_bn(flags, true, text, sizeof text), fieldname(), BlockWord_bn(),
                      nodename(), ParseLine_bn());
        return RefuseNodeStatement_bn();
    }
    // Beliefs are written only while they are valid: read back they are valid again, so
    // that the next save keeps them, until a change of the net makes them stale.
    SetBeliefValid_bn(self);
}

}  // namespace

void InstallNetFieldReaders_bn() {
    NetFieldReaders_bn[NET_NUMDIMENSIONS_FIELD] = readnumdimensions;
    NetFieldReaders_bn[NET_AUTOUPDATE_FIELD] = readautoupdate;
    NetFieldReaders_bn[NET_ELIMORDER_FIELD] = readelimorder;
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
    NodeFieldReaders_bn[PARENTS_FIELD] = readparents;
    NodeFieldReaders_bn[FUNCTABLE_FIELD] = readfunctable;
    NodeFieldReaders_bn[PROBS_FIELD] = readprobs;
    NodeFieldReaders_bn[NUMCASES_FIELD] = readnumcases;
    NodeFieldReaders_bn[EQUATION_FIELD] = readequation;
    NodeFieldReaders_bn[DELAYS_FIELD] = readdelays;
    NodeFieldReaders_bn[PERSIST_FIELD] = readpersist;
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
}
