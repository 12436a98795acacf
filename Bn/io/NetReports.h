// The texts of the net window's reports: network statistics, node tables, beliefs and
// expected utilities (plain, transposed, or as spreadsheet link formulas), the elimination
// order, equations, groups and findings. Each builds its whole text in a growable buffer;
// labels are cut by characters, never inside one, and padding counts characters too.
#pragma once

#include <cstddef>
#include <cstdint>

struct CharBuf;
struct bndlist;
struct bnet;
struct bnode;
struct vnet;

// Column of the statistics report that ends each noted line.
constexpr int32_t STATS_LINE_WIDTH_bn = 52;

// The statistics of the net, recomputed with a full check first; a new text the caller
// frees. Without the memory reserve: -2421 and a copy of "error".
char* ReportNetStats_bn(bnet* net);

// The node's function table, else its real-valued table, else its probabilities, in the
// report form; a new text the caller frees.
char* NodeTableText_bn(bnode* node, bool comments, bool tabs);

// Orders nodes by their states: more states first, then their state titles (or names)
// byte by byte, then without names more levels first and the levels ascending.
int CompareNodeStates_bn(const bnode* a, const bnode* b);

// The beliefs (nature nodes) and expected utilities (decision nodes) of the listed nodes;
// other nodes are skipped. With no buffer: the size a buffer needs (the text's length
// plus 1). With one of `capacity` bytes: the text, cut to fit with its NUL, and the
// length written.
int64_t ReportBeliefs_bn(char* buffer, size_t capacity, const bndlist& nodes, bool labels,
                         bool transposed, bool links, bool tabs, const vnet* view);
// The spreadsheet link formula of state `state` of the node: the net named by its file
// (by its name when it has none, or when the file name holds a control character), with
// each "'" doubled so that the quoted part ends only where the formula means it to.
void BeliefLinkFormula_bn(const bnode* node, int32_t state, CharBuf* out);

// The names of the net's elimination order, one per line, or on one line separated by
// TABs (tabs) or blanks; nothing when it has none.
void ReportElimOrder_bn(CharBuf* out, const bnet* net, bool oneline, bool tabs, const vnet* view);

// The equations of the listed nodes sorted by name, each followed by an empty line: as
// probability equations after parsing them again (asprob), else their text; nodes without
// one only with `withoutequation`.
void ReportEquations_bn(CharBuf* out, const bndlist& nodes, bool asprob, bool withoutequation);

// One line per group of the net, as the group printer writes it.
void ReportGroups_bn(const bnet* net, CharBuf* out, bool inlined, const char* separator);

// The findings of the listed nodes (those with one only, with findingsonly), headed by the
// case file they came from: one line per node, or a line of labels over a line of
// findings (twoline). Nodes go by their labels (labels) or by their names.
void ReportFindings_bn(CharBuf* out, const bndlist& nodes, bool labels, bool twoline,
                       bool findingsonly, bool tabs, const vnet* view);
