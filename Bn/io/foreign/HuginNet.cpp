// The Hugin ".net" reader. Lists in these files separate their items by white space (commas
// are allowed too); '%' starts a comment outside quotes. Every value from the file is
// checked before it sizes or places anything: state counts against the cap on states read
// from files, font sizes and grid spacings against the int range.

#include "Bn/io/foreign/HuginNet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/ParseList.h"
#include "Basic/Parser.h"
#include "Basic/Strings.h"
#include "Basic/SpecialVals.h"
#include "Basic/Types.h"
#include "NetModel/ViewServices.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/io/NetTables.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "Bn/io/foreign/ForeignReports.h"
#include "Bn/io/foreign/HuginReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/Potential.h"
#include "NetModel/TableLayout.h"
#include "Face/Fonts.h"

int32_t HuginBaseX_bn = 400;
int32_t HuginBaseY_bn = 400;

namespace {

constexpr const char* HUGIN_PUNCT = "\"(){}=,;:|";
constexpr int32_t HUGIN_WORD_LEN = 255;
constexpr double MIN_GRID_SPACING = 0.01;
constexpr double EXPERIENCE_ROUNDING = 0.0004;
constexpr double BOLD_WEIGHT = 500;

// The next word; an empty one when punctuation or the end comes first.
void readword(parser* p, char* word) { ReadForeignWord_bn(p, HUGIN_PUNCT, word, HUGIN_WORD_LEN); }


// Skips to the next '{' and over the braces it opens.
void skipbraces(parser* p) {
    if (p->skippast("{") == '{') p->skipstructure('{', '}', true);
}

const char* objectname(const foreignblock_bn& block) {
    if (block.node) return block.node->var.name;
    return block.net && block.net->name ? block.net->name : "";
}

// ---- Net fields ----

void readnodesize(foreignblock_bn& block) {
    int32_t pair[2];
    block.p->getintpair(pair);
}

void readautoupdate(foreignblock_bn& block) {
    bool on = false;
    // A file already found faulty does not get to switch updating on or off.
    const bool clean = !block.p->worst || block.p->worst->severity < WARNING_SEV;
    ReadQuotedBool_bn(block.p, &on);
    if (clean) ChangeNetAutoUpdate_bn(block.net, on);
}

// ---- The view's font and grid ----

// The view's node font made anew from its description with one property changed.
template <typename Change> void changefont(foreignblock_bn& block, Change change) {
    if (!block.view) return;
    fontspec_fc spec;
    ViewServices_bn().ViewNodeFontSpec_vn(block.view, &spec);
    change(spec);
    ViewServices_bn().SetViewNodeFont_vn(block.view, &spec);
}

void readfontitalic(foreignblock_bn& block) {
    bool italic = false;
    ReadQuotedBool_bn(block.p, &italic);
    changefont(block, [italic](fontspec_fc& spec) {
        spec.style = italic ? spec.style | ITALIC_STYLE : spec.style & ~ITALIC_STYLE;
    });
}

void readfontweight(foreignblock_bn& block) {
    double weight = 0;
    ReadQuotedReal_bn(block.p, &weight);
    changefont(block, [weight](fontspec_fc& spec) {
        spec.style = weight >= BOLD_WEIGHT ? spec.style | BOLD_STYLE : spec.style & ~BOLD_STYLE;
    });
}

// A number read whole but outside its field's range is refused as an illegal one, written
// as %g writes it.
[[noreturn]] void refusenumber(parser* p, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    throwrept_sy(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), text));
}

// A quoted number within the int range, its magnitude cut to an integer; else IllegalNumber thrown.
void readfontsize(foreignblock_bn& block) {
    double size = 0;
    ReadQuotedReal_bn(block.p, &size);
    if (!(size > INT_MIN && size < INT_MAX))
        refusenumber(block.p, size);
    changefont(block, [size](fontspec_fc& spec) { spec.size = static_cast<int32_t>(std::fabs(size)); });
}

void readfontname(foreignblock_bn& block) {
    char name[HUGIN_WORD_LEN + 1];
    block.p->readquoted(name, sizeof name);
    changefont(block, [&name](fontspec_fc& spec) { SetFontFamily_fc(&spec, name); });
}

void readgridsnap(foreignblock_bn& block) {
    bool snap = false;
    ReadQuotedBool_bn(block.p, &snap);
    if (block.view) ViewServices_bn().SetViewGrid_vn(block.view, snap ? 1 : 0, 0, 0);
}

// A spacing below 0.01 would make every grid snap divide by (nearly) zero.
double readgridspacing(foreignblock_bn& block) {
    double spacing = 0;
    ReadQuotedReal_bn(block.p, &spacing);
    if (!(spacing >= MIN_GRID_SPACING && spacing < INT_MAX))
        refusenumber(block.p, spacing);
    return spacing;
}

void readgridx(foreignblock_bn& block) {
    const double across = readgridspacing(block);
    if (block.view) ViewServices_bn().SetViewGrid_vn(block.view, -1, across, 0);
}

void readgridy(foreignblock_bn& block) {
    const double down = readgridspacing(block);
    if (block.view) ViewServices_bn().SetViewGrid_vn(block.view, -1, 0, down);
}

// ---- Node fields ----

void readlabel(foreignblock_bn& block) {
    char* label = block.p->getnewstring();
    if (label) ChangeNodeTitle_bn(block.node, label);
}

// The nodes of the file being read that were given a position.
std::vector<const bnode*>* positioned = nullptr;

void readposition(foreignblock_bn& block) {
    int32_t pair[2];
    block.p->getintpair(pair);
    if (positioned) positioned->push_back(block.node);
    PlaceForeignNode_bn(block.node, block.view, int64_t{HuginBaseX_bn} + pair[0],
                        int64_t{HuginBaseY_bn} + pair[1]);
}

void readstates(foreignblock_bn& block) {
    int32_t count = 0;
    char** texts = block.p->getwordlist(&count, 2);
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    if (CheckStateCount_bn(block.p, count, text)) SetForeignStates_bn(block.node, texts, count);
    freestrs_ut(texts, count);
}

// ---- Potential fields ----

// A row of counts that are all zeros: no experience.
bool emptyrow(const float* row, int32_t m) {
    return std::all_of(row, row + m, [](float count) { return count == 0; });
}

int32_t emptyrows(const float* table, int32_t rows, int32_t m) {
    int32_t empty = 0;
    for (int32_t r = 0; r < rows; ++r) empty += emptyrow(table + static_cast<size_t>(r) * static_cast<size_t>(m), m);
    return empty;
}

// A table with empty rows is checked as it would be with one count in each of their cells,
// since an empty row is no fault, and then set as it is.
rept* setwithemptyrows(bnode* child, float* table, int32_t rows, int32_t m) {
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(m);
    auto* checked = static_cast<float*>(newmem_ut(cells * sizeof(float)));
    std::copy(table, table + cells, checked);
    for (float* row = checked; row < checked + cells; row += m)
        if (emptyrow(row, m)) std::fill(row, row + m, 1.0f);
    if (rept* fault = SetNodeCPTArray_bn(child, checked, false, true)) {
        freemem_ut(table);
        return fault;
    }
    return SetNodeCPTArray_bn(child, table, false, false);
}

// Rows read as counts become probabilities, each row's total its experience; experience
// that is 1 everywhere (a table of probabilities) is no experience at all. A row of zero
// counts is a parent configuration the data never showed, no experience rather than a
// fault: it stays a row of zeros, as a text net file's row of zeros does, with one notice
// for the node.
void setcounts(bnode* child, float* table, parser* p) {
    const int32_t rows = NumConfigs_bn(child->preds);
    const int32_t m = child->var.numstates;
    const int32_t empty = emptyrows(table, rows, m);
    rept* fault = empty ? setwithemptyrows(child, table, rows, m) : SetNodeCPTArray_bn(child, table, false, true);
    if (fault) {
        p->keepworst(fault);
        return;
    }
    if (empty)
        p->keepworst(parsernotice_sy(p, NOTICE_SY(huginreport::EmptyCountRows), empty, rows, child->var.name));
    rel& relation = child->rel;
    if (!relation.MakeProbsCurrent() || !realblock_ut(relation.experience)) return;
    roundnearfloats_ut(relation.experience, rows, EXPERIENCE_ROUNDING);
    for (int32_t r = 0; r < rows; ++r)
        if (relation.experience[r] != 1) return;
    SetNodeExperienceTable_bn(child, nullptr, false);
}

void readdata(foreignblock_bn& block) {
    bnode* child = block.node;
    const bool states = child->var.numstates > 0;
    void* table = nullptr;
    {
        // Entries separated by white space alone are this format's own: no message.
        const int32_t strictness = liststrictness_sy;
        liststrictness_sy = 1;
        try {
            ParseNodeTable_bn(block.p, &table, FLOAT_TYPE, states, child, nullptr, 0, false, false);
        } catch (...) {
            liststrictness_sy = strictness;
            throw;
        }
        liststrictness_sy = strictness;
    }
    if (!table) return;
    if (states)
        setcounts(child, static_cast<float*>(table), block.p);
    else if (rept* fault = SetNodeFuncReals_bn(child, static_cast<float*>(table), true))
        block.p->keepworst(fault);
}

// ---- Top level ----

void readblock(foreignblock_bn& block, const char* keyword) {
    block.keyword = keyword;
    block.node = nullptr;
    if (streqli(keyword, "net"))
        ReadForeignBlock_bn(block, "net", BeginHuginNet_bn, HuginNetField_bn);
    else if (streqli(keyword, "node"))
        ReadForeignBlock_bn(block, "node", BeginHuginNode_bn, HuginNodeField_bn);
    else if (streqli(keyword, "decision"))
        ReadForeignBlock_bn(block, "decision node", BeginHuginNode_bn, HuginNodeField_bn);
    else if (streqli(keyword, "utility"))
        ReadForeignBlock_bn(block, "utility node", BeginHuginNode_bn, HuginNodeField_bn);
    else if (streqli(keyword, "potential"))
        ReadForeignBlock_bn(block, "potential", BeginHuginPotential_bn, HuginPotentialField_bn);
    else {
        block.p->keepworst(parsernoticelimited_sy(block.p, keyword, NOTICE_SY(huginreport::UnknownObjectType), keyword));
        skipbraces(block.p);
    }
}

// Whether the file starts with the word `net`; the position is put back.
bool currentformat(parser* p) {
    const int64_t start = p->getposn();
    char word[HUGIN_WORD_LEN + 1];
    readword(p, word);
    p->setposn(start);
    return streqli(word, "net");
}

// The file's blocks to the end of the input, after the word `net` that starts the format.
void readblocks(foreignblock_bn& block) {
    parser* p = block.p;
    if (!currentformat(p)) {
        p->keepworst(showerror_sy(ERROR_SY(huginreport::OldFormat)));
        return;
    }
    char keyword[HUGIN_WORD_LEN + 1];
    while (!ForeignAtEnd_bn(p) && !ForeignReadHalted_bn(p)) {
        if (NextIsPunct_bn(p, HUGIN_PUNCT)) {
            parserwarn_sy(p, WARNING_SY(huginreport::PunctBetweenBlocks), charstr_sy(p->getpunct()));
            continue;
        }
        p->getword(keyword, HUGIN_WORD_LEN);
        readblock(block, keyword);
    }
}


// One "name = value" statement of a block; false when the block ended inside it.
bool readfield(foreignblock_bn& block, ForeignFieldFinder_bn finder) {
    parser* p = block.p;
    char field[HUGIN_WORD_LEN + 1];
    p->getword(field, HUGIN_WORD_LEN);
    p->fieldname = field;
    const int c = p->getpunct();
    if (c == '=') {
        if (ForeignField_bn handler = finder(field))
            handler(block);
        else {
            p->keepworst(parsernoticelimited_sy(p, field, NOTICE_SY(huginreport::UnknownField)));
            p->skipstatement();
        }
    } else {
        if (c) p->unget(c);
        parsererr_sy(p, ERROR_SY(huginreport::MissingFieldEquals));
        p->skipstatement();
    }
    p->fieldname = nullptr;
    const int end = p->getpunct();
    if (end == '}') return false;
    if (end != ';') {
        parserwarn_sy(p, WARNING_SY(huginreport::MissingSemicolon));
        if (end) p->unget(end);
    }
    return true;
}

}  // namespace

// ---- Generic blocks ----

void ReadForeignBlock_bn(foreignblock_bn& block, const char* kind, ForeignBegin_bn begin,
                         ForeignFieldFinder_bn finder) {
    parser* p = block.p;
    ForeignParserContext_bn context(p);
    p->what = kind;
    p->objname = nullptr;
    p->fieldname = nullptr;
    try {
        if (!begin(block)) {
            skipbraces(p);
            if (p->worst && p->worst->severity >= ERROR_SEV) throwrept_sy(p->worst);
            return;
        }
        p->objname = objectname(block);
        if (p->getpunct() != '{')
            throwrept_sy(parsererr_sy(p, ERROR_SY(huginreport::MissingBlockBrace), p->objname));
        for (;;) {
            if (ForeignAtEnd_bn(p)) {
                p->keepworst(parsernotice_sy(p, NOTICE_SY(huginreport::MissingBlockEnd)));
                return;
            }
            if (NextIsPunct_bn(p, HUGIN_PUNCT)) {
                const int c = p->getpunct();
                if (c == '}') return;
                parserwarn_sy(p, WARNING_SY(huginreport::PunctInBlock), charstr_sy(c));
                continue;
            }
            if (!readfield(block, finder)) return;
        }
    } catch (rept* report) {
        p->keepworst(report);
    }
}

// ---- Begin routines and field finders ----

bool BeginHuginNet_bn(foreignblock_bn&) { return true; }

bool BeginHuginNode_bn(foreignblock_bn& block) {
    const std::string name = ReadForeignName_bn(block.p, HUGIN_PUNCT);
    // A second declaration is the file's slip: the node it would make is one the file never
    // meant, and it would take the tables and links meant for the next node, so the first stands.
    if (!name.empty() && block.names->made(name.c_str())) {
        parserwarn_sy(block.p, WARNING_SY(foreignreport::NodeDeclaredAgain), name.c_str());
        return false;
    }
    bnode* node = MakeForeignNode_bn(block.p, *block.names, block.net, name.empty() ? "Node" : name,
                                     HuginBaseX_bn, HuginBaseY_bn);
    if (!node) return false;
    block.node = node;
    if (streqli(block.keyword, "decision")) {
        ChangeNodeKind_bn(node, DECISION_NODE);
    } else if (streqli(block.keyword, "utility")) {
        ChangeNodeDiscrete_bn(node, CONTINUOUS, false);
        ChangeNodeKind_bn(node, UTILITY_NODE);
    }
    PlaceForeignNode_bn(node, block.view, HuginBaseX_bn, HuginBaseY_bn);
    return true;
}

namespace {

bool isparentof(const bnode* parent, const bnode* child) {
    for (int32_t i = 0; i < child->preds.count; ++i)
        if (child->preds.items[i] == parent) return true;
    return false;
}

// The cells of the child's table with one more parent, counted in doubles (no overflow).
double cellswith(const bnode* child, const bnode* parent) {
    double cells = std::max(child->var.numstates, 1) * static_cast<double>(std::max(parent->var.numstates, 1));
    for (int32_t i = 0; i < child->preds.count; ++i) cells *= std::max(child->preds.items[i]->var.numstates, 1);
    return cells;
}

// A parent named again (in this block or an earlier one) is linked once: each further link
// would double the child's table for nothing. A link that would make the table larger than
// any table can be is refused at once, before a table is laid out; the block ends there.
bool linkparent(parser* p, bnode* parent, bnode* child) {
    if (isparentof(parent, child)) {
        parserwarn_sy(p, WARNING_SY(huginreport::ParentNamedAgain), parent->var.name,
                      child->var.name);
        return true;
    }
    const double cells = cellswith(child, parent);
    if (cells > static_cast<double>(MAX_NODE_TABLE_CELLS)) {
        p->keepworst(NOMEMORY_SY(huginreport::LinkTooLarge, cells * sizeof(float), child->var.name,
                                 parent->var.name));
        return false;
    }
    AddParent_bn(parent, child);
    return true;
}

}  // namespace

bool BeginHuginPotential_bn(foreignblock_bn& block) {
    parser* p = block.p;
    if (p->getpunct() != '(') {
        parsererr_sy(p, ERROR_SY(huginreport::MissingNodeList));
        return false;
    }
    const std::string childname = ReadForeignName_bn(p, HUGIN_PUNCT);
    bnode* child = block.names->find(childname.c_str(), block.net);
    if (!child) {
        parsererr_sy(p, ERROR_SY(huginreport::UnknownChild), childname.c_str());
        return false;
    }
    if (std::find(block.withpotential.begin(), block.withpotential.end(), child) != block.withpotential.end())
        parserwarn_sy(p, WARNING_SY(huginreport::PotentialAgain), child->var.name);
    else
        block.withpotential.push_back(child);
    int c = p->getpunct();
    if (c == '|') {
        for (;;) {
            if (ForeignAtEnd_bn(p)) {
                parsererr_sy(p, ERROR_SY(foreignreport::UnexpectedEnd));
                return false;
            }
            if (NextIsPunct_bn(p, HUGIN_PUNCT)) {
                c = p->getpunct();
                if (c == ')') break;
                if (c == ',') continue;
                parsererr_sy(p, ERROR_SY(huginreport::PunctAmongParents), charstr_sy(c));
                return false;
            }
            const std::string name = ReadForeignName_bn(p, HUGIN_PUNCT);
            bnode* parent = block.names->find(name.c_str(), block.net);
            if (!parent) {
                parsererr_sy(p, ERROR_SY(huginreport::UnknownParent), name.c_str());
                return false;
            }
            if (!linkparent(p, parent, child)) return false;
        }
    } else if (c != ')') {
        if (c)
            parsererr_sy(p, ERROR_SY(huginreport::PunctAfterChild), charstr_sy(c));
        else
            parsererr_sy(p, ERROR_SY(foreignreport::UnexpectedEnd));
        return false;
    }
    block.node = child;
    return true;
}

ForeignField_bn HuginNetField_bn(const char* field) {
    static const struct {
        const char* name;
        ForeignField_bn handler;
    } fields[] = {
        {"node_size", readnodesize},
        {"HRUNTIME_Propagate_Auto", readautoupdate},
        {"HRUNTIME_Font_Italic", readfontitalic},
        {"HRUNTIME_Font_Weight", readfontweight},
        {"HRUNTIME_Font_Size", readfontsize},
        {"HRUNTIME_Font_Name", readfontname},
        {"HRUNTIME_Grid_GridSnap", readgridsnap},
        {"HRUNTIME_Grid_X", readgridx},
        {"HRUNTIME_Grid_Y", readgridy},
    };
    for (const auto& f : fields)
        if (streqli(field, f.name)) return f.handler;
    return nullptr;
}

ForeignField_bn HuginNodeField_bn(const char* field) {
    if (streqli(field, "label")) return readlabel;
    if (streqli(field, "position")) return readposition;
    if (streqli(field, "states")) return readstates;
    return nullptr;
}

ForeignField_bn HuginPotentialField_bn(const char* field) {
    return streqli(field, "data") ? readdata : nullptr;
}

// ---- Quoted values ----

void ReadQuotedBool_bn(parser* p, bool* out) {
    char text[HUGIN_WORD_LEN + 1];
    p->readquoted(text, sizeof text);
    if (streql(text, "0") || streql(text, "1")) {
        *out = text[0] == '1';
        return;
    }
    throwrept_sy(parsererr_sy(p, ERROR_SY(huginreport::UnknownBoolean), text));
}

void ReadQuotedReal_bn(parser* p, double* out) {
    char text[HUGIN_WORD_LEN + 1];
    p->readquoted(text, sizeof text);
    double value = 0;
    const char* end = nullptr;
    if (texttoreal_sy(text, &value, &end) != 0 || *end || value == UNDEF_DBL)
        throwrept_sy(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), text));
    *out = value;
}

// ---- The reader ----

rept* ReadHuginNet_bn(insource* source, bnet* net, vnet* view) {
    if (ASSERT_GIVES_UP_SY(source && net)) return intfailure_sy;
    std::vector<const bnode*> placed;
    positioned = &placed;
    charclass_sy* classes = newcharclass_sy();
    setcharclass_sy(HUGIN_PUNCT, PUNCT_CLASS, classes);
    setcharclass_sy("%", COMMENT_CLASS, classes);
    charclass_sy* listclasses = newcharclass_sy();
    setcharclass_sy("(),", PUNCT_CLASS, listclasses);
    setcharclass_sy("%", COMMENT_CLASS, listclasses);
    const parsersyntax syntax = {classes, listclasses, '%', 0, 1, '('};
    parser* p = source->newparser(&syntax);
    ShowForeignNodesAsBars_bn(view);
    ForeignNodeNames_bn names;
    foreignblock_bn block;
    block.names = &names;
    block.p = p;
    block.net = net;
    block.view = view;
    try {
        if (StartForeignText_bn(p)) readblocks(block);
    } catch (rept* report) {
        p->keepworst(report);
    }
    ReportForeignHalt_bn(p, huginreport::UserHalted);
    // Nodes the file gives no position stand on the base point, all on one spot: they lose
    // their place, and are laid out as those of any net read without positions.
    for (int32_t i = 0; view && i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        if (std::find(placed.begin(), placed.end(), node) != placed.end()) continue;
        UnplaceForeignNode_bn(node, view);
    }
    positioned = nullptr;
    RescaleViewPositions_bn(view, net, 1.25, true);
    rept* result = p->worst;
    delete p;
    freemem_ut(classes);
    freemem_ut(listclasses);
    return result;
}
