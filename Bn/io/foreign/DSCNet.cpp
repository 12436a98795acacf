// The DSC ".dsc" reader. A node's table starts with every cell undefined and takes the rows
// in file order, `default` standing for every row; a row's parent states are checked
// against the parents before the row is set, so a damaged file never reaches the table
// setters with a state the node can't have.

#include "Bn/io/foreign/DSCNet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/ParseErr.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/io/NetTables.h"
#include "Bn/io/foreign/DSCReports.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "Bn/io/foreign/ForeignReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/TableLayout.h"

namespace {

constexpr const char* DSC_PUNCT = "\"(){}[]=,;:|";
constexpr int32_t DSC_WORD_LEN = 255;
constexpr int32_t DEFAULT_POSITION = 100;
// Problems of a row worth a warning; the others (impossible, negative, above one, a sum
// other than one or zero) are the file's own business.
constexpr int32_t ROW_WARNING_FLAGS = PROB_SOME_IMPOSS | PROB_UNDEF | PROB_TOO_MANY | PROB_TOO_FEW;

void readword(parser* p, char* word) { ReadForeignWord_bn(p, DSC_PUNCT, word, DSC_WORD_LEN); }


// After an error: over the rest of the block, or to and over its braces when they were not
// yet opened.
void skipblock(parser* p, bool opened) {
    if (opened)
        p->skipstructure('{', '}', true);
    else if (p->skippast("{") == '{')
        p->skipstructure('{', '}', true);
}


// ---- Node blocks ----

// What a node block states; the node is made from it at the end of the block.
struct nodespec {
    char* title = nullptr;
    bool continuous = false;
    int32_t numstates = 2;
    std::vector<std::string> states;  // empty: unnamed
    int32_t x = DEFAULT_POSITION, y = DEFAULT_POSITION;
    bool placed = false;  // the block gave a position
    ~nodespec() { freemem_ut(title); }
};

// A brace list of words or quoted strings; a trailing comma gives a last empty entry.
std::vector<std::string> readstatelist(parser* p) {
    std::vector<std::string> names;
    if (p->getpunct() != '{') {
        parserwarn_sy(p, WARNING_SY(dscreport::MissingStatesBracketEquals));
        return names;
    }
    bool wantitem = true;
    char word[DSC_WORD_LEN + 1];
    while (!ForeignAtEnd_bn(p)) {
        if (NextIsPunct_bn(p, DSC_PUNCT)) {
            const int c = p->getpunct();
            if (c == '}') {
                if (wantitem && !names.empty()) names.emplace_back();
                break;
            }
            if (c == ',' && wantitem) names.emplace_back();
            wantitem = true;
            continue;
        }
        p->getword(word, DSC_WORD_LEN);
        names.emplace_back(word);
        wantitem = false;
    }
    return names;
}

void readtype(parser* p, nodespec* spec) {
    char word[DSC_WORD_LEN + 1];
    readword(p, word);
    if (streqli(word, "continuous")) {
        spec->continuous = true;
        return;
    }
    if (!streqli(word, "discrete")) {
        p->keepworst(parsernoticelimited_sy(p, word, NOTICE_SY(dscreport::UnknownNodeType), word));
        p->skipstatement();
        return;
    }
    if (p->getpunct() != '[') {
        parserwarn_sy(p, WARNING_SY(dscreport::MissingStatesBracket));
        p->skipstatement();
        return;
    }
    readword(p, word);
    char* end = nullptr;
    const long long count = std::strtoll(word, &end, 10);
    if (!*word || *end || !CheckStateCount_bn(p, count, word)) {
        if (!*word || *end) p->keepworst(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), word));
        p->skipstatement();
        return;
    }
    if (p->getpunct() != ']' || p->getpunct() != '=') {
        parserwarn_sy(p, WARNING_SY(dscreport::MissingStatesBracketEquals));
        p->skipstatement();
        return;
    }
    spec->continuous = false;
    spec->numstates = static_cast<int32_t>(count);
    std::vector<std::string> names = readstatelist(p);
    if (names.size() == static_cast<size_t>(count) + 1 && names.back().empty()) names.pop_back();
    if (names.size() != static_cast<size_t>(count)) {
        parserwarn_sy(p, WARNING_SY(dscreport::StateCountMismatch),
                      static_cast<int32_t>(count), static_cast<int32_t>(names.size()));
        names.clear();
    }
    spec->states = std::move(names);
}

// One attribute statement; false when the block ended inside it.
bool readattribute(parser* p, nodespec* spec) {
    char name[DSC_WORD_LEN + 1];
    p->getword(name, DSC_WORD_LEN);
    p->fieldname = name;
    const int sep = p->getpunct();
    if (sep != ':' && sep != '=') {
        if (sep) p->unget(sep);
        parserwarn_sy(p, WARNING_SY(dscreport::MissingAttributeColon));
        p->skipstatement();
    } else if (streqli(name, "name")) {
        freemem_ut(spec->title);
        spec->title = p->getnewstring();
    } else if (streqli(name, "type")) {
        readtype(p, spec);
    } else if (streqli(name, "position")) {
        int32_t pair[2];
        p->getintpair(pair);
        spec->x = pair[0];
        spec->y = pair[1];
        spec->placed = true;
    } else {
        p->keepworst(parsernoticelimited_sy(p, name, NOTICE_SY(dscreport::UnknownAttribute), name));
        p->skipstatement();
    }
    p->fieldname = nullptr;
    const int end = p->getpunct();
    if (end == '}') return false;
    if (end != ';') {
        parserwarn_sy(p, WARNING_SY(dscreport::MissingSemicolon));
        if (end) p->unget(end);
    }
    return true;
}

// A node the block gives no position is listed in `unplaced`.
void makenode(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names, const std::string& text,
              const nodespec& spec, std::vector<const bnode*>* unplaced) {
    bnode* node = MakeForeignNode_bn(p, names, net, text, spec.x, spec.y);
    if (!node) return;
    if (spec.title) ChangeNodeTitle_bn(node, newstr_ut(spec.title));
    if (spec.continuous) {
        ChangeNodeDiscrete_bn(node, CONTINUOUS, false);
    } else {
        std::vector<char*> texts;
        for (const std::string& s : spec.states) texts.push_back(const_cast<char*>(s.c_str()));
        SetForeignStates_bn(node, texts.empty() ? nullptr : texts.data(), spec.numstates);
    }
    if (spec.placed)
        PlaceForeignNode_bn(node, view, spec.x, spec.y);
    else
        unplaced->push_back(node);
}

void readnodeblock(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names,
                   std::vector<const bnode*>* unplaced) {
    const std::string name = ReadForeignName_bn(p, DSC_PUNCT);
    ForeignParserContext_bn context(p);
    p->what = "node block";
    p->objname = name.c_str();
    // A second block of one name is the file's slip: a node of its own would be one the
    // file never meant, so the first declaration stands.
    if (names.made(name.c_str())) {
        parserwarn_sy(p, WARNING_SY(foreignreport::NodeDeclaredAgain), name.c_str());
        skipblock(p, false);
        return;
    }
    bool opened = false;
    try {
        if (p->getpunct() != '{') throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::MissingNodeBrace)));
        opened = true;
        nodespec spec;
        for (;;) {
            if (ForeignAtEnd_bn(p)) {
                parserwarn_sy(p, WARNING_SY(dscreport::MissingNodeEndBrace));
                break;
            }
            if (NextIsPunct_bn(p, DSC_PUNCT)) {
                const int c = p->getpunct();
                if (c == '}') break;
                parserwarn_sy(p, WARNING_SY(dscreport::PunctInNodeBlock), charstr_sy(c));
                continue;
            }
            if (!readattribute(p, &spec)) break;
        }
        makenode(p, net, view, names, name, spec, unplaced);
    } catch (rept* report) {
        p->fieldname = nullptr;
        p->keepworst(report);
        skipblock(p, opened);
    }
}

// ---- Probability blocks ----

void readparents(parser* p, bnode* child, const ForeignNodeNames_bn& names) {
    for (;;) {
        if (ForeignAtEnd_bn(p)) throwrept_sy(parsererr_sy(p, ERROR_SY(foreignreport::UnexpectedEnd)));
        if (NextIsPunct_bn(p, DSC_PUNCT)) {
            const int c = p->getpunct();
            if (c == ')') return;
            if (c != ',') parserwarn_sy(p, WARNING_SY(dscreport::PunctAmongParents), charstr_sy(c));
            continue;
        }
        const std::string name = ReadForeignName_bn(p, DSC_PUNCT);
        bnode* parent = names.find(name.c_str(), child->innet);
        if (!parent) throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::UnknownParent), name.c_str()));
        AddParent_bn(parent, child);
    }
}

// The child's table with every cell undefined. A node without states gets the table
// setter's own refusal; a table beyond memory, the out-of-memory report.
void cleartable(parser* p, bnode* child) {
    const double cells = child->var.numstates > 0 ? NumConfigsReal_bn(child->preds_self) : 1;
    float* table = nullptr;
    if (cells < INT32_MAX)
        table = static_cast<float*>(trynewmem_ut(static_cast<size_t>(cells) * sizeof(float)));
    if (!table)
        throwrept_sy(NOMEMORY_SY(dscreport::TableMemory, cells * sizeof(float), child->var.name));
    for (size_t i = 0; i < static_cast<size_t>(cells); ++i) table[i] = UNDEF_FLT;
    if (rept* fault = SetNodeCPTArray_bn(child, table, true, child->var.numstates <= 0)) {
        p->keepworst(fault);
        throwrept_sy(fault);
    }
}

// A parent's state number as the file writes it, a whole number; NULL, or the report. The
// integer reader alone would round "0.5" or "1e-320" to a state the file never named.
rept* statenumber(const char* text, int32_t* state) {
    if (rept* bad = strtoint_sy(text, state)) return bad;
    double value = 0;
    if (rept* bad = strtoreal_sy(text, &value)) return bad;
    if (value == std::trunc(value)) return nullptr;
    char quote[PARSE_ERR_TEXT_LEN + 1];
    clipquote_sy(text, quote);
    return makeerror_sy(ERROR_SY(basicreport::NotAnInteger), quote);
}

// The parenthesised state numbers of a row's `k` parents; the first that is no whole number
// is thrown, naming its place in the list, as the list readers name a bad element.
void readstatenumbers(parser* p, int32_t k, std::vector<intstate>* states) {
    void* block = nullptr;
    int32_t count = 0;
    p->getlist(&block, 0, &count, k, sizeof(char*), STRING_ELEM);
    char** words = static_cast<char**>(block);
    const int32_t given = std::min(count, k);
    rept* bad = nullptr;
    states->assign(static_cast<size_t>(k), 0);
    for (int32_t i = 0; i < given && !bad; ++i) {
        int32_t state = 0;
        bad = statenumber(words[i] ? words[i] : "", &state);
        (*states)[static_cast<size_t>(i)] = state;
        if (bad && bad->severity >= ERROR_SEV) {
            char ordinal[BUF_ordinal_to_str];
            parserrewrite_sy(p, bad, "list's %s element %s", ordinalof_sy(i, ordinal), bad->text);
        }
    }
    freestrs_ut(words, given);
    if (bad) throwrept_sy(bad);
    if (count < k) throwrept_sy(parsererr_sy(p, ERROR_SY(basicreport::TooFewElements), count, k));
}

// The parent states of a row: a parenthesised list, or `default` for every configuration.
void readrowhead(parser* p, const bnode* child, std::vector<intstate>* states) {
    const int32_t k = child->preds.count;
    if (NextIsPunct_bn(p, DSC_PUNCT)) {
        if (p->peekchar() != '(') {
            const int c = p->getpunct();
            throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::PunctInTable), charstr_sy(c)));
        }
        readstatenumbers(p, k, states);
    } else {
        char word[DSC_WORD_LEN + 1];
        readword(p, word);
        if (!streqli(word, "default"))
            throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::UnexpectedRowToken), word));
        states->assign(static_cast<size_t>(k), WILDCARD_STATE);
    }
    const int c = p->getpunct();
    if (c != ':') {
        parserwarn_sy(p, WARNING_SY(dscreport::MissingRowColon), charstr_sy(c));
        if (c) p->unget(c);
    }
}

// A parent state out of the parent's range is an error and the row is skipped.
bool statesinrange(parser* p, const bnode* child, const std::vector<intstate>& states) {
    for (size_t i = 0; i < states.size(); ++i) {
        const bnode* parent = child->preds.items[i];
        if (states[i] == WILDCARD_STATE || (states[i] >= 0 && states[i] < parent->var.numstates))
            continue;
        p->keepworst(parsererr_sy(p, ERROR_SY(dscreport::ParentStateOutOfRange),
                                  states[i], parent->var.name, parent->var.numstates));
        return false;
    }
    return true;
}

void readrow(parser* p, bnode* child) {
    std::vector<intstate> states;
    if (child->preds.count > 0) readrowhead(p, child, &states);
    std::vector<float> row(static_cast<size_t>(child->var.numstates));
    const int32_t flags = ParseProbVector_bn(p, row.data(), child, ';');
    if (flags & ROW_WARNING_FLAGS) {
        char text[PROB_FLAGS_TEXT_LEN];
        parserwarn_sy(p, WARNING_SY(dscreport::RowProblems), ProbFlagsText_bn(flags & ROW_WARNING_FLAGS, false, text, sizeof text));
    }
    if (!statesinrange(p, child, states)) return;
    if (rept* fault = SetNodeCPTRow_bn(child, states.data(), row.data(), true, false))
        p->keepworst(fault);
}

void readprobblock(parser* p, bnet* net, const ForeignNodeNames_bn& names) {
    ForeignParserContext_bn context(p);
    p->what = "probability block";
    p->objname = nullptr;
    std::string name;
    bool opened = false;
    try {
        if (p->getpunct() != '(') throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::MissingHeadParen)));
        name = ReadForeignName_bn(p, DSC_PUNCT);
        p->objname = name.c_str();
        bnode* child = names.find(name.c_str(), net);
        if (!child) throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::UndeclaredChild), name.c_str()));
        const int c = p->getpunct();
        if (c == '|')
            readparents(p, child, names);
        else if (c != ')')
            throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::PunctAfterChild), charstr_sy(c)));
        if (p->getpunct() != '{') throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::MissingTableBrace)));
        opened = true;
        cleartable(p, child);
        while (!ForeignAtEnd_bn(p) && p->peekchar() != '}' && abortstate_ut != USER_ABORT) {
            const int64_t before = p->getposn();
            readrow(p, child);
            if (p->peekchar() == ';') p->getpunct();
            // A row that took nothing would be read again for ever.
            if (p->getposn() == before) throwrept_sy(parsererr_sy(p, ERROR_SY(dscreport::PunctInTable), charstr_sy(p->peekchar())));
        }
        p->getpunct();
    } catch (rept* report) {
        p->keepworst(report);
        skipblock(p, opened);
    }
}

// ---- Network headers ----

// Whether `word` starts a network header: `network`, or `belief` before it (taken along).
bool isheader(parser* p, const char* word) {
    if (streqli(word, "network")) return true;
    if (!streqli(word, "belief")) return false;
    const int64_t start = p->getposn();
    char next[DSC_WORD_LEN + 1];
    readword(p, next);
    if (streqli(next, "network")) return true;
    p->setposn(start);
    return false;
}

// A header after the first names no new network: its name and '{' are passed over, so
// that the block after it is read as the block it is.
void readheaderagain(parser* p) {
    parserwarn_sy(p, WARNING_SY(dscreport::SecondHeader));
    char name[DSC_WORD_LEN + 1];
    readword(p, name);
    if (p->peekchar() == '{') p->getpunct();
}

// The network: its header, then its blocks to the end of the input.
void readnetwork(parser* p, bnet* net, vnet* view, ForeignNodeNames_bn& names,
                 std::vector<const bnode*>* unplaced) {
    if (p->skippast("network") != 'n') {
        p->keepworst(parsererr_sy(p, ERROR_SY(dscreport::NoNetworkKeyword)));
        return;
    }
    char word[DSC_WORD_LEN + 1];
    readword(p, word);
    if (*word) ChangeNetName_bn(net, legalnameprefix_sy(word, 'N'));
    if (NextIsPunct_bn(p, DSC_PUNCT)) {
        const int c = p->getpunct();
        if (c != '{') parserwarn_sy(p, WARNING_SY(dscreport::PunctAfterHeader), charstr_sy(c));
    }
    while (!ForeignAtEnd_bn(p) && !ForeignReadHalted_bn(p)) {
        if (NextIsPunct_bn(p, DSC_PUNCT)) {
            p->keepworst(parsernotice_sy(p, NOTICE_SY(dscreport::PunctBetweenBlocks),
                                         charstr_sy(p->getpunct())));
            continue;
        }
        readword(p, word);
        if (streqli(word, "node")) {
            readnodeblock(p, net, view, names, unplaced);
        } else if (streqli(word, "probability")) {
            readprobblock(p, net, names);
        } else if (isheader(p, word)) {
            readheaderagain(p);
        } else {
            p->keepworst(parsernoticelimited_sy(p, word, NOTICE_SY(dscreport::UnknownBlockType), word));
            if (p->skippast("{") == '{') p->skipstructure('{', '}', true);
        }
    }
}

}  // namespace

rept* ReadDSCNet_bn(insource* source, bnet* net, vnet* view) {
    if (ASSERT_GIVES_UP_SY(source && net)) return intfailure_sy;
    charclass_sy* classes = newcharclass_sy();
    setcharclass_sy(DSC_PUNCT, PUNCT_CLASS, classes);
    setcharclass_sy("/", COMMENT_CLASS, classes);
    charclass_sy* listclasses = newcharclass_sy();
    setcharclass_sy("{}(),;", PUNCT_CLASS, listclasses);
    setcharclass_sy("/", COMMENT_CLASS, listclasses);
    const parsersyntax syntax = {classes, listclasses, '/', '/', 1, '('};
    parser* p = source->newparser(&syntax);
    ShowForeignNodesAsBars_bn(view);
    ForeignNodeNames_bn names;
    std::vector<const bnode*> unplaced;
    try {
        if (StartForeignText_bn(p)) readnetwork(p, net, view, names, &unplaced);
    } catch (rept* report) {
        p->keepworst(report);
    }
    ReportForeignHalt_bn(p, dscreport::UserHalted);
    // Nodes without positions lose the place they were made at, to be laid out with the
    // others that have none once the net is read.
    UnplaceForeignNodes_bn(net, view, unplaced);
    RescaleViewPositions_bn(view, net, 1, false);
    rept* result = p->worst;
    delete p;
    freemem_ut(classes);
    freemem_ut(listclasses);
    return result;
}
