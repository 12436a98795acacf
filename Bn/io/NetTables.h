// Readers of the structured values of the text net file: node tables (functable, probs,
// numcases) in nested parentheses, the probability vectors inside them, parenthesised
// lists of node names, and lists of state names given as text. A table is read whole or
// not at all: on any error the caller gets NULL and the statement is skipped.
#pragma once

#include <cstdint>

#include "Basic/Types.h"
#include "NetModel/Value.h"

class parser;
struct bndlist;
struct bnet;
struct bnode;

// The prerequisites of a table of `node`: 0 go on, 1 defer, 2 refuse. A node that is not
// being read by the net file reader (no status array) always gives 0.
int CheckTableFields_bn(bnode* node, bool vectors);

// Reads a table of `node` from the current input channel: one element (or with `vectors`
// one vector of numstates elements) per configuration of the node's parents, last parent
// fastest. dtype is INT_TYPE or SHORT_TYPE (states, named by `names` when given) or
// FLOAT_TYPE or DOUBLE_TYPE (reals; probability vectors checked and repaired with
// `probabilities`). *out (when out is given) receives the new table, owned by the caller,
// or NULL after deferral or refusal. On success the channel stands after the table.
void ReadNodeTable_bn(void** out, TypeCode dtype, bool vectors, bnode* node, char** names,
                      int32_t numnames, bool probabilities, bool flat);
// The same through a parser object; its messages are warnings of the parser.
void ParseNodeTable_bn(parser* source, void** out, TypeCode dtype, bool vectors, bnode* node,
                       char** names, int32_t numnames, bool probabilities, bool flat);

// Reads the node's numstates probabilities into `row` after a consumed "(" up to the ")"
// (or `terminator` when not 0, which also lets one "@imposs" or "@undef" stand for the
// whole vector). Returns the flags above combined with FixProbVector_bn's. An empty item
// is undefined.
int32_t ReadProbVector_bn(float* row, const bnode* node, char terminator);
int32_t ParseProbVector_bn(parser* source, float* row, const bnode* node, char terminator);

// Reads a parenthesised list of node names into `list` (emptied first); `opened` is '('
// when the caller has consumed it, else 0. Names are looked up in first, second, then
// third (any may be NULL). Unknown names: mode 0 skips them, 1 keeps a NULL, 2 stores
// NULL from the first one on and records parse error -183 at the end, 3 records -183 at
// once and stops. Errors are recorded on the channel, as parse errors. `owner`, when given, is
// the net whose nodes, placeholders and definition nodes the three lists are (in any order):
// its name table then finds the names.
void ReadNodeNameList_bn(bndlist* list, char opened, int mode, const bndlist* first,
                         const bndlist* second, const bndlist* third,
                         const bnet* owner = nullptr);
// The last unknown name ReadNodeNameList_bn met (at most 40 characters), for messages; the
// next list read replaces it.
const char* LastUnknownNodeName_bn();

// Reports the channel's pending parse error with the statement and block being read;
// returns the parse status.
int32_t ReportParseContext_bn();

// The states named by `text`, one per node of `nodes` (the parents of `node`, or any list
// when node is NULL): "*" is any state (-5). Fills `states` when capacity allows, else a
// new array the caller frees; NULL after an error (reported).
intstate* ParseParentStates_bn(const char* text, const bndlist& nodes, const bnode* node,
                               intstate* states, int32_t capacity);
