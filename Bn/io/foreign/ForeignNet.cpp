// Reading nets written by other programs: the common entry, the shared conventions, the
// Ergo reader and the XML refusal. Every count and number from a file is checked before it
// sizes anything; positions are summed in 64 bits and kept within the drawing coordinates.

#include "Bn/io/foreign/ForeignNet.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Basic/Coord.h"
#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/FilePath.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/Parser.h"
#include "Basic/Strings.h"
#include "NetModel/ViewServices.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/io/foreign/DSCNet.h"
#include "Bn/io/foreign/DXPressNet.h"
#include "Bn/io/foreign/ForeignReports.h"
#include "Bn/io/foreign/HuginNet.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "NetModel/TableLayout.h"
#include "Face/Messages.h"
#include "Face/Events.h"
#include "Face/FaceReports.h"
#include "Face/Waits.h"

int64_t ForeignMemSourceLimit_bn = INT64_MAX;

namespace {

// The size of the file being read, for the share read that the wait shows; -1 unknown.
int64_t readsize = -1;

// Sets the size of the file being read for the length of one read.
class readsizekeeper {
  public:
    explicit readsizekeeper(insource* source) { readsize = source->size(); }
    ~readsizekeeper() { readsize = -1; }
    readsizekeeper(const readsizekeeper&) = delete;
    readsizekeeper& operator=(const readsizekeeper&) = delete;
};

constexpr int32_t DEFAULT_PAGE_WIDTH = 1000;  // of a view before any printer says otherwise
constexpr int32_t DEFAULT_PAGE_HEIGHT = 1000;
constexpr int32_t BELIEFBARS_DISPFORM = 7;  // the view model's display form of belief bars

// The source of a foreign file: the whole text in memory, else (a file holding a NUL, one
// too large for memory, or one at or above the test hook's limit) the file.
struct foreignsource {
    insource* source = nullptr;
    char* text = nullptr;

    ~foreignsource() {
        if (source) {
            source->close();
            source->destroy();
        }
        freemem_ut(text);
    }
};

// The whole file as a NUL-terminated text; NULL when it can't be read whole.
char* readwhole(FILE* file, int64_t size) {
    char* text = static_cast<char*>(trynewmem_ut(static_cast<size_t>(size) + 1));
    if (!text) return nullptr;
    const size_t got = std::fread(text, 1, static_cast<size_t>(size), file);
    if (got != static_cast<size_t>(size) || std::ferror(file)) {
        freemem_ut(text);
        return nullptr;
    }
    text[got] = '\0';
    return text;
}

// A text in memory ends at its first NUL byte, where the file source reads a NUL as a blank
// and goes on: a file holding one is read from the file whatever its size, so that both
// sources give the same net.
bool holdsnul(const char* text, int64_t size) {
    return std::memchr(text, 0, static_cast<size_t>(size)) != nullptr;
}

// Opens the file as a memory or a file source; false when it can't be opened.
bool opensource(const char* path, foreignsource* out) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        showerror_sy(ERROR_SY(basicreport::CantOpenFileFor), path, "reading");
        return false;
    }
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    if (size >= 0 && size < ForeignMemSourceLimit_bn) out->text = readwhole(file, size);
    std::fclose(file);
    if (out->text && holdsnul(out->text, size)) {
        freemem_ut(out->text);
        out->text = nullptr;
    }
    if (out->text) {
        out->source = new memsource(out->text, path);
        return true;
    }
    auto* source = new filesource(path, "rb");
    out->source = source;
    return !source->failed();
}

// The net's name: the legal form of the file's name part without its extension.
char* netnamefrom(const char* path) {
    char* name = newstr_ut(namepart_ut(path));
    cutext_ut(name);
    return legalname_sy(name);
}

// The path with the extension of its last component replaced by ".dne".
char* dnepathfrom(const char* path) {
    const size_t stem = static_cast<size_t>(extwithdot_ut(path) - path);
    char* name = static_cast<char*>(newmem_ut(stem + 5));
    std::memcpy(name, path, stem);
    std::memcpy(name + stem, ".dne", 5);
    return name;
}

// The net's one view, made from the default template; none while views can't be made.
vnet* makeview(bnet* net) {
    try {
        return ViewServices_bn().NewNetView_vn(net, nullptr, net->name);
    } catch (rept* report) {
        deleterept_sy(report);  // views can't be made yet: the net goes on without one
        return nullptr;
    }
}

// The drawing size after reading: room for the nodes and at least two pages, within the
// drawing coordinates.
void sizedrawing(vnet* view) {
    if (!view) return;
    rect bounds{};
    ViewServices_bn().NodesBounds_vn(view, &bounds);
    const auto edge = [](int32_t side) {
        return static_cast<int32_t>(std::min<double>(MAX_DRAWING_COORD, 1.2 * side));
    };
    ViewServices_bn().SetDrawingSize_vn(view, std::max(2 * DEFAULT_PAGE_WIDTH, edge(bounds.right)),
                         std::max(DEFAULT_PAGE_HEIGHT, edge(bounds.bottom)));
}

bool unplaced(const bnode* node, const vnet* view) {
    if (!ViewServices_bn().VNodeInView_vn(node, view)) return false;
    int32_t x = 0, y = 0;
    NodeCenterInView_vn(node, view, &x, &y);
    return x < 0 || y < 0;
}

bool anyunplaced(const vnet* view, const bnet* net) {
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (unplaced(net->nodes.items[i], view)) return true;
    return false;
}

rept* runreader(int32_t type, insource* source, bnet* net, vnet* view) {
    switch (type) {
        case XML_FILETYPE: return RefuseXmlNet_bn(source, net, view);
        case DSC_FILETYPE: return ReadDSCNet_bn(source, net, view);
        case HUGIN_FILETYPE: return ReadHuginNet_bn(source, net, view);
        case DXP_FILETYPE: return ReadDXPressNet_bn(source, net, view);
        case ERGO_FILETYPE: return ReadErgoNet_bn(source, net, view);
        default: return showerror_sy(ERROR_SY(facereport::NotYetImplemented));
    }
}

}  // namespace

// ---- The common entry ----

bnet* ReadForeignNet_bn(const char* path, int32_t type) {
    if (ASSERT_GIVES_UP_SY(path)) return nullptr;
    wait_fc wait;
    WaitF_fc(&wait, "Reading file %s", path);
    foreignsource src;
    if (!opensource(path, &src)) return nullptr;

    bnet* net = NewBNet_bn(nullptr, netnamefrom(path), env_sy);
    vnet* view = makeview(net);
    net->filename = dnepathfrom(path);
    net->filenameunconfirmed = true;
    if (view) ViewServices_bn().SetDrawingSize_vn(view, MAX_DRAWING_COORD, MAX_DRAWING_COORD);
    try {
        readsizekeeper sizekeeper(src.source);
        runreader(type, src.source, net, view);
    } catch (rept*) {
        // Its messages have been given; the net keeps what was read.
    }
    // Nodes read without positions are placed as those of a text net are: the view check
    // lays them out, quietly.
    if (view && anyunplaced(view, net)) ViewServices_bn().CheckVNet_vn(view, true, true, true, true);
    sizedrawing(view);
    // The reader's edits are how the net was made, not the user's: none is there to undo.
    ClearUndoHistory_bn(0, net);
    // As after saving: the new net and its view count as unchanged.
    net->savedstamp = net->curstamp;
    ViewServices_bn().MarkViewsSaved_vn(net, false);
    return net;
}

void RescaleViewPositions_bn(vnet* view, bnet* net, double factor, bool flip) {
    if (!view || !net) return;
    rect bounds{};
    if (anyunplaced(view, net)) {
        // Nodes without a place have no extent yet: the placed ones alone are measured.
        bool first = true;
        for (int32_t i = 0; i < net->nodes.count; ++i) {
            const vnode* vnd = ViewServices_bn().VNodeInView_vn(net->nodes.items[i], view);
            if (!vnd || unplaced(net->nodes.items[i], view)) continue;
            const rect b = ViewServices_bn().Bounds_vn(vnd);
            if (first) bounds = b, first = false;
            bounds.left = std::min(bounds.left, b.left), bounds.top = std::min(bounds.top, b.top);
            bounds.right = std::max(bounds.right, b.right), bounds.bottom = std::max(bounds.bottom, b.bottom);
        }
    } else {
        ViewServices_bn().NodesBounds_vn(view, &bounds);
    }
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (unplaced(node, view)) continue;
        int32_t x = 0, y = 0;
        NodeCenterInView_vn(node, view, &x, &y);
        const double dy = flip ? static_cast<double>(bounds.bottom) - y
                               : static_cast<double>(y) - bounds.top;
        PlaceForeignNode_bn(node, view, 40 + static_cast<int64_t>(factor * (x - bounds.left)),
                            40 + static_cast<int64_t>(factor * dy));
    }
}

// ---- Conventions the readers share ----

void ShowForeignNodesAsBars_bn(vnet* view) {
    if (view) ViewServices_bn().SetDefDispForm_vn(view, BELIEFBARS_DISPFORM);
}

bool CheckStateCount_bn(parser* p, int64_t count, const char* text) {
    if (count >= 1 && count <= MAX_READ_STATES_bn) return true;
    if (count > MAX_READ_STATES_bn)
        p->keepworst(parsererr_sy(p, ERROR_SY(foreignreport::TooManyStates), text,
                                  MAX_READ_STATES_bn));
    else
        p->keepworst(parsererr_sy(p, ERROR_SY(foreignreport::IllegalNumber), text));
    return false;
}

namespace {

// The first `maxbytes` bytes of a text, cut back to the start of a character.
std::string shortened(const std::string& text, size_t maxbytes) {
    if (text.size() <= maxbytes) return text;
    size_t length = maxbytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}

}  // namespace

bnode* NewForeignNode_bn(bnet* net, const char* text, int32_t x, int32_t y) {
    char* legal = legalnameprefix_sy(text, 'N');
    bnode* node = NewNodeLike_bn(net, nullptr, legal, x, y);
    freemem_ut(legal);
    if (node && !streql(node->var.name, text))
        ChangeNodeTitle_bn(node, newstr_ut(shortened(text, FOREIGN_NAME_LEN_bn).c_str()));
    return node;
}

void SetForeignStates_bn(bnode* node, char* const* texts, int32_t count) {
    bool named = false;
    for (int32_t i = 0; texts && i < count; ++i) named = named || (texts[i] && *texts[i]);
    if (!named) {
        ChangeNodeStates_bn(node, count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    char** names = legalnames_sy(texts, count);
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) changed = changed || !streql(names[i], texts[i]);
    // Titles are one per state: a node that refused the states (a utility node has none)
    // keeps its own count, which titles of this count would not fit.
    if (ChangeNodeStates_bn(node, count, names, nullptr, nullptr, nullptr, nullptr, nullptr) == STATE_EDIT_REFUSED_bn ||
        !changed)
        return;
    char** titles = static_cast<char**>(newmem_ut(static_cast<size_t>(count) * sizeof(char*)));
    for (int32_t i = 0; i < count; ++i) titles[i] = newstr_ut(texts[i] ? texts[i] : "");
    ChangeStateTitles_bn(node, titles);
}

void PlaceForeignNode_bn(bnode* node, vnet* view, int64_t x, int64_t y) {
    if (!view) return;
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, MAX_DRAWING_COORD));
    };
    SetNodeViewPosition_bn(node, view, clamp(x), clamp(y));
}

void UnplaceForeignNode_bn(const bnode* node, vnet* view) {
    if (!view) return;
    if (vnode* vnd = ViewServices_bn().VNodeInView_vn(node, view)) ViewServices_bn().UnplaceVNode_vn(vnd);
}

void UnplaceForeignNodes_bn(const bnet* net, vnet* view, const std::vector<const bnode*>& nodes) {
    // Only nodes the net still holds: the list may name one the read has since given up.
    for (int32_t i = 0; view && i < net->nodes.count; ++i)
        if (std::find(nodes.begin(), nodes.end(), net->nodes.items[i]) != nodes.end())
            UnplaceForeignNode_bn(net->nodes.items[i], view);
}

bool ForeignReadHalted_bn(parser* p) {
    if (abortstate_ut == USER_ABORT) return true;
    const std::vector<wait_fc*>& waits = Waits_fc();
    if (waits.empty()) return CheckUserBreak_fc();
    const int64_t size = readsize;
    const double fraction = size > 0 ? std::clamp(static_cast<double>(p->getposn()) / size, 0.0, 1.0) : 0;
    if (!WaitProgress_fc(waits.back(), fraction, 0) && abortstate_ut != USER_ABORT) return false;
    abortstate_ut = USER_ABORT;  // a halt asked earlier in the wait stops this read as well
    return true;
}

void ReportForeignHalt_bn(parser* p, const ReportDef& halted) {
    if (abortstate_ut != USER_ABORT) return;
    abortstate_ut = 0;
    rept* report = parsererr_sy(p, halted.num, halted.text);
    abortstate_ut = USER_ABORT;
    report->flags |= ABORTED_FLAG;
    p->keepworst(report);
}

bool StartForeignText_bn(parser* p) {
    const int64_t start = p->getposn();
    unsigned char mark[3] = {};
    int32_t got = 0;
    for (int c = 0; got < 3 && (c = p->getrawchar()) != p->endchar(); ++got) mark[got] = static_cast<unsigned char>(c);
    if (got == 0) {
        p->keepworst(showerror_sy(ERROR_SY(foreignreport::EmptyFile), p->srcname()));
        return false;
    }
    if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return true;
    if (got >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
        p->keepworst(showerror_sy(ERROR_SY(foreignreport::Utf16File), p->srcname()));
        return false;
    }
    p->setposn(start);
    return true;
}

bool ForeignAtEnd_bn(parser* p) { return p->atend() || p->peekchar() == 0; }

bool NextIsPunct_bn(parser* p, const char* punct) {
    const int c = p->peekchar();
    return c != p->endchar() && c != '"' && c > 0 && std::strchr(punct, c);
}

void ReadForeignWord_bn(parser* p, const char* punct, char* word, int32_t maxchars) {
    if (NextIsPunct_bn(p, punct) || ForeignAtEnd_bn(p))
        *word = '\0';
    else
        p->getword(word, maxchars);
}

std::string ReadForeignName_bn(parser* p, const char* punct) {
    if (NextIsPunct_bn(p, punct) || ForeignAtEnd_bn(p)) return std::string();
    char* word = p->getnewstring();
    std::string name = word ? word : "";
    freemem_ut(word);
    return name;
}

bnode* MakeForeignNode_bn(parser* p, ForeignNodeNames_bn& names, bnet* net, const std::string& text,
                          int32_t x, int32_t y) {
    if (text.size() > static_cast<size_t>(FOREIGN_NAME_LEN_bn))
        p->keepworst(parsernotice_sy(p, NOTICE_SY(foreignreport::NameShortened),
                                     shortened(text, 40).c_str(), FOREIGN_NAME_LEN_bn));
    return names.make(net, text.c_str(), x, y);
}

bnode* ForeignNodeNames_bn::make(bnet* net, const char* text, int32_t x, int32_t y) {
    bnode* node = NewForeignNode_bn(net, text, x, y);
    if (node) names_.emplace(text, node->var.name);
    return node;
}

bool ForeignNodeNames_bn::made(const char* text) const { return names_.count(text) > 0; }

bnode* ForeignNodeNames_bn::find(const char* text, const bnet* net) const {
    if (const auto known = names_.find(text); known != names_.end())
        return FindNodeNamed_bn(known->second.c_str(), net);
    char* legal = legalnameprefix_sy(text, 'N');
    bnode* node = FindNodeNamed_bn(legal, net);
    freemem_ut(legal);
    return node;
}

// ---- XML ----

rept* RefuseXmlNet_bn(insource*, bnet*, vnet*) {
    return showerror_sy(ERROR_SY(foreignreport::XmlRefused));
}

// ---- Ergo ----

namespace {

constexpr int32_t ERGO_NUMBER_LEN = 40;
constexpr int32_t ERGO_NAME_LEN = 256;

// The reading of one Ergo file: its parser, the net and the nodes made, in file order.
class ergoreader {
  public:
    ergoreader(parser* p, bnet* net, vnet* view) : p_(p), net_(net), view_(view) {}
    ~ergoreader() { freemem_ut(nodes_); }
    ergoreader(const ergoreader&) = delete;
    ergoreader& operator=(const ergoreader&) = delete;

    // Each step throws the report that ends the reading.
    void ReadNodes();
    void ReadParents();
    void ReadTables();
    void ReadNames();
    void ReadStateNames();
    void ReadPositions();
    rept* last = nullptr;  // the report of the last table set

  private:
    // The next word; UnexpectedEnd at the end of input.
    const char* Word(int32_t maxchars);
    // The next integer within lo..hi; IllegalNumber otherwise.
    int64_t Integer(int64_t lo, int64_t hi);
    double Real();
    [[noreturn]] void Fail(rept* report) {
        p_->keepworst(report);
        throwrept_sy(report);
    }

    parser* p_;
    bnet* net_;
    vnet* view_;
    bnode** nodes_ = nullptr;
    int32_t count_ = 0;
    char word_[ERGO_NAME_LEN + 1] = "";
};

const char* ergoreader::Word(int32_t maxchars) {
    if (ForeignAtEnd_bn(p_)) Fail(parsererr_sy(p_, ERROR_SY(foreignreport::UnexpectedEnd)));
    p_->getword(word_, maxchars);
    return word_;
}

int64_t ergoreader::Integer(int64_t lo, int64_t hi) {
    const char* text = Word(ERGO_NUMBER_LEN);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (!*text || *end || errno == ERANGE || value < lo || value > hi)
        Fail(parsererr_sy(p_, ERROR_SY(foreignreport::IllegalNumber), text));
    return value;
}

double ergoreader::Real() {
    const char* text = Word(ERGO_NUMBER_LEN);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!*text || *end) Fail(parsererr_sy(p_, ERROR_SY(foreignreport::IllegalNumber), text));
    return value;
}

void ergoreader::ReadNodes() {
    const int64_t n = Integer(0, INT32_MAX);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t states = Integer(INT64_MIN, INT64_MAX);
        if (!CheckStateCount_bn(p_, states, word_)) throwrept_sy(p_->worst);
        bnode* node = NewNodeLike_bn(net_, nullptr, nullptr, 0, 0);
        ChangeNodeStates_bn(node, static_cast<int32_t>(states), nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
        nodes_ = static_cast<bnode**>(renewmem_ut(nodes_, (count_ + 1) * sizeof(bnode*)));
        nodes_[count_++] = node;
    }
}

void ergoreader::ReadParents() {
    for (int32_t i = 0; i < count_; ++i) {
        const int64_t k = Integer(0, count_);
        for (int64_t j = 0; j < k; ++j) {
            const int64_t parent = Integer(INT64_MIN, INT64_MAX);
            if (parent < 1 || parent > count_)
                Fail(parsererr_sy(p_, ERROR_SY(foreignreport::ErgoParentOutOfBounds),
                                  nodes_[i]->var.name, static_cast<long long>(parent)));
            AddParent_bn(nodes_[parent - 1], nodes_[i]);
        }
    }
}

void ergoreader::ReadTables() {
    for (int32_t i = 0; i < count_; ++i) {
        bnode* node = nodes_[i];
        const int64_t given = Integer(0, INT64_MAX);
        const double expected = NumConfigsReal_bn(node->preds_self);
        if (expected >= INT32_MAX || static_cast<double>(given) != expected)
            Fail(parsererr_sy(p_, ERROR_SY(foreignreport::ErgoProbabilityCount),
                              static_cast<long long>(given), i, expected));
        auto* table = static_cast<float*>(trynewmem_ut(static_cast<size_t>(given) * sizeof(float)));
        if (!table) Fail(NOMEMORY_SY(foreignreport::ErgoTableMemory, static_cast<double>(given) * sizeof(float), i));
        try {
            for (int64_t c = 0; c < given; ++c) table[c] = static_cast<float>(Real());
        } catch (rept*) {
            freemem_ut(table);
            throw;
        }
        last = SetNodeCPTArray_bn(node, table, true, true);
        if (last) p_->keepworst(last);
    }
}

void ergoreader::ReadNames() {
    for (int32_t i = 0; i < count_; ++i) {
        bnode* node = nodes_[i];
        Word(ERGO_NAME_LEN);
        char* name = newstr_ut(word_);
        if (std::strlen(name) > MAX_LEGALNAME_LEN_SY) name[MAX_LEGALNAME_LEN_SY] = '\0';
        rept* refused = ChangeNodeName_bn(node, name);
        if (!refused || refused == noaction_sy) continue;
        freemem_ut(name);
        deleterept_sy(refused);
        char* legal = legalnameprefix_sy(word_, 'N');
        char* unique = UniqueNodeName_bn(legal, net_, 0);
        freemem_ut(legal);
        ChangeNodeName_bn(node, unique);
        ConsolePrintf_fc("Node renamed:  %s  ->  %s   (but it is titled with the old name)\n",
                         word_, node->var.name);
        ChangeNodeTitle_bn(node, newstr_ut(word_));
    }
}

void ergoreader::ReadStateNames() {
    for (int32_t i = 0; i < count_; ++i) {
        bnode* node = nodes_[i];
        const int32_t n = node->var.numstates;
        auto* names = static_cast<char**>(newmem_ut(static_cast<size_t>(n) * sizeof(char*)));
        auto* titles = static_cast<char**>(newmem_ut(static_cast<size_t>(n) * sizeof(char*)));
        bool retitled = false;
        try {
            for (int32_t s = 0; s < n; ++s) {
                names[s] = titles[s] = nullptr;
                Word(ERGO_NAME_LEN);
                // An empty word (a quoted "") has nothing to make legal: it gets a letter.
                names[s] = *word_ ? legalname_sy(newstr_ut(word_)) : legalnameprefix_sy(word_, 'N');
                titles[s] = newstr_ut(streql(names[s], word_) ? "" : word_);
                retitled = retitled || *titles[s];
            }
        } catch (rept*) {
            for (int32_t s = 0; s < n && names[s]; ++s) freemem_ut(names[s]);
            for (int32_t s = 0; s < n && titles[s]; ++s) freemem_ut(titles[s]);
            freemem_ut(names);
            freemem_ut(titles);
            throw;
        }
        ChangeStateNames_bn(node, names);
        if (retitled) {
            ChangeStateTitles_bn(node, titles);
        } else {
            for (int32_t s = 0; s < n; ++s) freemem_ut(titles[s]);
            freemem_ut(titles);
        }
    }
}

void ergoreader::ReadPositions() {
    for (int32_t i = 0; i < count_; ++i) {
        const int64_t x = Integer(INT64_MIN / 2, INT64_MAX / 2);
        const int64_t y = Integer(INT64_MIN / 2, INT64_MAX / 2);
        PlaceForeignNode_bn(nodes_[i], view_, x, y);
    }
}

}  // namespace

rept* ReadErgoNet_bn(insource* source, bnet* net, vnet* view) {
    if (ASSERT_GIVES_UP_SY(source && net)) return intfailure_sy;
    charclass_sy* classes = newcharclass_sy();
    setcharclass_sy("\"", PUNCT_CLASS, classes);
    const parsersyntax syntax = {classes, nullptr, 0, 0, 1, '('};
    parser* p = source->newparser(&syntax);
    ergoreader reader(p, net, view);
    rept* result = nullptr;
    try {
        if (!StartForeignText_bn(p)) throwrept_sy(p->worst);
        reader.ReadNodes();
        reader.ReadParents();
        reader.ReadTables();
        reader.ReadNames();
        reader.ReadStateNames();
        reader.ReadPositions();
        result = reader.last;
    } catch (rept* report) {
        result = report;
    }
    delete p;
    freemem_ut(classes);
    return result;
}
