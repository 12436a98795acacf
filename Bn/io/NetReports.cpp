// The report texts. Widths and cuts count UTF-8 characters, so a label is never cut inside
// a character and columns line up for text beyond ASCII; the beliefs report measures the
// text it built rather than estimating it, so no buffer is ever written past its end.

#include "Bn/io/NetReports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/FilePath.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/OutChan.h"
#include "Basic/Product.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/core/NodeLabels.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/CaseFileIndex.h"
#include "Bn/io/CaseText.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeGroups.h"
#include "Bn/equations/NodeEquations.h"
#include "Bn/equations/ProbEqnText.h"

namespace {

// Builds the text reports about a net, each assembled in a growable text buffer. The node-list
// reports copy the caller's list into a vector, drop its null entries, sort it and then format
// node by node, so the caller's order is left alone. The beliefs report picks one of two layouts
// and then copies the result into the caller's memory; the statistics report first refreshes the
// counts stored in the net and then prints them as aligned lines. The node table is printed
// through the global output channel, which is saved before and put back afterwards.
constexpr size_t STATS_BLOCK = 2080;
// Counts are right-aligned in these 9 columns, and 3 blanks then lead to LABEL_COLUMN.
constexpr int32_t COUNT_WIDTH = 9;
constexpr int32_t LABEL_COLUMN = 12;
// The time is 14 characters long ("%y/%m/%d %H:%M"), so starting at 38 it ends at 52, the full
// line width.
constexpr int32_t TIME_COLUMN = 38;
constexpr size_t SHORT_NAME = 21;  // names shorter than this get "Last modified "
constexpr size_t TIME_TEXT = 21;
// The largest int32_t. Counts from here on are printed as reals, since casting them to int32_t
// would overflow.
constexpr double LARGE_COUNT = 2147483647.0;
constexpr int32_t MAX_LABEL = 50;       // node and state labels in the beliefs report
constexpr int32_t MAX_ROW_LABEL = 30;   // node labels heading the transposed rows
constexpr int32_t VALUE_COLUMN = 12;
constexpr size_t MAX_EQUATION = 1024;

// ---- Characters ----

bool continuationbyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts the bytes that start a character: a two-byte letter adds 1, because its second byte is a
// continuation byte.
size_t charcount(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += !continuationbyte(c);
    return n;
}

// The text cut to at most `limit` characters.
std::string cutchars(const char* text, int32_t limit) {
    std::string out;
    int32_t n = 0;
    // The limit is tested only at the first byte of a character, so the bytes that complete the
    // last accepted character still get in. With limit 2, "a", a two-byte letter and "b" give 3
    // bytes, and the loop stops at "b". A null text gives an empty string.
    for (const char* c = text ? text : ""; *c; ++c) {
        if (!continuationbyte(*c) && n++ == limit) break;
        out.push_back(*c);
    }
    return out;
}

// A zero or negative n adds nothing.
void spaces(CharBuf* out, int64_t n) {
    for (int64_t i = 0; i < n; ++i) out->push(' ');
}

// The text, then a TAB or spaces up to `width` characters (at least `least`).
void column(CharBuf* out, const std::string& text, bool tabs, int64_t width, int64_t least = 0) {
    // The text goes out whole even when it is wider than the column; then only `least` separates
    // it from what follows. With tabs, both widths are ignored.
    out->append(text.c_str());
    if (tabs)
        out->push('\t');
    else
        spaces(out, std::max<int64_t>(least, width - static_cast<int64_t>(charcount(text))));
}

// The label is copied into a string before `buf` goes out of scope, so the result may be kept.
std::string nodelabel(const bnode* node, const vnet* view, int32_t limit) {
    char buf[NODE_LABEL_BUF_LEN_vn];
    return cutchars(VNodeLabel_vn(node, view, true, buf), limit);
}

std::string statelabel(const bnode* node, int32_t state, int32_t limit) {
    char buf[STATE_LABEL_BUF_bn];
    return cutchars(StateLabel_bn(state, node, buf), limit);
}

// An unnamed node gives "", so the result can go straight to strcmp or a %s format.
const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// The list's nodes in a vector the reports can sort.
std::vector<bnode*> nodesof(const bndlist& list) {
    // Null entries are dropped here, which lets the sorts and formatters dereference each node
    // without a test.
    std::vector<bnode*> nodes;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) nodes.push_back(list.items[i]);
    return nodes;
}

// Two buffers are needed because both labels must exist at once. The full labels are compared, not
// the cut ones, so nodes that look alike after cutting still have a definite order.
bool bylabel(const bnode* a, const bnode* b, const vnet* view) {
    char bufa[NODE_LABEL_BUF_LEN_vn], bufb[NODE_LABEL_BUF_LEN_vn];
    return std::strcmp(VNodeLabel_vn(a, view, true, bufa), VNodeLabel_vn(b, view, true, bufb)) < 0;
}

bool byname(const bnode* a, const bnode* b) { return std::strcmp(nameof(a), nameof(b)) < 0; }

// ---- Statistics ----

void rule(CharBuf* out) {
    // 12 blanks and 40 dashes make 52 characters, the same width as the solid lines at the top and
    // bottom.
    spaces(out, LABEL_COLUMN);
    out->append(std::string(40, '-').c_str());
    out->push('\n');
}

// The count is a double so that values beyond the int32_t range can be shown; smaller ones are
// printed as integers.
void countline(CharBuf* out, double count, const char* label, const char* note = nullptr) {
    if (count >= LARGE_COUNT)
        out->appendf("%*s", COUNT_WIDTH, realtostr_sy(count, 9));
    else
        out->appendf("%*d", COUNT_WIDTH, static_cast<int32_t>(count));
    spaces(out, LABEL_COLUMN - COUNT_WIDTH);
    out->append(label);
    if (note) {
        // Pads so that the note ends at column 52. For "Links" with "(not disconnected)", 12 + 5 +
        // 18 = 35 columns are used and 17 blanks go between them. At least one blank stays if the
        // two would not fit.
        const int64_t used = LABEL_COLUMN + static_cast<int64_t>(std::strlen(label) + std::strlen(note));
        spaces(out, std::max<int64_t>(1, STATS_LINE_WIDTH_bn - used));
        out->append(note);
    }
    out->push('\n');
}

void nameline(CharBuf* out, const bnet* net) {
    const char* name = net->name ? net->name : "";
    out->append(name);
    // A time of 0 counts as no time: the line then holds the name alone.
    if (net->whenchanged != 0) {
        const std::time_t when = static_cast<std::time_t>(net->whenchanged);
        std::tm local{};
        char time[TIME_TEXT] = "";
        // If the conversion to local time fails, `time` stays empty and the line simply ends after
        // its padding or label.
        if (localtime_r(&when, &local)) std::strftime(time, sizeof time, "%y/%m/%d %H:%M", &local);
        const size_t len = std::strlen(name);
        static const char lastmodified[] = "Last modified ";
        if (len < SHORT_NAME) {
            // A 3-byte name gets 38 - 14 - 3 = 21 blanks, so the 14-character label fills columns
            // 24 to 37 and the time starts at 38. The longest name taken here, 20 bytes, still
            // leaves 4 blanks.
            spaces(out, TIME_COLUMN - static_cast<int64_t>(sizeof lastmodified - 1) - static_cast<int64_t>(len));
            out->append(lastmodified);
        } else {
            // A longer name drops the "Last modified " label to make room, and from 38 bytes on it
            // pushes the time to the right, one blank after it.
            spaces(out, std::max<int64_t>(1, TIME_COLUMN - static_cast<int64_t>(len)));
        }
        out->append(time);
    }
    // Ends the name line and leaves an empty line before the counts.
    out->append("\n\n");
}

void caseline(CharBuf* out, const bnet* net) {
    spaces(out, LABEL_COLUMN);
    out->append("Case name: ");
    if (net->caseposn == -2 || !net->caseindex) {
        out->append("<none>");
    } else {
        out->append(namepart_ut(net->caseindex->filename.c_str()));
        if (net->caseposn > 0) out->appendf(" [%d]", net->caseposn);
    }
    out->push('\n');
}

// ---- Beliefs ----

// The values of the node, or NULL when they are not available: a decision node's expected
// utilities while the net is compiled, another node's beliefs while they are valid.
const float* valuesof(bnode* node) {
    // A null result is an ordinary outcome: valuetext turns it into an empty text, so the states
    // are still listed without numbers.
    if (node->kind == DECISION_NODE) {
        const bnet* net = node->innet;
        if (!net || net->JuncStep < HAS_JUNC_TREE_JS) return nullptr;
        return InferenceServices_bn().ComputeNodeExpectedUtils_bn(node);
    }
    return node->beliefvalid ? node->belief : nullptr;
}

std::string valuetext(bnode* node, const float* values, int32_t state, bool links) {
    CharBuf text;
    if (links)
        BeliefLinkFormula_bn(node, state, &text);
    else if (values && values[state] != UNDEF_FLT)
        text.appendf("%.5g", static_cast<double>(values[state]));
    return text.empty() ? std::string() : std::string(text.c_str());
}

// ReportBeliefs_bn filters with this before choosing a layout, so neither layout meets another
// kind of node.
bool reported(const bnode* node) { return node->kind == NATURE_NODE || node->kind == DECISION_NODE; }

// Writes one block per node: its label, one line per state, and an empty line. Without labels only
// the values and the empty line remain.
void plainbeliefs(CharBuf* out, std::vector<bnode*>& nodes, bool labels, bool links, bool tabs,
                  const vnet* view) {
    std::sort(nodes.begin(), nodes.end(), [view](const bnode* a, const bnode* b) { return bylabel(a, b, view); });
    for (bnode* node : nodes) {
        const int32_t n = node->var.numstates;
        // Link formulas need no numbers, so expected utilities are not computed for them.
        const float* values = links ? nullptr : valuesof(node);
        std::vector<std::string> states;
        // The widest state label of this node must be known before its first line is written,
        // hence the separate pass. With "true" and "false" the width is 5, the column is 8, and
        // "true" is followed by 4 blanks.
        size_t width = 0;
        if (labels) {
            out->append(nodelabel(node, view, MAX_LABEL).c_str());
            out->push('\n');
            for (int32_t s = 0; s < n; ++s) {
                states.push_back(statelabel(node, s, MAX_LABEL));
                width = std::max(width, charcount(states.back()));
            }
        }
        for (int32_t s = 0; s < n; ++s) {
            if (labels) column(out, states[s], tabs, static_cast<int64_t>(width) + 3);
            out->append(valuetext(node, values, s, links).c_str());
            out->push('\n');
        }
        out->push('\n');
    }
}

std::vector<std::string> statelabels(const bnode* node) {
    std::vector<std::string> labels;
    for (int32_t s = 0; s < node->var.numstates; ++s) labels.push_back(statelabel(node, s, MAX_LABEL));
    return labels;
}

// Header and values share this width so that they line up. A value printed with %.5g takes at most
// 11 characters, as in "-1.2346e-05", so 12 leaves a blank; a 15-character label widens its column
// to 17.
int64_t valuewidth(const std::string& label) {
    return std::max<int64_t>(VALUE_COLUMN, static_cast<int64_t>(charcount(label)) + 2);
}

// Writes one row per node with its states as columns, under a header that consecutive nodes with
// the same state labels share.
void transposedbeliefs(CharBuf* out, std::vector<bnode*>& nodes, bool labels, bool links, bool tabs,
                       const vnet* view) {
    // Sorting by states first brings nodes with matching states together, so a shared header is
    // not repeated needlessly; labels only break ties.
    std::sort(nodes.begin(), nodes.end(), [view](const bnode* a, const bnode* b) {
        const int c = CompareNodeStates_bn(a, b);
        return c != 0 ? c < 0 : bylabel(a, b, view);
    });
    int64_t rowwidth = 0;
    if (labels)
        for (const bnode* node : nodes)
            rowwidth = std::max<int64_t>(rowwidth, static_cast<int64_t>(charcount(nodelabel(node, view, MAX_ROW_LABEL))));
    std::vector<std::string> previous;
    // `previous` starts empty and would equal the labels of a node without states, so the first
    // header needs its own flag.
    bool first = true;
    for (bnode* node : nodes) {
        const std::vector<std::string> states = statelabels(node);
        if (labels && (first || states != previous)) {
            // Separates this group of rows from the one above; a labelled report therefore starts
            // with an empty line.
            out->push('\n');
            if (tabs) out->push('\t'); else spaces(out, rowwidth + 2);
            for (const std::string& label : states) column(out, label, tabs, valuewidth(label), 2);
            out->push('\n');
        }
        first = false;
        previous = states;
        // `rowwidth` comes from labels already cut to 30 characters, so using it as the limit here
        // cuts nothing that was measured.
        if (labels) column(out, nodelabel(node, view, static_cast<int32_t>(rowwidth)), tabs, rowwidth + 2);
        const float* values = links ? nullptr : valuesof(node);
        for (int32_t s = 0; s < node->var.numstates; ++s) {
            const std::string value = valuetext(node, values, s, links);
            // A missing value is written as a blank to hold its place, so later values stay under
            // their own states.
            column(out, value.empty() ? std::string(1, ' ') : value, tabs, labels ? valuewidth(states[s]) : VALUE_COLUMN);
        }
        out->push('\n');
    }
}

// Pairwise byte comparison of two lists of texts; 0 when all agree.
int comparetexts(char* const* a, char* const* b, int32_t n) {
    // A null text compares as an empty one. Only the sign of the result has meaning.
    for (int32_t i = 0; i < n; ++i) {
        const int c = std::strcmp(a[i] ? a[i] : "", b[i] ? b[i] : "");
        if (c != 0) return c;
    }
    return 0;
}

// Titles win over names as a whole, not state by state. The result is null when the node has
// neither, which CompareNodeStates_bn tests for.
char* const* statetexts(const bnode* node) {
    return node->var.statetitles ? node->var.statetitles : node->var.states;
}

// A continuous node's states are intervals, so they have one more bound than there are states: 3
// states give 4 levels. A node without states counts as 2.
int32_t numlevelvalues(const bnode* node) {
    if (node->var.numstates == 0) return 2;
    return node->var.IsContinuous() ? node->var.numstates + 1 : node->var.numstates;
}

// ---- Findings ----

bool hasfinding(const bnode* node) {
    const Value& f = node->finding;
    // Any one of the three is enough: a chosen state, a real value, or an allocated likelihood
    // vector. A negative state by itself does not count.
    return f.state >= 0 || f.value != UNDEF_DBL || realblock_ut(f.likelihood);
}

void findingsheader(CharBuf* out, const bnet* net) {
    if (!net || net->caseposn == -2 || !net->caseindex) return;
    const casefileindex& index = *net->caseindex;
    out->append(namepart_ut(index.filename.c_str()));
    // The position is zero-based, as its use as an index into `ids` shows, so position 4 is shown
    // as [5]. A file with a single case gets no number.
    if (index.indexed() && index.numcases > 1) out->appendf(" [%d]", net->caseposn + 1);
    // The range tests must come before the lookup: a negative position would turn into a huge
    // index once cast to size_t.
    const bool idknown = index.idcolumn >= 0 && index.indexed() && net->caseposn >= 0 &&
                         static_cast<size_t>(net->caseposn) < index.ids.size();
    if (idknown) out->appendf("  ID# %f", static_cast<double>(index.ids[static_cast<size_t>(net->caseposn)]));
    out->push('\n');
}

std::string findingtext(const bnode* node) {
    CharBuf text;
    FindingToText_bn(node, &text, "");
    return text.empty() ? std::string() : std::string(text.c_str());
}

}  // namespace

// ---- Statistics ----

char* ReportNetStats_bn(bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return newstr_ut("error");
    // The lines below only read fields of the net, so the counts have to be brought up to date
    // first.
    UpdateNetStats_bn(net, true);
    if (!memreserve_ut) {
        NOMEMORY_SY(netfilereport::StatsMemory, STATS_BLOCK, net->name ? net->name : "");
        return newstr_ut("error");
    }
    CharBuf out;
    out.reserve(STATS_BLOCK);
    const std::string dashes(STATS_LINE_WIDTH_bn, '-');
    out.append(dashes.c_str());
    out.push('\n');
    nameline(&out, net);
    // The node count includes the constants, which have their own line below, so they are taken
    // out here.
    countline(&out, net->nodes.count - net->numconstnodes, "Nodes", "(not including constants)");
    countline(&out, net->numdecnnodes, "Decision nodes");
    countline(&out, net->numutilnodes, "Utility nodes");
    countline(&out, net->numconstnodes, "Constant nodes");
    rule(&out);
    countline(&out, net->numlinks, "Links", "(not disconnected)");
    countline(&out, net->numstublinks, "Disconnected links");
    countline(&out, net->numdelaylinks, "Time delay links");
    countline(&out, net->numcycles, "Directed cycles", "(without delays)");
    countline(&out, net->numloops, "Loops", "(disregarding link directions)");
    countline(&out, net->numsubnets - net->numconstnodes, "Separate networks", "(ignoring constants)");
    rule(&out);
    countline(&out, net->numcptentries, "Conditional probabilities total");
    countline(&out, net->numdecnconds, "Decision conditions");
    rule(&out);
    caseline(&out, net);
    // The next line repeats part of this sum: with 3 evidence nodes and 2 likelihood nodes the
    // lines show 5 and 2.
    countline(&out, net->numevidnodes + net->numlikelihoodnodes, "Findings nodes", "(not including constants)");
    countline(&out, net->numlikelihoodnodes, "Negative or likelihood findings nodes");
    out.append(dashes.c_str());
    out.push('\n');
    // Ownership passes to the caller. The fallback is a fresh copy too, so the caller frees the
    // result in either case.
    char* text = out.takestr();
    return text ? text : newstr_ut("error");
}

// ---- Node tables ----

char* NodeTableText_bn(bnode* node, bool comments, bool tabs) {
    if (ASSERT_GIVES_UP_SY(node)) return newstr_ut("");
    rel& relation = node->rel;
    // NADDR is a non-null marker that stands for no real table, so a null test alone would let it
    // through to the printer.
    const bool functable = relation.functable && static_cast<void*>(relation.functable) != NADDR;
    const bool reals = relation.realfunctable && static_cast<void*>(relation.realfunctable) != NADDR;
    const bool probs = relation.probs.IsAllocated() && relation.probs.size > 0;
    CharBuf fallback;
    if (!functable && !reals && !probs) {
        fallback.appendf("\nNo relation table for node %s.\n", nameof(node));
        return fallback.takestr();
    }
    // The printing below goes to the global channel, so the current one is remembered here and
    // restored whether or not the new channel opened.
    outchanrec_sy* saved = outchan_sy;
    outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
    if (chan) {
        if (functable) {
            PrintNodeTable_bn(relation.functable, INT_TYPE, false, node, 10, false, comments, false, tabs, false, "  ");
        } else if (reals) {
            PrintNodeTable_bn(relation.realfunctable, FLOAT_TYPE, false, node, 6, false, comments, false, tabs, false, "  ");
        } else {
            // The probabilities are brought up to date and their factor reset before the raw table
            // is handed to the printer, which reads the array directly.
            if (!relation.probscurrent) relation.MakeProbsCurrent();
            relation.probs.ResetPotFactor();
            PrintNodeTable_bn(relation.probs.table, FLOAT_TYPE, true, node, 6, false, comments, false, tabs, false, "  ");
        }
        outstr_sy("\n");
    }
    char* text = nullptr;
    if (chan) closeoutchan_sy(&chan, &text);
    outchan_sy = saved;
    if (text) return text;
    // Clears this one abort state so that a table that could not be printed ends in a message and
    // not in a pending abort; other states are left for the caller.
    if (abortstate_ut == -2) abortstate_ut = 0;
    fallback.appendf("\nTable for node '%s' is too big to print.\n", nameof(node));
    return fallback.takestr();
}

// ---- Beliefs ----

int CompareNodeStates_bn(const bnode* a, const bnode* b) {
    // A negative result puts `a` first. The tests run from coarse to fine, and the first
    // difference decides.
    const int32_t na = a->var.numstates, nb = b->var.numstates;
    if (na != nb) return na > nb ? -1 : 1;
    char* const* ta = statetexts(a);
    char* const* tb = statetexts(b);
    // Both have `na` texts, since the counts are equal by now. Equal texts give 0 at once, without
    // a look at the levels.
    if (ta && tb) return comparetexts(ta, tb, na);
    if (ta || tb) return ta ? -1 : 1;  // named states before unnamed ones
    const int32_t la = numlevelvalues(a), lb = numlevelvalues(b);
    if (la != lb) return la > lb ? -1 : 1;
    const bool ha = a->var.HasReadableLevels(), hb = b->var.HasReadableLevels();
    if (!ha || !hb) return ha == hb ? 0 : ha ? -1 : 1;
    // Besides the expected number, the loop is bounded by the levels each node really holds, so
    // neither array is read past its end.
    const int32_t n = std::min({la, a->var.NumLevels(), b->var.NumLevels()});
    for (int32_t i = 0; i < n; ++i)
        if (a->var.levels[i] != b->var.levels[i]) return a->var.levels[i] < b->var.levels[i] ? -1 : 1;
    return 0;
}

void BeliefLinkFormula_bn(const bnode* node, int32_t state, CharBuf* out) {
    const bnet* net = node->innet;
    const char* netname = net && net->name ? net->name : "";
    const char* file = net && net->filename && *net->filename ? net->filename : netname;
    for (const char* c = file; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) {
            file = netname;  // a line end would break the formula apart
            break;
        }
    std::string quoted;
    for (const char* c = file; *c; ++c) {
        quoted.push_back(*c);
        if (*c == '\'') quoted.push_back('\'');
    }
    // State 1 of a nature node A in a net file "x" gives the product name between "=" and "|",
    // then 'x'!'BEL(A,#1)'. The state goes in by number, so state names need no quoting.
    out->appendf("=%s|'%s'!'%s(%s,#%d)'", PRODUCT_NAME_pz, quoted.c_str(),
                 node->kind == DECISION_NODE ? "UTIL" : "BEL", nameof(node), state);
}

int64_t ReportBeliefs_bn(char* buffer, size_t capacity, const bndlist& list, bool labels,
                         bool transposed, bool links, bool tabs, const vnet* view) {
    std::vector<bnode*> nodes = nodesof(list);
    // Filtering comes before the layout so that skipped nodes do not widen the label column.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const bnode* n) { return !reported(n); }),
                nodes.end());
    CharBuf out;
    if (transposed)
        transposedbeliefs(&out, nodes, labels, links, tabs, view);
    else
        plainbeliefs(&out, nodes, labels, links, tabs, view);
    const size_t length = out.size();
    // Meant for a first call that asks for the size: a text of 100 bytes returns 101, and a second
    // call with that capacity returns 100.
    if (!buffer) return static_cast<int64_t>(length) + 1;
    // Without room even for the NUL nothing is written. This has to come before `capacity - 1`,
    // which would wrap around to a huge value.
    if (capacity == 0) return 0;
    const size_t written = std::min(length, capacity - 1);
    if (written) std::memcpy(buffer, out.begin, written);
    buffer[written] = '\0';
    return static_cast<int64_t>(written);
}

// ---- Elimination order, equations and groups ----

void ReportElimOrder_bn(CharBuf* out, const bnet* net, bool oneline, bool tabs, const vnet*) {
    // An empty order adds nothing, not even a line end.
    if (ASSERT_GIVES_UP_SY(out && net) || net->elimorder.count <= 0) return;
    if (oneline) {
        net->elimorder.append_names(out, tabs ? "\t" : " ");
        out->push('\n');
        return;
    }
    for (int32_t i = 0; i < net->elimorder.count; ++i) {
        out->append(nameof(net->elimorder.items[i]));
        out->push('\n');
    }
}

void ReportEquations_bn(CharBuf* out, const bndlist& list, bool asprob, bool withoutequation) {
    if (ASSERT_GIVES_UP_SY(out)) return;
    // Parsing again must come first, because the loop prints from the parsed form held in each
    // node.
    if (asprob) ReparseNodeEquations_bn(list);
    std::vector<bnode*> nodes = nodesof(list);
    std::sort(nodes.begin(), nodes.end(), byname);
    for (const bnode* node : nodes) {
        const char* text = node->rel.equation;
        if (text && *text) {
            char printed[MAX_EQUATION];
            const eqncontext* context = node->innet ? node->innet->eqncontext : nullptr;
            // If the parsed form is absent or the printer reports failure with a negative result,
            // the equation's own text is used instead.
            if (asprob && node->rel.pfunc && PrintProbEquation_pz(node->rel.pfunc, context, printed, sizeof printed) >= 0)
                out->append(printed);
            else
                out->append(text);
        } else if (withoutequation) {
            out->appendf("No equation for node %s.", nameof(node));
        } else {
            // Skips the empty line as well, so omitted nodes leave no gap.
            continue;
        }
        out->append("\n\n");
    }
}

void ReportGroups_bn(const bnet* net, CharBuf* out, bool inlined, const char* separator) {
    if (ASSERT_GIVES_UP_SY(net && out && separator)) return;
    for (int32_t i = 0; i < net->groups.count; ++i) GroupText_bn(net->groups.items[i], out, inlined, separator);
}

// ---- Findings ----

void ReportFindings_bn(CharBuf* out, const bndlist& list, bool labels, bool twoline,
                       bool findingsonly, bool tabs, const vnet* view) {
    if (ASSERT_GIVES_UP_SY(out) || list.count <= 0) return;
    // The header describes the net of the first listed node only; if that entry is null, no header
    // is written.
    findingsheader(out, list.items[0] ? list.items[0]->innet : nullptr);
    std::vector<bnode*> nodes = nodesof(list);
    if (labels)
        std::sort(nodes.begin(), nodes.end(), [view](const bnode* a, const bnode* b) { return bylabel(a, b, view); });
    else
        std::sort(nodes.begin(), nodes.end(), byname);
    // Filled in step, so index i means the same node in both. The two-line form needs both texts
    // of a node before it can size its column.
    std::vector<std::string> heads, findings;
    for (const bnode* node : nodes) {
        if (findingsonly && !hasfinding(node)) continue;
        // The limit is the size of the label buffer, so labels are not shortened here as they are
        // in the beliefs report.
        heads.push_back(labels ? nodelabel(node, view, NODE_LABEL_BUF_LEN_vn) : std::string(nameof(node)));
        findings.push_back(findingtext(node));
    }
    if (!twoline) {
        for (size_t i = 0; i < heads.size(); ++i) {
            out->append(heads[i].c_str());
            out->append(tabs ? "\t" : " = ");
            out->append(findings[i].c_str());
            out->push('\n');
        }
        return;
    }
    for (const auto* line : {&heads, &findings}) {
        for (size_t i = 0; i < heads.size(); ++i) {
            // Both passes compute the same width, which keeps each finding under its label: "A"
            // over "true" gives 4 + 2 = 6, so "A" gets 5 blanks and "true" gets 2.
            const int64_t width = static_cast<int64_t>(std::max(charcount(heads[i]), charcount(findings[i]))) + 2;
            column(out, (*line)[i], tabs, width);
        }
        out->push('\n');
    }
}
