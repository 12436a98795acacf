// The core of the text net file reader: the top level, the net block read in passes (blocks
// that need something declared later are revisited from their saved 64-bit positions), node
// and `param` blocks, `define` nodes with inheritance, the field status and the completion
// of the net. Every record being read has a status array until the block ends; only
// definition nodes keep theirs.

#include "Bn/io/NetRead.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/edit/TimeDelays.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/UserFields.h"
#include "NetModel/ViewServices.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/Equation.h"

namespace {

constexpr int32_t WORD_LEN = 1024;
constexpr int32_t ACCEPTED_VERSION = 1;

ParseOptions_bn options;
std::vector<inposn_sy> PendingBlocks;  // starts of blocks to read again, in reading order

// A file that ends inside a block is reported once, where it ends. The semicolons and
// braces it lacks from there on follow from that one fault and are not reported again; a
// node block it cut is given up.
bool FileEndReported = false;

char* newpunctset(const char* chars) {
    char* set = static_cast<char*>(newmem_ut(256));
    std::memset(set, 0, 256);
    for (const char* c = chars; *c; ++c) set[static_cast<unsigned char>(*c)] = 1;
    return set;
}

void freepunctset(char*& set) {
    freemem_ut(set);
    set = nullptr;
}

ParseState_bn& st() { return ParseState_bn_; }

bool firstpass() { return st().ParsePass == 1; }

const char* netname() {
    return st().netparsing && st().netparsing->name ? st().netparsing->name : "";
}

const char* nodename(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// A parse error recorded and not yet reported (reported ones lie below the halt code).
bool parseerrpending() { return abortstate_ut < 0 && abortstate_ut > USER_ABORT; }

// Between statements: a pending parse error is reported, and any error state is cleared
// unless the read must stop. False when it must.
bool settleparseerr() {
    if (parseerrpending()) ReportParseContext_bn();
    if (ParseStopped_bn()) return false;
    if (abortstate_ut < 0) clearparseerr_sy();
    return true;
}

void vreport(int32_t code, int32_t level, int32_t severity, const char* fmt, va_list args) {
    vmessage_sy(false, level, severity, env_sy, code, fmt, args);
}

// The line of the input's last character: a file's last line ends with its line break.
long lastline() {
    const inposn_sy last = getinposn_sy(nullptr) - 1;
    return last < 0 ? ParseLine_bn() : static_cast<long>(inlinenum_sy(&last));
}

// True when the input has ended where the block named by `word` and `name` needed more;
// the first such end is reported.
bool endsinside(const char* word, const char* name) {
    if (!atinend_sy()) return false;
    if (!FileEndReported && !ParseStopped_bn()) {
        ParseError_bn(ERROR_SY(netfilereport::UnexpectedEnd), word, name, lastline());
        FileEndReported = true;
    }
    return true;
}

int32_t* newstatusarray(int count) {
    int32_t* status = static_cast<int32_t*>(newmem_ut(sizeof(int32_t) * static_cast<size_t>(count)));
    std::fill(status, status + count, static_cast<int32_t>(FIELD_UNREAD));
    return status;
}

// Looks a keyword up among the first `count` names, starting after the field found last
// (files in the writer's order find each keyword at the first try).
int findfield(const char* word, const char* const* names, int count) {
    int start = st().curfield < 0 ? 0 : st().curfield + 1;
    for (int i = 0; i < count; ++i) {
        const int f = (start + i) % count;
        if (names[f] && std::strcmp(names[f], word) == 0) return f;
    }
    return -1;
}

// Skips a `{ ... }` block whose "{" was read, or the statement holding a block up to its ";".
void skipblock(bool opened) {
    if (opened)
        skipstructure_sy('{', '}', true);
    else
        skipstatement_sy();
}

// ---- Field status ----

bool requiredfield(const bnode* node, int field) {
    switch (field) {
        case NAME_FIELD:
        case DISCRETE_FIELD: return true;
        case KIND_FIELD:
        case PARENTS_FIELD: return !node->IsStub();
        case NUMSTATES_FIELD: return node->var.discrete != CONTINUOUS;
        default: return false;
    }
}

void copyfield(const bnode* from, bnode* to, int field) {
    if (dupbnode[field]) dupbnode[field](from, to);
}

// A field no statement gives is taken from the "Empty_Node" template only where the record
// differs from it. The template belongs to no net, and the routines that copy a field per
// net dimension (`delays`, `persist`) refuse a source without one; a record that already
// equals the template has nothing to take.
void copyfromtemplate(bnode* node, int field) {
    if (!EmptyNode_bn) return;
    if (equalbnode[field] && equalbnode[field](node, EmptyNode_bn)) return;
    copyfield(EmptyNode_bn, node, field);
}

void fillfromtemplate(bnode* node, int field) {
    if (Parse_bn->FillFromTemplate) copyfromtemplate(node, field);
}

bool sameparentstates(const bnode* a, const bnode* b) {
    if (a->preds.count != b->preds.count) return false;
    for (int32_t p = 0; p < a->preds.count; ++p) {
        const bnode* x = a->preds.items[p];
        const bnode* y = b->preds.items[p];
        if (!x || !y || x->var.numstates != y->var.numstates) return false;
    }
    return true;
}

// Whether the holder's value fits the node as read so far; one that does not is not
// inherited, since it would be read past its end or point past the node's states. Arrays
// of one entry per state need the node's own state count (inherited before them, where it
// is), a finding one of the node's states, input names and delays one per parent, and
// tables the node's parents' state counts (and, for probabilities, its own).
bool fitsnode(const bnode* node, const bnode* holder, int field) {
    const bool samecount = holder->var.numstates == node->var.numstates;
    switch (field) {
        case STATES_FIELD:
        case STATETITLES_FIELD:
        case LEVELS_FIELD:
        case LIKELIHOOD_FIELD:
        case BELIEF_FIELD: return samecount;
        case EVIDENCE_FIELD: return holder->finding.state < node->var.numstates;
        case INPUTS_FIELD:
        case DELAYS_FIELD: return holder->preds.count == node->preds.count;
        case PROBS_FIELD: return samecount && sameparentstates(holder, node);
        case FUNCTABLE_FIELD:
        case NUMCASES_FIELD: return sameparentstates(holder, node);
        default: return true;
    }
}

// Depth-first search of the inheritance lists; the holder of the value is left in *holder.
int32_t inherit(bnode* node, int field, bnode** holder) {
    int32_t* status = NodeFieldStatus_bn(node);
    if (!status) return FIELD_UNREAD;
    const int32_t s = status[field];
    if (s == FIELD_IGNORED || s == FIELD_DEFERRED) return s;
    if (FieldKnown_bn(s)) {
        *holder = node;
        return s;
    }
    for (int32_t i = 0; i < node->definenodes.count; ++i) {
        bnode* from = node->definenodes.items[i];
        if (!from || from == node) continue;
        int32_t r = inherit(from, field, holder);
        if (r == FIELD_UNREAD || (FieldKnown_bn(r) && !fitsnode(node, *holder, field)))
            continue;
        if (r == FIELD_READ || r == FIELD_IMPLIED) r = INHERITED;
        if (r == INHERITED && Parse_bn->CopyInherited) {
            if (*holder != node) copyfield(*holder, node, field);
            status[field] = INHERITED;
            // Parents taken over fix their count, as a `parents` statement does: a later
            // inherited count would make the slots anew, empty.
            if (field == PARENTS_FIELD && !FieldKnown_bn(status[NUMPARENTS_FIELD]))
                status[NUMPARENTS_FIELD] = FIELD_IMPLIED;
        }
        return r;
    }
    fillfromtemplate(node, field);
    return FIELD_UNREAD;
}

void defaultfield(bnode* node, int field) {
    switch (field) {
        case KIND_FIELD: node->kind = NATURE_NODE; break;
        case DISCRETE_FIELD: node->var.discrete = DISCRETE; break;
        case NUMSTATES_FIELD: node->var.numstates = 2; break;
        default: break;
    }
}

// ---- Readers of slot 0 and the default readers ----

void namereader() { internalerror_sy(-1, "0"); }

void defaultnetreader() {
    ParseWarning_bn(WARNING_SY(netfilereport::NetFieldNotYet), NetFieldNames_bn[st().curfield],
                    BnetWord_bn);
    skipstatement_sy();
}

void defaultnodereader() {
    ParseWarning_bn(WARNING_SY(netfilereport::NodeFieldNotYet), NodeFieldNames_bn[st().curfield],
                    NodeWord_bn);
    skipstatement_sy();
}

// ---- Node and parameter blocks ----

// The inheritance list after "(": names of definition nodes, nodes or parameters already
// declared. False after reporting the first unknown name.
bool readinheritance(bnode* node, const char* word) {
    const long line = ParseLine_bn();
    bnet* net = st().netparsing;
    ReadNodeNameList_bn(&node->definenodes, '(', 3, &net->definenodes, &net->nodes, &net->stubs,
                        net);
    if (abortstate_ut == PE_UNDEFINED_NODE) {
        clearparseerr_sy();
        ParseError_bn(ERROR_SY(netfilereport::InheritsUndefined), word, nodename(node), word,
                      LastUnknownNodeName_bn(), line);
        return false;
    }
    if (parseerrpending()) {
        ReportParseContext_bn();
        return false;
    }
    return true;
}

// A node's view block, read once the node's parents are known. While the block is
// incomplete it is passed over: the revisit reads it.
void readnodevisual(bnode* node, const char* word, int punct) {
    if (Parse_bn->SkipVisual || st().NodeIncomplete || punct > 0) {
        skipblock(punct == '{');
        return;
    }
    const int need = NeedNodeField_bn(node, NUMPARENTS_FIELD);
    if (need == 1)
        ParseError_bn(ERROR_SY(netfilereport::VisualBeforeParents), "visual", NodeWord_bn,
                      nodename(node), ParseLine_bn());
    if (need != 0) {
        skipblock(false);
        return;
    }
    ViewServices_bn().ReadVisualNodeBlock_bn(st().netparsing, node);
    if (abortstate_ut != PE_UNDEFINED_NODE) return;
    const std::string view = recordedparseerr_sy().text;
    clearparseerr_sy();
    ParseError_bn(ERROR_SY(netfilereport::UnknownViewName), view.c_str(), word, nodename(node),
                  ParseLine_bn());
}

// Reads one statement of a node body; false when the block must be given up.
enum class BodyStep { NEXT, END, GIVE_UP };

BodyStep readnodestatement(bnode* node, const char* word) {
    char key[WORD_LEN + 1];
    const int punct = parseworddelim_sy(key, WORD_LEN);
    if (!key[0]) {
        if (punct == '}') return BodyStep::END;
        if (punct > 0) {
            if (firstpass())
                ParseError_bn(ERROR_SY(netfilereport::NodeUnexpectedPunct), punct, word,
                              nodename(node), ParseLine_bn());
        } else if (!atinend_sy()) {
            advancechar_sy();
        }
        return BodyStep::NEXT;
    }
    if (std::strcmp(key, "user") == 0) {
        // A revisit would add the fields a second time.
        if (firstpass())
            ReadUserFields_bn(node->fields, key, WORD_LEN, word, nodename(node));
        else
            skipstatement_sy();
        st().curfield = -1;
    } else if (std::strcmp(key, "visual") == 0) {
        st().curfield = VISUAL_FIELD;
        readnodevisual(node, word, punct);
    } else {
        const int f = findfield(key, NodeFieldNames_bn, NUM_NODE_READERS_bn);
        if (f < 0 && !firstpass()) {
            skipstatement_sy();  // warned about in the first pass
        } else if (f < 0) {
            unknownfield_sy(key, false, word, nodename(node));
        } else {
            st().curfield = f;
            if (punct != '=' && firstpass())
                ParseError_bn(ERROR_SY(netfilereport::NodeMissingEqual), key, word, nodename(node),
                              ParseLine_bn());
            int32_t* status = NodeFieldStatus_bn(node);
            if (status[f] == INHERITED) {
                ASSERT_SY(Parse_bn->InheritFirst || Parse_bn->SinglePass);
                status[f] = FIELD_IGNORED;
                if (Parse_bn->InheritFirst)
                    ParseError_bn(ERROR_SY(netfilereport::StatementAfterInherited), key,
                                  NodeWord_bn, nodename(node), ParseLine_bn());
                else
                    ParseError_bn(ERROR_SY(netfilereport::AlreadyInherited), key, NodeWord_bn,
                                  nodename(node), ParseLine_bn());
            }
            const int32_t s = status[f];
            if (firstpass() && s != FIELD_UNREAD && s != FIELD_IMPLIED)
                ParseError_bn(ERROR_SY(netfilereport::NodeRepeatedStatement), key, NodeWord_bn,
                              nodename(node), ParseLine_bn());
            if (s == FIELD_UNREAD || s == FIELD_DEFERRED || (s == FIELD_IMPLIED && firstpass())) {
                st().FieldDeferred = false;
                NodeFieldReaders_bn[f]();
                if (status[f] != FIELD_IGNORED) {
                    if (st().FieldDeferred) {
                        status[f] = FIELD_DEFERRED;
                        if (!st().LastPass) st().NodeIncomplete = true;
                    } else {
                        status[f] = FIELD_READ;
                    }
                }
            } else {
                skipstatement_sy();
            }
        }
    }
    if (parseerrpending()) {
        ReportParseContext_bn();
        if (ParseStopped_bn()) return BodyStep::GIVE_UP;
        skipstatement_sy();
    }
    if (ParseStopped_bn()) return BodyStep::GIVE_UP;
    const int c = parsepunct_sy();
    if (c != ';' && !(firstpass() && endsinside(word, nodename(node)))) {
        if (firstpass())
            ParseError_bn(ERROR_SY(netfilereport::NodeFieldMissingSemicolon),
                          st().curfield >= 0 && st().curfield < NUM_NODE_FIELDS_bn
                              ? NodeFieldNames_bn[st().curfield]
                              : "??",
                          word, nodename(node), ParseLine_bn());
        if (c > 0) ungetchar_sy(c);
    }
    return BodyStep::NEXT;
}

// Reads a `node` or `param` block after its word. *created tells whether the record is new
// in this pass (the caller lists it); NULL when the block was given up.
bnode* readnodeblock(bool isparam, bool* created) {
    *created = false;
    ParseState_bn& state = st();
    const ParseContext_bn savedcontext = state.context;
    state.context = PARSE_NODE_HEADER;
    state.isparam = isparam;
    const char* word = isparam ? ParamWord_bn : NodeWord_bn;

    char name[WORD_LEN + 1];
    int punct = parseworddelim_sy(name, WORD_LEN);
    bnode* node = FindNodeNamed_bn(name, state.netparsing);
    bool isnew = false;
    if (node && firstpass()) {
        ParseError_bn(ERROR_SY(netfilereport::DuplicateNodeName), word, name, BnetWord_bn,
                      netname(), ParseLine_bn());
        if (punct == '(') skipstructure_sy('(', ')', true), punct = 0;
        skipblock(punct == '{');
        state.context = savedcontext;
        return nullptr;
    }
    if (node) {
        ASSERT_SY(node->IsStub() == isparam);
    } else {
        char* copy = newstr_ut(name);
        node = isparam ? NewStubNode_bn(copy) : NewBNode_bn(nullptr, copy);
        node->define = static_cast<definerec*>(newmem_ut(sizeof(definerec)));
        std::fill(std::begin(node->define->fields), std::end(node->define->fields),
                  static_cast<int32_t>(FIELD_UNREAD));
        node->define->fields[NAME_FIELD] = FIELD_READ;
        node->innet = state.netparsing;
        isnew = true;
    }
    state.nodeparsing = node;

    auto giveup = [&]() -> bnode* {
        state.context = savedcontext;
        state.nodeparsing = nullptr;
        if (!isnew) return node;
        DeleteBNode_bn(node);
        return nullptr;
    };

    if (punct == '(') {
        if (firstpass()) {
            if (!readinheritance(node, word)) {
                skipblock(false);
                return giveup();
            }
        } else {
            skipstructure_sy('(', ')', true);
        }
        punct = parsepunct_sy();
    }
    if (punct != '{') {
        if (firstpass()) {
            ParseError_bn(ERROR_SY(netfilereport::NodeMissingBrace), word, name, ParseLine_bn());
            skipstatement_sy();
        }
        return giveup();
    }

    state.context = PARSE_NODE_BODY;
    state.NodeIncomplete = false;
    state.curfield = -1;
    for (;;) {
        // A block the file ends in is given up: what it never reached (parents, a table,
        // the rest of a table) would leave a node that is not the file's.
        if (atinend_sy()) {
            if (firstpass()) endsinside(word, name);
            return giveup();
        }
        if (!settleparseerr()) return giveup();
        const BodyStep step = readnodestatement(node, word);
        if (step == BodyStep::GIVE_UP) return giveup();
        if (step == BodyStep::END) break;
    }
    state.context = savedcontext;
    *created = isnew;
    return node;
}

// ---- The net block ----

// The net's name table names every record listed, so that looking names up while the rest
// of the file is read takes no search of the lists.
void listnewrecord(bnode* node, bool isparam, bool define) {
    bnet* net = st().netparsing;
    EnterNodeName_bn(net, node);
    if (define) {
        node->isdef = true;
        net->definenodes.add(node);
    } else if (isparam) {
        net->stubs.add(node);
    } else {
        net->nodes.add(node);
    }
}

void readnetfield(const char* key, int punct) {
    const int f = findfield(key, NetFieldNames_bn, NUM_NET_READERS_bn);
    if (f < 0) {
        if (std::strcmp(key, "elimorder") == 0)
            skipstatement_sy();
        else
            unknownfield_sy(key, false, BnetWord_bn, netname());
        return;
    }
    st().curfield = f;
    if (punct != '=')
        ParseError_bn(ERROR_SY(netfilereport::NetMissingEqual), key, BnetWord_bn, netname(),
                      ParseLine_bn());
    int32_t* status = st().netfields;
    const int32_t s = status[f];
    if (firstpass() && s != FIELD_UNREAD && s != FIELD_IMPLIED)
        ParseError_bn(ERROR_SY(netfilereport::NetRepeatedStatement), key, BnetWord_bn, netname(),
                      ParseLine_bn());
    if (s == FIELD_UNREAD || s == FIELD_DEFERRED) {
        NetFieldReaders_bn[f]();
        if (status[f] != FIELD_IGNORED) status[f] = FIELD_READ;
    } else {
        skipstatement_sy();
    }
}

// A node whose parents no `parents` statement named keeps no parent slots: those that
// `inputs` made would stay empty, and what was given per slot (link names, delays) goes too.
void dropparentslots(bnode* node) {
    const int32_t slots = node->preds_self.count - 1;
    FreeNameArray_bn(node->rel.inputs, slots > 0 ? slots : 0);
    if (slots > 0) {
        const int32_t dims = node->innet && node->innet->numdimensions > 0 ? node->innet->numdimensions : 1;
        FreeDelayEqns_pz(node->delayeqns, slots * dims);
        node->delayeqns = nullptr;
        if (static_cast<void*>(node->delays) != NADDR) freemem_ut(node->delays);
        node->delays = nullptr;
    }
    node->rel.inputs = nullptr;
    node->preds_self.clear();
    node->preds_self.add(node);
    node->preds.items = node->preds_self.items;
    node->preds.count = 0;
    node->preds.capacity = 0;
}

bool holdsemptyparent(const bnode* node) {
    for (int32_t p = 0; p < node->preds.count; ++p)
        if (!node->preds.items[p]) return true;
    return false;
}

// A parent slot that no statement filled would be read through by every later step: the
// node keeps no parents, and no relation that was made for them.
void dropunfilledparents(bnode* node) {
    ParseError_bn(ERROR_SY(netfilereport::UnfilledParent), NodeWord_bn, nodename(node));
    node->rel.FreeRelation();
    dropparentslots(node);
    node->rel.InitRelation(&node->preds, &node->preds_self);
}

// Children lists, parent lists of nodes without a `parents` statement, and the freeing of
// the status arrays that only the read needed.
void completenet(bnet* net) {
    for (int32_t i = 0; i < net->stubs.count && !ParseStopped_bn(); ++i)
        CheckNodeStatements_bn(net->stubs.items[i]);
    for (int32_t i = 0; i < net->nodes.count && !ParseStopped_bn(); ++i)
        CheckNodeStatements_bn(net->nodes.items[i]);

    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        const int32_t* status = NodeFieldStatus_bn(node);
        if (status && status[PARENTS_FIELD] >= FIELD_READ && holdsemptyparent(node)) {
            dropunfilledparents(node);
        } else if (status && status[PARENTS_FIELD] >= FIELD_READ) {
            const int64_t stamp = NewUniqueLabel_bn();
            for (int32_t p = 0; p < node->preds.count; ++p) {
                bnode* parent = node->preds.items[p];
                if (!parent || parent->IsStub() || parent->label == stamp) continue;
                parent->label = stamp;
                parent->succs.add(node);
            }
        } else {
            dropparentslots(node);
        }
    }
    for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->succs.trim(2);
    net->conxvalid = false;
    for (const bndlist* list : {&net->nodes, &net->stubs})
        for (int32_t i = 0; i < list->count; ++i) {
            freemem_ut(list->items[i]->define);
            list->items[i]->define = nullptr;
        }
}

void endpass(std::vector<inposn_sy>& passlist, size_t& prevcount) {
    ASSERT_SY(!Parse_bn->SinglePass);
    std::reverse(PendingBlocks.begin(), PendingBlocks.end());
    passlist.swap(PendingBlocks);
    PendingBlocks.clear();
    if (passlist.size() == prevcount) st().LastPass = true;
    prevcount = passlist.size();
    st().inheritondemand = true;
    ++st().ParsePass;
}

enum class Last { NONE, NODE, PARAM, FIELD };

// A punctuation where the net block expects a word; every such report has the same text.
void punctinnet(const ReportDef& report, int punct) {
    ParseError_bn(report.num, report.text, punct, BnetWord_bn, netname(), ParseLine_bn());
}

bnet* readnetblock() {
    ParseState_bn& state = st();
    state.context = PARSE_NET_HEADER;
    char word[WORD_LEN + 1];
    int punct = parseworddelim_sy(word, WORD_LEN);
    bnet* net = NewBNet_bn(nullptr, newstr_ut(word), env_sy);
    state.netparsing = net;
    state.nodeparsing = nullptr;
    freemem_ut(state.netfields);
    state.netfields = newstatusarray(NUM_NET_FIELDS_bn);
    if (punct != '{')
        ParseError_bn(ERROR_SY(netfilereport::NetMissingBrace), BnetWord_bn, word, ParseLine_bn());

    PendingBlocks.clear();
    state.ParsePass = 1;
    state.LastPass = Parse_bn->SinglePass;
    state.inheritondemand = Parse_bn->InheritFirst || Parse_bn->SinglePass;
    state.context = PARSE_NET_BODY;
    state.curfield = -1;

    bool closed = false, definenext = false, stopped = false, haveend = false;
    inposn_sy endposn = 0;
    std::vector<inposn_sy> passlist;
    size_t prevcount = 0;
    for (;;) {
        if (!closed && atinend_sy()) break;
        if ((stopped = !settleparseerr())) break;
        const bool define = definenext;
        definenext = false;
        if (closed) {
            if (passlist.empty()) {
                if (PendingBlocks.empty()) break;
                endpass(passlist, prevcount);
            }
            const inposn_sy posn = passlist.back();
            passlist.pop_back();
            setinposn_sy(&posn);
        }
        const inposn_sy start = getinposn_sy(nullptr);
        punct = parseworddelim_sy(word, WORD_LEN);
        Last last = Last::FIELD;
        if (!word[0]) {
            if (punct == '}') {
                closed = true;
                if (!PendingBlocks.empty()) haveend = true, endposn = getinposn_sy(nullptr);
            } else if (punct > 0) {
                punctinnet(netfilereport::NetUnexpectedPunct, punct);
            } else if (!atinend_sy()) {
                advancechar_sy();
            }
            continue;
        }
        const bool isnode = std::strcmp(word, "node") == 0;
        if (std::strcmp(word, "define") == 0) {
            definenext = true;
            if (firstpass() && punct > 0) punctinnet(netfilereport::DefinePunct, punct);
            continue;
        } else if (isnode || std::strcmp(word, "param") == 0) {
            if (firstpass() && punct > 0)
                punctinnet(isnode ? netfilereport::NodePunct : netfilereport::ParamPunct, punct);
            bool created = false;
            bnode* node = readnodeblock(!isnode, &created);
            if (state.NodeIncomplete) PendingBlocks.push_back(start);
            state.NodeIncomplete = false;
            if (node && created) listnewrecord(node, !isnode, define);
            last = isnode ? Last::NODE : Last::PARAM;
            state.curfield = isnode ? 2 : 1;
            word[0] = 0;
            if (node) std::snprintf(word, sizeof word, "%s", nodename(node));
        } else if (std::strcmp(word, "user") == 0) {
            ReadUserFields_bn(net->fields, word, WORD_LEN, BnetWord_bn, netname());
            last = Last::NONE;
        } else if (std::strcmp(word, "visual") == 0) {
            if (firstpass() && punct > 0) punctinnet(netfilereport::NodePunct, punct);
            // The view block reads the ';' after it and reports it missing.
            if (!Parse_bn->SkipVisual && punct <= 0) {
                ViewServices_bn().ReadVisualNetBlock_bn(net);
                continue;
            }
            skipblock(punct == '{');
            last = Last::NONE;
        } else {
            readnetfield(word, punct);
        }
        if (parseerrpending()) {
            ReportParseContext_bn();
            if ((stopped = ParseStopped_bn())) break;
            skipstatement_sy();
        }
        if ((stopped = ParseStopped_bn())) break;
        const int c = parsepunct_sy();
        if (c != ';' && !endsinside(BnetWord_bn, netname())) {
            const long line = ParseLine_bn();
            const char* block = word[0] ? word : "<not-read>";
            if (last == Last::PARAM)
                ParseError_bn(ERROR_SY(netfilereport::ParamMissingSemicolon), ParamWord_bn, block,
                              line);
            else if (last == Last::NODE)
                ParseError_bn(ERROR_SY(netfilereport::NodeMissingSemicolon), NodeWord_bn, block,
                              line);
            else if (last == Last::FIELD)
                ParseError_bn(ERROR_SY(netfilereport::NetFieldMissingSemicolon),
                              state.curfield >= 0 ? NetFieldNames_bn[state.curfield] : "??",
                              netname(), line);
            else
                ParseError_bn(ERROR_SY(netfilereport::MissingSemicolon), line);
            if (c > 0) ungetchar_sy(c);
        }
    }
    if (!stopped) {
        if (!closed) endsinside(BnetWord_bn, netname());
        if (haveend) setinposn_sy(&endposn);
    }
    if (parseerrpending()) ReportParseContext_bn();
    completenet(net);
    freemem_ut(state.netfields);
    state.netfields = nullptr;
    state.context = PARSE_TOP;
    state.nodeparsing = nullptr;
    return net;
}

// Puts a message prefix in place of the environment's own until the scope ends.
class prefixscope {
  public:
    explicit prefixscope(char* prefix) : saved_(env_sy ? env_sy->mesgcontext : nullptr) {
        if (env_sy) env_sy->mesgcontext = prefix;
    }
    ~prefixscope() {
        if (env_sy) env_sy->mesgcontext = saved_;
    }
    prefixscope(const prefixscope&) = delete;
    prefixscope& operator=(const prefixscope&) = delete;

  private:
    char* saved_;
};

// Saves and restores what a read changes outside the reader.
class readguard {
  public:
    explicit readguard(inchanrec_sy* channel, const char* path)
        : punct_(punctchars_sy), chan_(inchan_sy), immediate_(immediateparseerr_sy),
          prefixtext_(path ? std::string("error reading file '") + path + "':  "
                           : std::string("error reading file:  ")),
          prefix_(prefixtext_.data()) {
        inchan_sy = channel;
        clearparseerr_sy();
        immediateparseerr_sy = false;
    }
    ~readguard() {
        punctchars_sy = punct_;
        inchan_sy = chan_;
        immediateparseerr_sy = immediate_;
    }
    readguard(const readguard&) = delete;
    readguard& operator=(const readguard&) = delete;

  private:
    char* punct_;
    inchanrec_sy* chan_;
    bool immediate_;
    // The environment's message prefix while the file is read: the display puts it before
    // every warning and error made meanwhile, the reports of the channel and of other
    // modules included.
    std::string prefixtext_;
    prefixscope prefix_;
};

const char* versionword(int32_t version) {
    if (version == 0) return "unknown";
    return version < ACCEPTED_VERSION ? "old" : "new";
}

}  // namespace

ParseOptions_bn* const Parse_bn = &options;
ParseState_bn ParseState_bn_;
const char* BnetWord_bn = "bnet";
const char* NodeWord_bn = "node";
const char* ParamWord_bn = "param";
const char* UnknownWord_bn = "<unknown>";
char* NetPunct_bn = nullptr;
char* CloseParenPunct_bn = nullptr;
char* BarParenPunct_bn = nullptr;
FieldReader_bn NetFieldReaders_bn[NUM_NET_READERS_bn];
FieldReader_bn NodeFieldReaders_bn[NUM_NODE_READERS_bn];

const char* BlockWord_bn() { return st().isparam ? ParamWord_bn : NodeWord_bn; }

void ParseError_bn(int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(code, DIALOG_BOX, ERROR_SEV, format, args);
    va_end(args);
}

void ParseWarning_bn(int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(code, WARNING_SOUND, WARNING_SEV, format, args);
    va_end(args);
}

bool ParseStopped_bn() { return abortstate_ut == USER_ABORT || !memreserve_ut; }

long ParseLine_bn() { return inchan_sy ? static_cast<long>(inlinenum_sy(nullptr)) : 0; }

// ---- Entry points ----

namespace {

// A UTF-8 byte-order mark, which some editors put before the text, is passed over.
void skipbyteordermark() {
    static const int MARK[] = {0xEF, 0xBB, 0xBF};
    inposn_sy start;
    getinposn_sy(&start);
    for (const int expected : MARK) {
        if (peekchar_sy() != expected) {
            setinposn_sy(&start);
            return;
        }
        advancechar_sy();
    }
}

}  // namespace

bnet* ReadNetText_bn(inchanrec_sy* channel, const char* path) {
    readguard guard(channel, path);
    FileEndReported = false;
    int32_t type = UNKNOWN_FILETYPE, version = 0;
    filetypebycontent_ut(&type, &version);
    if (type != DNET_FILETYPE) {
        ParseError_bn(ERROR_SY(netfilereport::NotNetFile), filetypenames_ut[DNET_FILETYPE],
                      filetypenames_ut[type >= 0 && type < NUM_FILETYPES ? type : 0]);
        return nullptr;
    }
    if (version != ACCEPTED_VERSION) {
        // The version warning speaks of the file as a whole and is shown without the prefix.
        prefixscope unprefixed(nullptr);
        showwarning_sy(WARNING_SY(netfilereport::OldNetFileVersion), versionword(version),
                       static_cast<int>(version));
        if (ParseStopped_bn()) return nullptr;
    }
    punctchars_sy = NetPunct_bn;
    skipbyteordermark();
    skipspace_sy();
    bnet* net = nullptr;
    if (parseerrpending()) {
        ReportParseContext_bn();
        if (ParseStopped_bn()) return nullptr;
    }
    char word[WORD_LEN + 1];
    while (!atinend_sy()) {
        const int punct = parseworddelim_sy(word, WORD_LEN);
        bool wasnet = false;
        if (!word[0]) {
            if (punct > 0) {
                const char text[2] = {static_cast<char>(punct), 0};
                ParseError_bn(ERROR_SY(netfilereport::IllegalSymbol), text,
                              filetypenames_ut[DNET_FILETYPE], ParseLine_bn());
            } else if (!atinend_sy()) {
                advancechar_sy();
            }
            continue;
        }
        if (std::strcmp(word, "bnet") == 0) {
            if (net) FreeBNet_bn(net), freemem_ut(net);
            net = readnetblock();
            wasnet = true;
        } else {
            unknownfield_sy(word, true, nullptr, filetypenames_ut[DNET_FILETYPE]);
        }
        if (parseerrpending()) {
            ReportParseContext_bn();
            if (ParseStopped_bn()) break;
            skipstatement_sy();
        }
        if (ParseStopped_bn()) break;
        const int c = parsepunct_sy();
        if (c != ';' && !(FileEndReported && atinend_sy())) {
            if (wasnet)
                ParseError_bn(ERROR_SY(netfilereport::NetMissingSemicolon), BnetWord_bn,
                              net ? net->name : "", ParseLine_bn());
            else
                ParseError_bn(ERROR_SY(netfilereport::MissingSemicolon), ParseLine_bn());
            if (c > 0) ungetchar_sy(c);
        }
        if (!settleparseerr()) break;
        skipspace_sy();
    }
    if (parseerrpending()) ReportParseContext_bn();
    if (net) {
        ParseNetEquations_bn(net);
        // Delays and persistence are derived from their equations; a net read fresh must
        // have them before its order or its statistics are asked for.
        PrepareTimeLinks_bn(net);
    }
    return net;
}

void ClearParsePending_bn() {
    PendingBlocks.clear();
    PendingBlocks.shrink_to_fit();
}

void InitParseModule_bn(bool start) {
    if (!start) {
        freepunctset(NetPunct_bn);
        freepunctset(CloseParenPunct_bn);
        freepunctset(BarParenPunct_bn);
        ClearParsePending_bn();
        return;
    }
    options = ParseOptions_bn();
    if (!NetPunct_bn) NetPunct_bn = newpunctset("(){}=,;:|\"");
    if (!CloseParenPunct_bn) CloseParenPunct_bn = newpunctset(")");
    if (!BarParenPunct_bn) BarParenPunct_bn = newpunctset("|)");
    for (FieldReader_bn& reader : NetFieldReaders_bn) reader = defaultnetreader;
    for (FieldReader_bn& reader : NodeFieldReaders_bn) reader = defaultnodereader;
    // A `name` statement in the net block is refused as a field that can't be read.
    NetFieldReaders_bn[NAME_FIELD] = defaultnetreader;
    NodeFieldReaders_bn[NAME_FIELD] = namereader;
    InstallNetFieldReaders_bn();
}

// ---- Field status ----

int32_t* NodeFieldStatus_bn(const bnode* node) {
    return node && node->define ? node->define->fields : nullptr;
}

int32_t InheritNodeField_bn(bnode* node, int field) {
    bnode* holder = nullptr;
    return inherit(node, field, &holder);
}

int NeedNodeField_bn(bnode* node, int field) {
    int32_t* status = NodeFieldStatus_bn(node);
    if (ASSERT_GIVES_UP_SY(status)) return 2;
    const int32_t s = st().inheritondemand ? InheritNodeField_bn(node, field) : status[field];
    switch (s) {
        case FIELD_UNREAD: break;
        case FIELD_IGNORED: return 2;
        case FIELD_DEFERRED: return 1;
        case FIELD_READ:
        case FIELD_IMPLIED:
        case INHERITED: return 0;
        default: internalerror_sy(-1, "0"); return 2;
    }
    if (firstpass() && !Parse_bn->SinglePass && !Parse_bn->NoFirstPassDefer) return 1;
    if (requiredfield(node, field)) {
        const char* current = st().curfield >= 0 && st().curfield < NUM_NODE_FIELDS_bn
                                  ? NodeFieldNames_bn[st().curfield]
                                  : "??";
        if (firstpass())
            ParseError_bn(ERROR_SY(netfilereport::MissingStatementBefore), NodeFieldNames_bn[field],
                          current, NodeWord_bn, nodename(node), ParseLine_bn());
        else
            ParseError_bn(ERROR_SY(netfilereport::NoStatementToRead), current,
                          NodeFieldNames_bn[field], NodeWord_bn, nodename(node), ParseLine_bn());
        return 2;
    }
    if (Parse_bn->FillFromTemplate && EmptyNode_bn) {
        copyfromtemplate(node, field);
        status[field] = INHERITED;
    }
    return 0;
}

void CheckNodeStatements_bn(bnode* node) {
    const int32_t* status = NodeFieldStatus_bn(node);
    if (!status) return;
    // Input names fit only the parent slots they were given for: a node that takes its
    // parents from a definition takes them before the names.
    InheritNodeField_bn(node, PARENTS_FIELD);
    // A node that inherits from none and fills nothing from the template has its fields'
    // statuses as they stand.
    const bool inherits = node->definenodes.count > 0 || Parse_bn->FillFromTemplate;
    for (int field = 0; field < NUM_NODE_READERS_bn; ++field) {
        const int32_t s = inherits ? InheritNodeField_bn(node, field) : status[field];
        if (s != FIELD_UNREAD || !requiredfield(node, field)) continue;
        ParseError_bn(ERROR_SY(netfilereport::MissingStatement), NodeFieldNames_bn[field], NodeWord_bn,
                      nodename(node));
        if (ParseStopped_bn()) return;
        defaultfield(node, field);
    }
}

void RefuseNodeStatement_bn() {
    if (int32_t* status = NodeFieldStatus_bn(st().nodeparsing);
        status && st().curfield >= 0 && st().curfield < NUM_NODE_FIELDS_bn)
        status[st().curfield] = FIELD_IGNORED;
    if (abortstate_ut != USER_ABORT) skipstatement_sy();
}

void DeferNodeStatement_bn() {
    st().FieldDeferred = true;
    skipstatement_sy();
}
