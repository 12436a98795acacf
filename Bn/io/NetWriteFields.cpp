// The field writers of the text net file: each writes the value of one net or node field
// after " = ". Tables are printed from translated copies (impossible markers for the
// file's "@imposs"), so that writing leaves every table of the net as it was.

#include <cinttypes>
#include <cstring>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/OutChan.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/core/NetTexts.h"
#include "Bn/io/NetWrite.h"
#include "Bn/core/ProbPrint.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Units.h"
#include "NetModel/ZeroRows.h"
#include "NetModel/expr/EqnEval.h"
#include "NetModel/expr/Equation.h"

namespace {

// Prints the value part of each statement: the callers have already written the field name and " =
// " and add the semicolon afterwards. Control arrives through two function tables indexed by field
// number, which have to be filled before a net is written. Whether a field is written at all is
// decided before the call, so several writers use pointers such as the delay equations without
// testing them. Output goes to the current output channel, and the state passed along supplies the
// print options, the time dimensions and the indent of continuation lines.
constexpr int32_t STATE_COLUMN_WIDTH = 15;
// Goes into the same width argument of printtable as the constant above: the integer function
// table passes 15, the float tables pass 7.
constexpr int32_t TABLE_DIGITS = 7;

// ---- Shared pieces ----

void printnames(const bndlist& list) {
    outstr_sy("(");
    // A node without a name still takes its place between the commas, so the other names keep
    // their positions: A, nameless, C prints as (A, , C).
    for (int32_t i = 0; i < list.count; ++i)
        outprintf_sy("%s%s", i ? ", " : "", list[i]->var.name ? list[i]->var.name : "");
    outstr_sy(")");
}

void printfloats(const float* values, int32_t count) {
    outstr_sy("(");
    // The null test sits in the loop condition, so a missing array prints as "()" and not as a
    // broken statement.
    for (int32_t i = 0; values && i < count; ++i) {
        if (i) outstr_sy(", ");
        printreal_sy(values[i], "%.6g");
    }
    outstr_sy(")");
}

void printtable(const void* table, TypeCode dtype, bool vectors, const bnode* node, int32_t width,
                const NetWriteState_bn& state) {
    // The table starts on a line of its own below the field name; state.indent is by then one tab
    // deeper than the statement, as writestatement left it.
    outstr_sy("\n");
    const PrintOptionsRec_bn& o = state.options;
    PrintNodeTable_bn(table, dtype, vectors, node, width, o.flat, o.comments, true, false, o.compact,
                      state.indent.c_str());
}

void printexprn(const exprn* e, const bnet* net) {
    // A missing expression prints nothing, so its place in a comma-separated list stays empty
    // while the commas still count positions.
    if (!e) return;
    char* text = PrintExprn_pz(e, net ? net->eqncontext : nullptr);
    if (!text) return;
    outstr_sy(text);
    // The printed text belongs to this function once PrintExprn_pz returns it.
    freemem_ut(text);
}

// The net being written takes precedence over the node's own net. The result is also the stride
// into delayeqns, so it must match the dimension count that array was laid out with. With neither
// net it is 0, and the loops over dimensions print nothing.
int32_t numdimensions(const bnode* node, const NetWriteState_bn& state) {
    const bnet* net = state.net ? state.net : node->innet;
    return net ? net->numdimensions : 0;
}

// NADDR is a non-null marker for an array that is not there, so a plain null test would let it
// through to be read.
bool hasreals(const double* p) { return p && static_cast<const void*>(p) != NADDR; }

// ---- Net writers ----

void writenumdimensions(const bnet* net, const NetWriteState_bn&) {
    outprintf_sy("%d", static_cast<int>(net->numdimensions));
}
void writeautoupdate(const bnet* net, const NetWriteState_bn&) { printbool_sy(net->autoupdate); }
void writeelimorder(const bnet* net, const NetWriteState_bn&) { printnames(net->elimorder); }
void writenetuserdata(const bnet* net, const NetWriteState_bn&) {
    // The hook takes its record as a plain void pointer, hence the cast. writenetfields skips this
    // field while the hook is still NoUserData_bn, which would leave a statement without a value.
    NetUserDataWriter_bn(net->userdata, outchan_sy, const_cast<bnet*>(net));
}
void writenettitle(const bnet* net, const NetWriteState_bn& s) { printquoted_sy(net->title, s.options.linewidth); }
void writenetcomment(const bnet* net, const NetWriteState_bn& s) { printquoted_sy(net->comment, s.options.linewidth); }
void writenetauthor(const bnet* net, const NetWriteState_bn& s) { printquoted_sy(net->author, s.options.linewidth); }
void writenetwhochanged(const bnet* net, const NetWriteState_bn& s) {
    printquoted_sy(net->whochanged, s.options.linewidth);
}
void writenetwhenchanged(const bnet* net, const NetWriteState_bn&) {
    // PRId64 supplies the right length modifier for a 64-bit integer on each platform.
    outprintf_sy("%" PRId64, net->whenchanged);
}
void writenetlocked(const bnet* net, const NetWriteState_bn&) { printbool_sy(net->locked != 0); }

// Fills the slots that get no writer of their own, so that calling one gives a report and not a
// jump through a null pointer.
void cantwritenetfield(const bnet*, const NetWriteState_bn&) {
    showerror_sy(ERROR_SY(netfilereport::CantWriteNetField));
}

// ---- Node writers: the variable ----

void writekind(const bnode* node, const NetWriteState_bn&) {
    // Tested before the name table, so this kind is written as ASSUME whatever the table holds for
    // it.
    if (node->kind == CONSTANT_NODE) {
        outstr_sy("ASSUME");
    } else if (node->kind >= 0 && node->kind < NUM_NODE_KIND_NAMES_bn) {
        outstr_sy(NodeKindNames_bn[node->kind]);
    }
}
void writediscrete(const bnode* node, const NetWriteState_bn&) {
    printbool_sy(node->var.discrete == DISCRETE);
}
void writemeasure(const bnode* node, const NetWriteState_bn&) {
    const int32_t m = node->var.measure;
    // A value outside the name table falls back to the unknown entry, so the index stays in range;
    // writechance does the same.
    outstr_sy(MeasureNames_bn[m >= 0 && m < NUM_MEASURE_NAMES_bn ? m : UNKNOWN_MEASURE]);
}
void writechance(const bnode* node, const NetWriteState_bn&) {
    const int32_t c = node->rel.chance;
    outstr_sy(ChanceNames_bn[c >= 0 && c < NUM_CHANCE_NAMES_bn ? c : UNKNOWN_CHANCE]);
}
// fieldapplies drops this field when the node has state names, state titles or levels, so the bare
// count is written for nodes with none of them.
void writenumstates(const bnode* node, const NetWriteState_bn&) {
    outprintf_sy("%d", static_cast<int>(node->var.numstates));
}
void writestates(const bnode* node, const NetWriteState_bn&) {
    printwordlist_sy(node->var.states, node->var.numstates);
}
void writestatetitles(const bnode* node, const NetWriteState_bn&) {
    printquotedlist_sy(node->var.statetitles, node->var.numstates, 0);
}
void writelevels(const bnode* node, const NetWriteState_bn&) {
    // The length comes from NumLevels, not from numstates as in the two state lists above.
    if (node->var.HasReadableLevels())
        printreallist_sy(node->var.levels, node->var.NumLevels(), "%g");
    else
        outstr_sy("()");
}
void writeunits(const bnode* node, const NetWriteState_bn&) {
    outprintf_sy("\"%s\"", GetUnitsName_bn(node->var.units));
}

// ---- Node writers: links and tables ----

void writeinputs(const bnode* node, const NetWriteState_bn&) {
    // The input names run parallel to the parents, so preds.count is their length.
    if (node->rel.inputs)
        printwordlist_sy(node->rel.inputs, node->preds.count);
    else
        outstr_sy("()");
}
void writeparents(const bnode* node, const NetWriteState_bn&) { printnames(node->preds); }

void writefunctable(const bnode* node, const NetWriteState_bn& state) {
    const rel& relation = node->rel;
    // The integer table wins when both are present; it is printed directly, since nothing in it
    // needs translating.
    if (relation.functable && static_cast<void*>(relation.functable) != NADDR) {
        printtable(relation.functable, INT_TYPE, false, node, STATE_COLUMN_WIDTH, state);
        return;
    }
    if (!relation.realfunctable || static_cast<void*>(relation.realfunctable) == NADDR) return;
    const int32_t configs = relation.NumParentConfigs();
    // One value per parent configuration is copied, because TinyToImposs_bn changes the array it
    // is given.
    std::vector<float> reals(relation.realfunctable, relation.realfunctable + configs);
    TinyToImposs_bn(reals.data(), configs);
    printtable(reals.data(), FLOAT_TYPE, false, node, TABLE_DIGITS, state);
}

// The CPT as the file holds it: cells with the scale factor applied, all-zero rows
// impossible. Markers stay as they are.
std::vector<float> filecpt(const bnode* node) {
    const Potential& probs = node->rel.probs;
    std::vector<float> cells(probs.table, probs.table + probs.size);
    const double factor = probs.factor;
    // With a factor of 0.5, cells 0.4 and 1.0 become 0.2 and 0.5. The two markers are left out
    // because scaling would turn them into ordinary numbers that no longer compare equal to the
    // markers.
    if (factor != 1.0)
        for (float& x : cells)
            if (x != IMPOSS_FLT && x != UNDEF_FLT) x = static_cast<float>(x * factor);
    const int32_t numstates = node->var.numstates;
    // Without states there are no rows to examine, and the division below would be by zero.
    if (numstates <= 0) return cells;
    // The row count is cells divided by states: 12 cells with 3 states make 4 rows, one per parent
    // configuration.
    MarkZeroRowsImposs_bn(cells.data(), numstates, static_cast<int64_t>(cells.size()) / numstates);
    return cells;
}

// Reads the cells as they stand, so the CPT must be current; writenodeblock sees to that before it
// calls any field writer.
void writeprobs(const bnode* node, const NetWriteState_bn& state) {
    if (!node->rel.probs.IsAllocated() || node->rel.probs.size <= 0) return;
    const std::vector<float> cells = filecpt(node);
    printtable(cells.data(), FLOAT_TYPE, true, node, TABLE_DIGITS, state);
}

void writenumcases(const bnode* node, const NetWriteState_bn& state) {
    const float* experience = node->rel.experience;
    if (!experience || static_cast<const void*>(experience) == NADDR) return;
    const int32_t configs = node->rel.NumParentConfigs();
    // One number stands for the whole table when all configurations agree: 10, 10, 10 prints as
    // 10, while 10, 10, 5 prints as a table. With no configurations the loop leaves allequal true,
    // and the configs test below keeps experience[0] from being read.
    bool allequal = true;
    for (int32_t i = 1; i < configs && allequal; ++i) allequal = experience[i] == experience[0];
    if (allequal && configs > 0)
        printreal_sy(experience[0], "%g");
    else
        printtable(experience, FLOAT_TYPE, false, node, TABLE_DIGITS, state);
}

void writeequation(const bnode* node, const NetWriteState_bn& s) {
    printquoted_sy(node->rel.equation, s.options.linewidth);
}

// ---- Node writers: time ----

void writedelays(const bnode* node, const NetWriteState_bn& state) {
    const int32_t dims = numdimensions(node, state);
    outstr_sy("(");
    for (int32_t p = 0; p < node->preds.count; ++p) {
        // Each parent's group goes on its own line, with the comma ending the line before it.
        outprintf_sy("%s\n%s(", p ? "," : "", state.indent.c_str());
        for (int32_t d = 0; d < dims; ++d) {
            if (d) outstr_sy(",");
            // The equations lie parent by parent in one flat array: with 2 dimensions, parent 1
            // has entries 2 and 3.
            printexprn(node->delayeqns[p * dims + d], state.net);
        }
        outstr_sy(")");
    }
    outstr_sy(")");
}

// Holds one expression per time dimension, with no grouping by parent; fieldapplies has ruled out
// a null array.
void writepersist(const bnode* node, const NetWriteState_bn& state) {
    const int32_t dims = numdimensions(node, state);
    outstr_sy("(");
    for (int32_t d = 0; d < dims; ++d) {
        if (d) outstr_sy(",");
        printexprn(node->persisteqns[d], state.net);
    }
    outstr_sy(")");
}

void writeposition(const bnode* node, const NetWriteState_bn& state) {
    if (hasreals(node->position))
        printreallist_sy(node->position, numdimensions(node, state), "%g");
    else
        outstr_sy("()");
}

// ---- Node writers: documentation ----

void writetitle(const bnode* node, const NetWriteState_bn& s) { printquoted_sy(node->title, s.options.linewidth); }
void writecomment(const bnode* node, const NetWriteState_bn& s) { printquoted_sy(node->comment, s.options.linewidth); }
void writeauthor(const bnode* node, const NetWriteState_bn& s) { printquoted_sy(node->author, s.options.linewidth); }
void writewhochanged(const bnode* node, const NetWriteState_bn& s) {
    printquoted_sy(node->whochanged, s.options.linewidth);
}
void writewhenchanged(const bnode* node, const NetWriteState_bn&) {
    outprintf_sy("%" PRId64, node->whenchanged);
}
void writelocked(const bnode* node, const NetWriteState_bn&) { printbool_sy(node->locked != 0); }
void writenodeuserdata(const bnode* node, const NetWriteState_bn&) {
    // makemasks switches this field off for node blocks while the hook is NoUserData_bn.
    NodeUserDataWriter_bn(node->userdata, outchan_sy, const_cast<bnode*>(node));
}

// ---- Node writers: findings and beliefs ----

void writeevidence(const bnode* node, const NetWriteState_bn&) {
    const intstate state = node->finding.GetState();
    // A state at or beyond numstates would index past the state names below.
    if (ASSERT_GIVES_UP_SY(state < node->var.numstates)) return;
    // Must outlive the outstr_sy call, since the returned text may lie in this buffer.
    char buffer[STATE_NUM_BUF_bn];
    outstr_sy(StateNumText_bn(state, node->var.states, buffer));
}
void writevalue(const bnode* node, const NetWriteState_bn&) { printreal_sy(node->finding.value, "%g"); }
void writelikelihood(const bnode* node, const NetWriteState_bn&) {
    const Value& finding = node->finding;
    // Two marker pointers besides null mean that there is no vector to read.
    const bool vector = finding.likelihood && static_cast<void*>(finding.likelihood) != NADDR &&
                        static_cast<void*>(finding.likelihood) != UNDEF_PTR;
    // A finding that names a state (0 or above) prints "()" here even if a vector is present.
    if (vector && finding.state < 0)
        printfloats(finding.likelihood, node->var.numstates);
    else
        outstr_sy("()");
}
// fieldapplies lets this through for nodes with a belief array and at least one state, and not
// while the net is in mpemode.
void writebelief(const bnode* node, const NetWriteState_bn&) {
    printfloats(node->belief, node->var.numstates);
}

void cantwritenodefield(const bnode*, const NetWriteState_bn&) {
    showerror_sy(ERROR_SY(netfilereport::CantWriteNodeField));
}

}  // namespace

// Both tables start out zeroed as static storage; WriteNetText_bn relies on this when it takes a
// null KIND_FIELD slot as the sign that they still have to be filled.
NetFieldWriter_bn NetFieldWriters_bn[NUM_NET_WRITERS_bn];
NodeFieldWriter_bn NodeFieldWriters_bn[NUM_NODE_WRITERS_bn];

void InstallNetFieldWriters_bn() {
    // The defaults must go in first, as the assignments below overwrite them. A new field needs
    // its line here, or its slot keeps reporting. NAME_FIELD has none: the name is part of the
    // block header, and makemasks masks the field out.
    for (NetFieldWriter_bn& slot : NetFieldWriters_bn) slot = cantwritenetfield;
    for (NodeFieldWriter_bn& slot : NodeFieldWriters_bn) slot = cantwritenodefield;
    NetFieldWriters_bn[NET_NUMDIMENSIONS_FIELD] = writenumdimensions;
    NetFieldWriters_bn[NET_AUTOUPDATE_FIELD] = writeautoupdate;
    NetFieldWriters_bn[NET_ELIMORDER_FIELD] = writeelimorder;
    NetFieldWriters_bn[NET_USERDATA_FIELD] = writenetuserdata;
    NetFieldWriters_bn[NET_TITLE_FIELD] = writenettitle;
    NetFieldWriters_bn[NET_COMMENT_FIELD] = writenetcomment;
    NetFieldWriters_bn[NET_AUTHOR_FIELD] = writenetauthor;
    NetFieldWriters_bn[NET_WHOCHANGED_FIELD] = writenetwhochanged;
    NetFieldWriters_bn[NET_WHENCHANGED_FIELD] = writenetwhenchanged;
    NetFieldWriters_bn[NET_LOCKED_FIELD] = writenetlocked;
    NodeFieldWriter_bn* const w = NodeFieldWriters_bn;
    w[KIND_FIELD] = writekind;
    w[DISCRETE_FIELD] = writediscrete;
    w[MEASURE_FIELD] = writemeasure;
    w[CHANCE_FIELD] = writechance;
    w[NUMSTATES_FIELD] = writenumstates;
    w[STATES_FIELD] = writestates;
    w[STATETITLES_FIELD] = writestatetitles;
    w[LEVELS_FIELD] = writelevels;
    w[UNITS_FIELD] = writeunits;
    w[INPUTS_FIELD] = writeinputs;
    w[PARENTS_FIELD] = writeparents;
    w[FUNCTABLE_FIELD] = writefunctable;
    w[PROBS_FIELD] = writeprobs;
    w[NUMCASES_FIELD] = writenumcases;
    w[EQUATION_FIELD] = writeequation;
    w[DELAYS_FIELD] = writedelays;
    w[PERSIST_FIELD] = writepersist;
    w[POSITION_FIELD] = writeposition;
    w[USERDATA_FIELD] = writenodeuserdata;
    w[TITLE_FIELD] = writetitle;
    w[COMMENT_FIELD] = writecomment;
    w[AUTHOR_FIELD] = writeauthor;
    w[WHOCHANGED_FIELD] = writewhochanged;
    w[WHENCHANGED_FIELD] = writewhenchanged;
    w[LOCKED_FIELD] = writelocked;
    w[EVIDENCE_FIELD] = writeevidence;
    w[VALUE_FIELD] = writevalue;
    w[LIKELIHOOD_FIELD] = writelikelihood;
    w[BELIEF_FIELD] = writebelief;
}

void InitPrintModule_bn() {
    // Discards any options set earlier, so this belongs before the caller's own changes to them.
    PrintOptions_bn = PrintOptionsRec_bn();
    InstallNetFieldWriters_bn();
    InitProbFormats_bn();
}
