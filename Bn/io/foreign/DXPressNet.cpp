// The DXPress ".dxp" reader. Every block opens with '{' and ends with '}'; its entries end
// with ';'. Missing separators are warnings and the reading goes on; an error ends the entry
// or the block it occurs in. Values of skipped fields may hold nested brackets, which are
// passed whole.

#include "Bn/io/foreign/DXPressNet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/io/foreign/DXPressReports.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "Bn/io/foreign/ForeignReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableLayout.h"
#include "Face/Messages.h"
#include "Bn/equations/DetermNode.h"
#include "Bn/edit/NoisyEqnText.h"

namespace {

// Reads a ".dxp" text into a net in one pass. ReadDXPressNet_bn sets up the parser and
// readdiagnosticnetwork hands each block to its reader: the kb block gives the net's comment, the
// nodes block makes the nodes with their states, and the network block links them and fills their
// tables. The network block finds nodes by name among those already made, so a relation can use
// only nodes that stand earlier in the text. A block loop runs on nextentry and endentry, which
// between them see the closing '}' whether or not a ';' comes before it. Errors are thrown as
// reports, caught at a block or relation, and gathered in the parser's worst report, which is the
// result.
constexpr const char* DX_PUNCT = "(){}[]=,;:|\"";
// Longest word kept, without the closing null: buffers for words are declared one larger.
constexpr int32_t DX_WORD_LEN = 255;
constexpr int32_t DX_NUMBER_LEN = 40;

// These lists decide only whether a skipped field draws a notice. A field that no reader branch
// handles has its value skipped whether it is listed or not, so adding a name here silences the
// notice and reads nothing new.
const char* const KB_FIELDS =
    "userDefDataFields,notes,version,displaySize,precision,statenametype,nodetype,firststatename,"
    "secondstatename,exepath,addNode,askState,showDebugInfo,includeNAStates,nodeDataType,"
    "stateDataType,nodeFontSpec";
const char* const NODE_FIELDS =
    "userDefData,name,class,classtype,type,position,category,size,font,fontSize,question,"
    "finishedFlag,definition,observable,mandatory,mandatoryValue,hypothesis,cost,enteredName,"
    "order,entryType,shortName,longName,recommendable,includeDebugInfo";
const char* const STATE_FIELDS =
    "userDefData,name,appName,longName,abbreviation,group,definition,category,shortName";
const char* const RELATION_FIELDS = "prob,partitions,naSpec";

// The answer to "Condense Noisy-Max Tables?": -1 not yet asked in this run.
int condenseanswer = -1;

// The characters the last DXPunct_bn took for its punctuation: 3 for "=3D", else 1.
int64_t lastpunctlength = 1;

// Puts back the punctuation DXPunct_bn just gave, whole: putting back only the '=' of "=3D"
// would leave the text read from memory at its 'D' and the one read from a file at its '='.
void ungetpunct(parser* p, int c) {
    // A zero stands for no punctuation, so there is nothing to put back. The length belongs to the
    // latest DXPunct_bn call, so another call between reading the character and putting it back
    // would make the length wrong.
    if (!c) return;
    if (lastpunctlength > 1)
        p->backup(lastpunctlength);
    else
        p->unget(c);
}

// Whether `field` occurs within the list text, ignoring case.
bool occursin(const char* list, const char* field) {
    // The search wants its second text in lower case, so a lowered copy of the field is made. The
    // cast to unsigned char is needed because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::string lower(field);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return findlower_ut(list, lower.c_str()) != nullptr;
}

// Looks without consuming, and leaves lastpunctlength as it was, so it may stand between
// DXPunct_bn and ungetpunct.
bool atpunct(parser* p) { return NextIsPunct_bn(p, DX_PUNCT); }

void readword(parser* p, char* word, int32_t maxchars = DX_WORD_LEN) {
    ReadForeignWord_bn(p, DX_PUNCT, word, maxchars);
}

// Passes a value up to (not past) the ';' or '}' that ends its statement, nested brackets
// whole.
void skipvalue(parser* p) {
    while (!ForeignAtEnd_bn(p)) {
        if (!atpunct(p)) {
            char word[DX_WORD_LEN + 1];
            p->getword(word, DX_WORD_LEN);
            continue;
        }
        // The ending character is only peeked at, since endentry has to find it afterwards.
        // Brackets are passed whole so that a ';' inside them does not end the value: in "(a; b),
        // c;" the stop is at the last ';'.
        const int c = p->peekchar();
        if (c == ';' || c == '}') return;
        p->getpunct();
        if (c == '{') p->skipstructure('{', '}', true);
        if (c == '(') p->skipstructure('(', ')', true);
        if (c == '[') p->skipstructure('[', ']', true);
    }
}

// Drops everything up to and including the next brace block, so it can be called while a name or a
// parent list still stands before the '{'.
void skipbraces(parser* p) {
    if (p->skippast("{") == '{') p->skipstructure('{', '}', true);
}

// The separator after a field name: ':' or '=' read, else the warning (its text "expected
// ':'") and the reading goes on.
void separator(parser* p, const ReportDef& missing) {
    // The character that came instead is put back because it may open the value itself, such as
    // the quote of a string.
    const int c = DXPunct_bn(p);
    if (c == ':' || c == '=') return;
    parserwarn_sy(p, missing.num, missing.text);
    if (c) ungetpunct(p, c);
}

// The result is never null: a missing string becomes an allocated empty one, so callers can test
// its first character or take its length at once. The caller owns it, and either hands it on or
// frees it.
char* readtext(parser* p) {
    separator(p, dxpreport::MissingTextSeparator);
    char* text = p->getnewstring();
    return text ? text : newstr_ut("");
}

double readreal(parser* p) {
    separator(p, dxpreport::MissingRealSeparator);
    char word[DX_NUMBER_LEN + 1];
    readword(p, word, DX_NUMBER_LEN);
    double value = 0;
    // The whole word must be a number: "1.5x" leaves end at the 'x' and is refused. The throw
    // leaves the entry unfinished and is caught in readnode.
    const char* end = nullptr;
    if (texttoreal_sy(word, &value, &end) != 0 || *end)
        throwrept_sy(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), word));
    return value;
}

bool readbool(parser* p) {
    separator(p, dxpreport::MissingBoolSeparator);
    char word[DX_WORD_LEN + 1];
    readword(p, word);
    if (streqli(word, "1") || streqli(word, "true")) return true;
    if (!streqli(word, "0") && !streqli(word, "false"))
        parsererr_sy(p, ERROR_SY(dxpreport::NotABoolean), word);
    return false;
}

// Opens a block: '{' (else the warning, whose text may name what came instead); the context
// names its kind and object.
void openblock(parser* p, const ReportDef& missing) {
    // Without a '{' the block is still read as if it had been opened, and what came instead is put
    // back to be read as its first entry.
    const int c = DXPunct_bn(p);
    if (c == '{') return;
    parserwarn_sy(p, missing.num, missing.text, charstr_sy(c));
    if (c) ungetpunct(p, c);
}

// The end of an entry: ';' (else the warning, its text "expected ';'"); false when the
// block's '}' came instead.
bool endentry(parser* p, const ReportDef& missing) {
    const int c = DXPunct_bn(p);
    if (c == ';') return true;
    // A last entry may lack its ';'. The '}' has then been consumed here, so the caller must leave
    // its loop at once; another nextentry would take the enclosing block's '}' as its own.
    if (c == '}') return false;
    parserwarn_sy(p, missing.num, missing.text);
    if (c) ungetpunct(p, c);
    return true;
}

// The next step of a block's loop: false at its '}' or at the end of input (UnexpectedEnd);
// another punctuation is the warning `punct` ("unexpected punctuation %s").
bool nextentry(parser* p, const ReportDef& punct) {
    // A true result means that a word comes next, which is why callers go straight to getword. The
    // '}' is consumed when it ends the block.
    for (;;) {
        if (ForeignAtEnd_bn(p)) {
            p->keepworst(parsererr_sy(p, ERROR_SY(foreignreport::UnexpectedEnd)));
            return false;
        }
        if (!atpunct(p)) return true;
        const int c = DXPunct_bn(p);
        if (c == '}') return false;
        // DXPunct_bn can drop an escape and find no punctuation behind it. That gives zero, which
        // is no cause for a warning, and the next turn looks at what follows.
        if (c) parserwarn_sy(p, punct.num, punct.text, charstr_sy(c));
    }
}

// The context of the parser's messages, put back when a block ends however it ends.
class context {
  public:
    // Only the pointers are kept, not the texts, so the name given must outlive this object. In
    // readnode the name buffer is declared first for that reason.
    context(parser* p, const char* what, const char* name)
        : p_(p), what_(p->what), objname_(p->objname), fieldname_(p->fieldname) {
        p->what = what;
        p->objname = name;
        p->fieldname = nullptr;
    }
    // Restoring in the destructor covers the early returns and the thrown reports as well as the
    // normal end, so an enclosing block's messages do not name an object already left.
    ~context() {
        p_->what = what_;
        p_->objname = objname_;
        p_->fieldname = fieldname_;
    }
    // A copy would put the old values back a second time, at the end of its own life.
    context(const context&) = delete;
    context& operator=(const context&) = delete;

  private:
    parser* p_;
    const char* what_;
    const char* objname_;
    const char* fieldname_;
};


// ---- kb ----

void readkb(parser* p, bnet* net) {
    // Of the kb block only the notes are kept, as the net's comment. A thrown report ends this
    // block but not the reading of the net.
    context ctx(p, "kb", nullptr);
    try {
        openblock(p, dxpreport::MissingKbBrace);
        char field[DX_WORD_LEN + 1];
        while (nextentry(p, dxpreport::PunctInKb)) {
            p->getword(field, DX_WORD_LEN);
            if (streqli(field, "notes")) {
                ChangeNetComment_bn(net, readtext(p));
            } else {
                if (!occursin(KB_FIELDS, field))
                    p->keepworst(parsernoticelimited_sy(p, field, NOTICE_SY(dxpreport::UnknownKbField), field));
                skipvalue(p);
            }
            if (!endentry(p, dxpreport::MissingEntrySemicolon)) break;
        }
    } catch (rept* report) {
        p->keepworst(report);
    }
}

// ---- nodes ----

// States gathered from a node's state definitions.
struct dxstates {
    // Both lists have one slot per state, indexed by the state's number, and a null slot is a
    // state not named so far. Whoever passes an entry on must leave null behind, or the destructor
    // would free it a second time.
    std::vector<char*> names;   // owned until given to the node
    std::vector<char*> titles;  // owned until given to the node
    // State numbers counted from 0, joined by commas: "0, 2" when the first and third states are
    // of the fault type.
    std::string faults;
    // Text of the state definitions, held back until the node's block has ended and then added to
    // the node's comment.
    std::string definitions;
    ~dxstates() { reset(0); }
    // Empty entries for n states; a node given its states twice frees the first ones.
    void reset(int32_t n) {
        // The old texts are freed before assign overwrites the pointers; the other order would
        // lose them.
        for (char* s : names) freemem_ut(s);
        for (char* s : titles) freemem_ut(s);
        names.assign(static_cast<size_t>(n), nullptr);
        titles.assign(static_cast<size_t>(n), nullptr);
    }
};

void readstatefields(parser* p, dxstates* states, int32_t i, bool fault) {
    char field[DX_WORD_LEN + 1];
    while (nextentry(p, dxpreport::PunctInState)) {
        p->getword(field, DX_WORD_LEN);
        if (streqli(field, "name")) {
            // The text as written becomes the title. The name is derived from it: made legal, cut
            // to the longest legal length, then made different from the names of the i states
            // before it.
            char* text = readtext(p);
            char* name = legalnameprefix_sy(text, 's');
            if (std::strlen(name) > MAX_LEGALNAME_LEN_SY) name[MAX_LEGALNAME_LEN_SY] = '\0';
            char* unique = uniquelegalname_sy(name, states->names.data(), i);
            freemem_ut(name);
            // Freeing first lets a state that gives its name twice keep the later one. Name and
            // title are set together, so a slot has both or neither.
            freemem_ut(states->names[i]);
            freemem_ut(states->titles[i]);
            states->names[i] = unique;
            states->titles[i] = text;
        } else if (streqli(field, "definition")) {
            char* text = readtext(p);
            if (*text) {
                // The label is whatever has been read so far, the title before the name. A
                // definition that comes ahead of the state's name therefore gets an empty label.
                const char* label = states->titles[i] && *states->titles[i] ? states->titles[i] : states->names[i];
                states->definitions += std::string("\nState ") + (label ? label : "") + ": " + text + "\n";
            }
            freemem_ut(text);
        } else {
            if (!occursin(STATE_FIELDS, field))
                p->keepworst(parsernoticelimited_sy(p, field, NOTICE_SY(dxpreport::UnknownStateField), field));
            skipvalue(p);
        }
        if (!endentry(p, dxpreport::MissingStateSemicolon)) break;
    }
    if (fault) states->faults += (states->faults.empty() ? "" : ", ") + std::to_string(i);
}

void givestates(bnode* node, dxstates* states) {
    // Names are given only when every state has one, so a single nameless state leaves the node
    // without state names. Titles are added only if at least one differs from its name, since
    // otherwise they would tell nothing more. Both questions are settled before the names are
    // handed over, because that empties the slots being compared.
    const auto n = static_cast<int32_t>(states->names.size());
    bool named = true, titled = false;
    for (int32_t i = 0; i < n; ++i) {
        named = named && states->names[i];
        titled = titled || !streql(states->titles[i], states->names[i]);
    }
    if (named) {
        char** names = static_cast<char**>(newmem_ut(n * sizeof(char*)));
        // The node takes over the strings, and the exchange leaves null in the slot so that
        // dxstates does not free them too.
        for (int32_t i = 0; i < n; ++i) names[i] = std::exchange(states->names[i], nullptr);
        ChangeStateNames_bn(node, names);
    }
    if (named && titled) {
        char** titles = static_cast<char**>(newmem_ut(n * sizeof(char*)));
        for (int32_t i = 0; i < n; ++i)
            titles[i] = states->titles[i] ? std::exchange(states->titles[i], nullptr) : newstr_ut("");
        ChangeStateTitles_bn(node, titles);
    }
    if (!states->faults.empty())
        ChangeNodeUserField_bn(node, "fault_states", states->faults.c_str(),
                               static_cast<int32_t>(states->faults.size()));
}

void readstates(parser* p, bnode* node, dxstates* states) {
    context ctx(p, "states", node->var.name);
    // The count was set by readtype just before, and it fixes the number of slots; readstatefields
    // indexes them without a check of its own.
    const int32_t n = node->var.numstates;
    states->reset(n);
    openblock(p, dxpreport::MissingStatesBrace);
    char word[DX_WORD_LEN + 1];
    for (int32_t i = 0; nextentry(p, dxpreport::PunctInStates); ++i) {
        // With 2 slots, a third state arrives with i = 2 and is reported as number 3. The rest of
        // the block is skipped, and the states already read are still given to the node.
        if (i >= n) {
            p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::TooManyStates), i + 1));
            p->skipstructure('{', '}', true);
            break;
        }
        readword(p, word);
        const bool fault = streqli(word, "fault");
        if (!fault && !streqli(word, "standard")) {
            p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::UnknownStateType), word));
            // The counter still moves on for a skipped state, so the states after it keep their
            // own numbers and its slot stays null.
            skipbraces(p);
            continue;
        }
        if (p->skippast("{") != '{') break;
        readstatefields(p, states, i, fault);
    }
    givestates(node, states);
}

void readtype(parser* p, bnode* node, dxstates* states) {
    // Takes "discrete[3] = { ... }" in order. On a wrong type or count the rest is passed by
    // skipvalue up to the ';', where the caller's endentry expects to be, and the node's states
    // are left as they were.
    separator(p, dxpreport::MissingTypeSeparator);
    char word[DX_WORD_LEN + 1];
    readword(p, word);
    if (!streqli(word, "discrete")) {
        p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::OnlyDiscreteNodes),
                                  node->var.name, word));
        skipvalue(p);
        return;
    }
    int c = DXPunct_bn(p);
    if (c != '[') {
        parserwarn_sy(p, WARNING_SY(dxpreport::MissingOpenBracket));
        if (c) ungetpunct(p, c);
    }
    readword(p, word, DX_NUMBER_LEN);
    // An empty word and one with trailing text, such as "3x", are both refused. The count is
    // checked as a long long before it is narrowed, so a huge number cannot wrap round into a
    // small acceptable one.
    char* end = nullptr;
    const long long count = std::strtoll(word, &end, 10);
    if (!*word || *end) {
        p->keepworst(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), word));
        skipvalue(p);
        return;
    }
    if (!CheckStateCount_bn(p, count, word)) {
        skipvalue(p);
        return;
    }
    // The states must exist before their block is read, because readstates takes its number of
    // slots from the node.
    ChangeNodeStates_bn(node, static_cast<int32_t>(count), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    c = DXPunct_bn(p);
    if (c != ']') {
        parserwarn_sy(p, WARNING_SY(dxpreport::MissingCloseBracket));
        if (c) ungetpunct(p, c);
    }
    c = DXPunct_bn(p);
    if (c != '=') {
        parserwarn_sy(p, WARNING_SY(dxpreport::MissingEquals));
        if (c) ungetpunct(p, c);
    }
    readstates(p, node, states);
}

void setflag(bnode* node, const char* name, bool value) {
    const char* text = value ? "true" : "false";
    ChangeNodeUserField_bn(node, name, text, static_cast<int32_t>(std::strlen(text)));
}

void readnodefield(parser* p, bnode* node, vnet* view, const char* field, dxstates* states) {
    char word[DX_WORD_LEN + 1];
    if (streqli(field, "name")) {
        // The title is handed over and not freed here, as is the comment below. The category's
        // text, by contrast, is passed with its length and freed afterwards.
        ChangeNodeTitle_bn(node, readtext(p));
    } else if (streqli(field, "definition")) {
        ChangeNodeComment_bn(node, readtext(p));
    } else if (streqli(field, "position")) {
        separator(p, dxpreport::MissingPositionSeparator);
        int32_t pair[2];
        p->getintpair(pair);
        PlaceForeignNode_bn(node, view, pair[0], pair[1]);
    } else if (streqli(field, "class")) {
        separator(p, dxpreport::MissingClassSeparator);
        readword(p, word);
        // The class is checked but not stored: whether a node gets a plain table or a noisy-max
        // one is decided by the type of its relation in the network block.
        if (!streqli(word, "probability") && !streqli(word, "ci"))
            parserwarn_sy(p, WARNING_SY(dxpreport::UnknownNodeClass), word);
    } else if (streqli(field, "classtype")) {
        separator(p, dxpreport::MissingClassTypeSeparator);
        readword(p, word);
        if (!streqli(word, "max"))
            p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::UnknownClassType),
                                      node->var.name, word));
    } else if (streqli(field, "type")) {
        readtype(p, node, states);
    } else if (streqli(field, "category")) {
        char* text = readtext(p);
        ChangeNodeUserField_bn(node, "group", text, static_cast<int32_t>(std::strlen(text)));
        freemem_ut(text);
    } else if (streqli(field, "cost")) {
        char text[40];
        // "%g" keeps six significant digits, so a cost of 1234567 is stored as "1.23457e+06".
        std::snprintf(text, sizeof text, "%g", readreal(p));
        ChangeNodeUserField_bn(node, "cost", text, static_cast<int32_t>(std::strlen(text)));
    } else if (streqli(field, "observable") || streqli(field, "mandatory") || streqli(field, "recommendable")) {
        // Field names are matched without regard to case, but the user field gets the fixed
        // lower-case spelling, so "Observable" is stored as "observable". The longest of the three
        // needs 14 characters with its null, and the buffer has 16.
        char name[16];
        std::snprintf(name, sizeof name, "%s", streqli(field, "observable") ? "observable"
                                               : streqli(field, "mandatory") ? "mandatory"
                                                                             : "recommendable");
        setflag(node, name, readbool(p));
    } else {
        if (!occursin(NODE_FIELDS, field))
            p->keepworst(parsernoticelimited_sy(p, field, NOTICE_SY(dxpreport::UnknownNodeField), field));
        skipvalue(p);
    }
}

// A node the block gives no position is listed in `unplaced`.
void readnode(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names,
              std::vector<const bnode*>* unplaced) {
    char name[DX_WORD_LEN + 1];
    readword(p, name);
    context ctx(p, "node", name);
    // An empty name is replaced by "Node". The node is made at 0, 0 and moved when its position
    // field is read; one without that field goes on the unplaced list below.
    bnode* node = names.make(net, *name ? name : "Node", 0, 0);
    if (!node) {
        skipbraces(p);
        return;
    }
    dxstates states;
    bool placed = false;
    try {
        openblock(p, dxpreport::MissingNodeBrace);
        char field[DX_WORD_LEN + 1];
        while (nextentry(p, dxpreport::PunctInNode)) {
            p->getword(field, DX_WORD_LEN);
            // The parser's messages point into this local buffer, so the pointer is cleared after
            // the field and again in the handler, where the buffer is already gone.
            p->fieldname = field;
            placed = placed || streqli(field, "position");
            readnodefield(p, node, view, field, &states);
            p->fieldname = nullptr;
            if (!endentry(p, dxpreport::MissingNodeSemicolon)) break;
        }
    } catch (rept* report) {
        p->fieldname = nullptr;
        p->keepworst(report);
    }
    // Done after the whole block, so the order of the node's own definition and its states does
    // not matter. The joined text is built as a new string before the comment is replaced, because
    // the old comment is part of it.
    if (!states.definitions.empty())
        ChangeNodeComment_bn(node, newstr_ut((std::string(node->comment ? node->comment : "") + states.definitions).c_str()));
    if (!placed) unplaced->push_back(node);
}

void readnodes(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names,
               std::vector<const bnode*>* unplaced) {
    context ctx(p, "nodes", nullptr);
    try {
        openblock(p, dxpreport::MissingNodesBrace);
        char word[DX_WORD_LEN + 1];
        // The halt test comes first, so a stopped reading does not consume another entry.
        while (!ForeignReadHalted_bn(p) && nextentry(p, dxpreport::PunctInNodes)) {
            p->getword(word, DX_WORD_LEN);
            if (streqli(word, "standard")) {
                readnode(p, net, view, names, unplaced);
            } else {
                p->keepworst(parsernoticelimited_sy(p, word, NOTICE_SY(dxpreport::UnknownNodeType), word));
                skipvalue(p);
                if (p->peekchar() == ';') p->getpunct();
            }
        }
    } catch (rept* report) {
        p->keepworst(report);
    }
}

// ---- network ----

// Reals separated by ',' up to ';' (consumed), stored in order up to `room`; the count read.
// Another punctuation than ',' is the warning `punct` ("unexpected punctuation %s").
int64_t readreals(parser* p, std::vector<float>* into, size_t room, const ReportDef& punct) {
    // Counting goes on past `room` though storing stops: with room for 2, "0.1, 0.2, 0.7;" stores
    // two numbers and returns 3. The callers rely on this to notice a table with too many numbers.
    int64_t count = 0;
    char word[DX_NUMBER_LEN + 1];
    while (!ForeignAtEnd_bn(p)) {
        if (atpunct(p)) {
            const int c = DXPunct_bn(p);
            if (c == ';') break;
            if (c == '}' || c == ')') {
                // A closing bracket belongs to the caller, whose own loop ends on it or warns
                // about it, so it is put back.
                ungetpunct(p, c);
                break;
            }
            if (c != ',') parserwarn_sy(p, punct.num, punct.text, charstr_sy(c));
            continue;
        }
        p->getword(word, DX_NUMBER_LEN);
        double value = 0;
        const char* end = nullptr;
        if (texttoreal_sy(word, &value, &end) != 0 || *end)
            throwrept_sy(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), word));
        // The tables hold floats: a number past their range would turn into beliefs that
        // are no numbers, so it is refused as the other readers refuse it.
        if (!fitsfloat_ut(value)) throwrept_sy(parsererr_sy(p, ERROR_SY(basicreport::NumberOutOfRange), value));
        if (static_cast<size_t>(count) < room) (*into)[static_cast<size_t>(count)] = dbltoflt_ut(value);
        ++count;
    }
    return count;
}

std::vector<bnode*> readparentnames(parser* p, bnet* net, const ForeignNodeNames_bn& names) {
    std::vector<bnode*> parents;
    // Without a '(' the node simply has no parents.
    if (p->skippast("(") != '(') return parents;
    char name[DX_WORD_LEN + 1];
    while (!ForeignAtEnd_bn(p)) {
        // A quote is punctuation too, but it opens a quoted name, so it is left for readword.
        if (atpunct(p) && p->peekchar() != '"') {
            const int c = DXPunct_bn(p);
            if (c == ')') return parents;
            if (c == ',') continue;
            parserwarn_sy(p, WARNING_SY(dxpreport::PunctAmongParents), charstr_sy(c));
        }
        readword(p, name);
        bnode* parent = names.find(name, net);
        if (!parent) {
            // The report is kept before it is thrown because the handler in readrelation only
            // skips the table and keeps nothing itself.
            p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::UnknownParent), name));
            throwrept_sy(p->worst);
        }
        parents.push_back(parent);
    }
    return parents;
}

// The reals of the rows up to the block's '}' into `values` (room `room`); the count read.
// A row that opens with another punctuation than '(' is the warning `rowpunct`, one inside a
// row `punct` (both "unexpected punctuation %s").
int64_t readtablerows(parser* p, std::vector<float>* values, size_t room, const ReportDef& rowpunct,
                      const ReportDef& punct) {
    // In a row such as "(0, 1); 0.2, 0.8;" everything up to the first ';' is passed over and the
    // reals after it are taken. The parent states in the head are not interpreted, so the rows
    // must stand in the order of the table's cells.
    int64_t count = 0;
    while (!ForeignAtEnd_bn(p) && atpunct(p)) {
        const int c = DXPunct_bn(p);
        if (c == '}') return count;
        if (c != '(') parserwarn_sy(p, rowpunct.num, rowpunct.text, charstr_sy(c));
        if (p->skippast(";") != ';') break;
        // The row gets just the room that is left, or none once the table is full. The count still
        // grows: room 4 and three rows of two numbers give 6, which setstandardtable then refuses.
        std::vector<float> row(room > static_cast<size_t>(count) ? room - static_cast<size_t>(count) : 0);
        const int64_t got = readreals(p, &row, row.size(), punct);
        for (int64_t i = 0; i < got && static_cast<size_t>(count + i) < room; ++i)
            (*values)[static_cast<size_t>(count + i)] = row[static_cast<size_t>(i)];
        count += got;
    }
    return count;
}

void setstandardtable(parser* p, bnode* node, std::vector<float>& values, int64_t count, double size) {
    // The count must match exactly, so a short or overlong table is reported and the node's table
    // is not set. The comparison is made in doubles because the size may lie beyond the integer
    // range.
    if (static_cast<double>(count) != size) {
        p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::TableCount),
                                  size, static_cast<long long>(count)));
        return;
    }
    // The node takes over the array, so it gets a block of its own; the vector frees its memory
    // itself.
    auto* table = static_cast<float*>(newmem_ut(values.size() * sizeof(float)));
    std::memcpy(table, values.data(), values.size() * sizeof(float));
    if (rept* fault = SetNodeCPTArray_bn(node, table, false, true)) {
        parserrewrite_sy(p, fault, "reading conditional probabilites");
        return;
    }
    FuncTableFromCPT_bn(node, false);
}

void readstandard(parser* p, bnode* node) {
    context ctx(p, "node standard relation", node->var.name);
    // The size counts the configurations of the parents and the node together, so the parents must
    // already be linked. Parents of 2 and 3 states and a node of 2 need 2 * 3 * 2 = 12 numbers.
    const double size = node->var.numstates > 0 ? NumConfigsReal_bn(node->preds_self) : 0;
    // A size of INT32_MAX or more gets no room: the numbers are then read and counted, but no
    // memory is asked for.
    const size_t room = size < INT32_MAX ? static_cast<size_t>(size) : 0;
    openblock(p, dxpreport::MissingRelationBrace);
    char field[DX_WORD_LEN + 1];
    while (nextentry(p, dxpreport::PunctInRelation)) {
        p->getword(field, DX_WORD_LEN);
        if (streqli(field, "prob")) {
            // The table opens with ':' and '{'. When the '{' comes at once, it is warned about as
            // a missing colon but kept in c, not put back, so the next step takes it as the
            // opening brace and does not read another.
            int c = DXPunct_bn(p);
            if (c != ':') {
                parserwarn_sy(p, WARNING_SY(dxpreport::MissingRelationColon), charstr_sy(c));
                if (c && c != '{') ungetpunct(p, c);
            }
            if (c != '{') c = DXPunct_bn(p);
            if (c != '{') {
                parserwarn_sy(p, WARNING_SY(dxpreport::MissingTableBrace), charstr_sy(c));
                if (c) ungetpunct(p, c);
            }
            std::vector<float> values(room);
            const int64_t count = readtablerows(p, &values, room, dxpreport::PunctBeforeRow, dxpreport::PunctInRow);
            setstandardtable(p, node, values, count, size);
        } else {
            if (!occursin(RELATION_FIELDS, field))
                p->keepworst(parsernoticelimited_sy(p, field, NOTICE_SY(dxpreport::UnknownRelationField), field));
            skipvalue(p);
        }
        if (!endentry(p, dxpreport::MissingEntrySemicolon)) break;
    }
}

bool condense() {
    // Asked at the first noisy-max table that needs it; the answer then holds for later tables and
    // later files until ResetCondenseQuestion_bn clears it.
    if (condenseanswer < 0) condenseanswer = AskYesNo_fc(false, "Condense Noisy-Max Tables?") ? 1 : 0;
    return condenseanswer == 1;
}

void readci(parser* p, bnode* node) {
    context ctx(p, "node ci relation", node->var.name);
    // Depends on the node's parents, so this must run after readrelation has linked them.
    const size_t count = NumCIParams_pz(node);
    if (p->skippast(")") == ')') {
        std::vector<float> values(count);
        int64_t got = 0;
        // Stops in front of the '}' without taking it, because the loop at the end of this
        // function has to find it.
        while (!ForeignAtEnd_bn(p) && atpunct(p) && p->peekchar() != '}') {
            const int c = DXPunct_bn(p);
            if (c != '(') parserwarn_sy(p, WARNING_SY(dxpreport::PunctBeforeCiRow), charstr_sy(c));
            if (p->skippast(";") != ';') break;
            std::vector<float> row(count > static_cast<size_t>(got) ? count - static_cast<size_t>(got) : 0);
            const int64_t n = readreals(p, &row, row.size(), dxpreport::PunctInCiRow);
            for (int64_t i = 0; i < n && static_cast<size_t>(got + i) < count; ++i)
                values[static_cast<size_t>(got + i)] = row[static_cast<size_t>(i)];
            got += n;
        }
        if (static_cast<size_t>(got) == count) {
            // The numbers are read as floats, but the noisy-max setter takes doubles. The condense
            // question is asked only here, so a table with the wrong count does not raise it.
            std::vector<double> params(values.begin(), values.end());
            if (rept* fault = SetNoisyMaxTableEqn_pz(node, params.data(), condense()))
                parserrewrite_sy(p, fault, "creating noisy-max node");
        } else {
            p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::CiCount),
                                      count, static_cast<long long>(got)));
        }
    }
    // The rest of the block, to its closing '}'.
    while (!ForeignAtEnd_bn(p)) {
        const int c = atpunct(p) ? DXPunct_bn(p) : 0;
        if (c == '}') return;
        // Inner braces are passed whole, so that their '}' is not taken for the end of the block.
        if (c == '{') p->skipstructure('{', '}', true);
        if (!c) {
            char word[DX_WORD_LEN + 1];
            p->getword(word, DX_WORD_LEN);
        }
    }
}

void readrelation(parser* p, bnet* net, const ForeignNodeNames_bn& names) {
    char type[DX_WORD_LEN + 1], name[DX_WORD_LEN + 1];
    p->getword(type, DX_WORD_LEN);
    readword(p, name);
    bnode* node = names.find(name, net);
    if (!node) {
        p->keepworst(parsererr_sy(p, ERROR_SY(dxpreport::UnknownRelationNode), name));
        skipbraces(p);
        return;
    }
    try {
        // The links are made before the table is read, since the table's size follows from the
        // parents. If a parent is unknown or the links fail, the table is skipped, and the next
        // relation starts at the right place.
        std::vector<bnode*> parents = readparentnames(p, net, names);
        bndlist list;
        for (bnode* parent : parents) list.add(parent);
        ChangeNodeParents_bn(node, &list, nullptr, true, WARN_LINK_CHECK, WARN_LINK_CHECK, false);
        list.freearray();
    } catch (rept*) {
        skipbraces(p);
        return;
    }
    if (streqli(type, "standard")) {
        readstandard(p, node);
    } else if (streqli(type, "ci")) {
        readci(p, node);
    } else {
        p->keepworst(parsernoticelimited_sy(p, type, NOTICE_SY(dxpreport::UnknownRelationType), type));
        skipbraces(p);
    }
}

void readnetwork(parser* p, bnet* net, const ForeignNodeNames_bn& names) {
    context ctx(p, "network connectivity", nullptr);
    try {
        openblock(p, dxpreport::MissingNetworkBrace);
        while (!ForeignReadHalted_bn(p) && nextentry(p, dxpreport::PunctInNetwork)) {
            // The inner handler confines a report to its relation, so the ones after it are still
            // read. The outer one catches what the block's own punctuation throws.
            try {
                readrelation(p, net, names);
            } catch (rept* report) {
                p->keepworst(report);
            }
        }
    } catch (rept* report) {
        p->keepworst(report);
    }
}

}  // namespace

// ---- Punctuation ----

int DXPunct_bn(parser* p) {
    for (;;) {
        // Set anew on every turn, so a dropped "=2A" in front of a '}' leaves length 1 and only
        // the '}' would be put back.
        lastpunctlength = 1;
        const int c = p->getpunct();
        if (c != '=') return c;
        // Raw characters are looked at directly behind the '=', since an escape has no gaps. A
        // plain value can begin with the same digit: in "cost=30" the '3' is passed, the '0' shows
        // that this is no escape, and the one step back leaves "30" to be read.
        const int d = p->peekrawchar();
        if (d != '3' && d != '2') return c;
        p->advancechar();
        const int e = p->peekrawchar();
        if (d == '3' && (e == 'D' || e == 'd')) {
            p->advancechar();
            lastpunctlength = 3;
            return '=';
        }
        if (d == '2' && (e == 'A' || e == 'a')) {
            p->advancechar();
            continue;  // dropped: no punctuation here; what follows decides
        }
        p->backup(1);
        return c;
    }
}

void ResetCondenseQuestion_bn() { condenseanswer = -1; }

// ---- The reader ----

namespace {

// The network's header, then its blocks to the end of the input.
void readdiagnosticnetwork(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names,
                           std::vector<const bnode*>* unplaced) {
    char word[DX_WORD_LEN + 1];
    // The header is three words: "diagnostic", "network" and a name. A wrong word is warned about
    // but still consumed, and the name is not used, as the loop below overwrites it.
    readword(p, word);
    if (!streqli(word, "diagnostic")) showwarning_sy(WARNING_SY(dxpreport::NoDiagnosticWord));
    readword(p, word);
    if (!streqli(word, "network")) showwarning_sy(WARNING_SY(dxpreport::NoNetworkWord));
    readword(p, word);
    while (!ForeignAtEnd_bn(p) && !ForeignReadHalted_bn(p)) {
        if (atpunct(p)) {
            parserwarn_sy(p, WARNING_SY(dxpreport::PunctBetweenObjects), charstr_sy(DXPunct_bn(p)));
            continue;
        }
        p->getword(word, DX_WORD_LEN);
        if (streqli(word, "kb")) {
            readkb(p, net);
        } else if (streqli(word, "nodes")) {
            readnodes(p, net, view, names, unplaced);
        } else if (streqli(word, "network")) {
            readnetwork(p, net, names);
        } else {
            // The two hierarchy blocks are known but not read, so they are skipped without the
            // notice that other unknown objects get.
            if (!streqli(word, "faulthierarchy") && !streqli(word, "nodehierarchy"))
                p->keepworst(parsernoticelimited_sy(p, word, NOTICE_SY(dxpreport::UnknownObjectType), word));
            skipbraces(p);
        }
    }
}

}  // namespace

rept* ReadDXPressNet_bn(insource* source, bnet* net, vnet* view) {
    // The view is not tested here; it is passed on as given.
    if (ASSERT_GIVES_UP_SY(source && net)) return intfailure_sy;
    charclass_sy* classes = newcharclass_sy();
    setcharclass_sy(DX_PUNCT, PUNCT_CLASS, classes);
    charclass_sy* listclasses = newcharclass_sy();
    setcharclass_sy("{}(),", PUNCT_CLASS, listclasses);
    const parsersyntax syntax = {classes, listclasses, 0, 0, 1, '('};
    parser* p = source->newparser(&syntax);
    ShowForeignNodesAsBars_bn(view);
    // Shared by the nodes and network blocks, so that a relation finds the node made for the name
    // in the file.
    ForeignNodeNames_bn names;
    std::vector<const bnode*> unplaced;
    try {
        if (StartForeignText_bn(p)) readdiagnosticnetwork(p, net, view, names, &unplaced);
    } catch (rept* report) {
        p->keepworst(report);
    }
    // Comes before the result is taken, so that a halt can still count in the worst report.
    ReportForeignHalt_bn(p, dxpreport::UserHalted);
    UnplaceForeignNodes_bn(net, view, unplaced);
    // The report is taken out before the parser is deleted. The character classes are freed after
    // the parser, which was built on a syntax that points to them.
    rept* result = p->worst;
    delete p;
    freemem_ut(classes);
    freemem_ut(listclasses);
    return result;
}
