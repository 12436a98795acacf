// Node equations: a node's equation text, its parsed form (`rel.pfunc`) and the argument
// map that ties the equation's arguments to the slots of `preds_self` (the parents, then
// the node). A parsed form is kept only while it is bound to the node's present parents:
// a failed binding or a change of the parent list drops it, and the text is parsed again
// on next use. Also each net's equation context of constant-node values, and the
// evaluation of a deterministic equation for given parent values.
#pragma once

#include <cstdint>

struct bndlist;
struct bnet;
struct bnode;
struct eqncontext;
struct pfunc;
struct rept;

// ---- The net's context ----

// Writes every constant node's value into the net's context (a discrete node its finding's
// state, -3 when none; a continuous one its entered value) unless `conxvalid` says it is
// current, and sets `conxvalid`.
void FillEqnContext_bn(bnet* net);

// ---- Parsing and binding ----

// Parses text against the node's inputs (input names, else parent names, then the node's
// own name) in `context` (the node's net's when NULL). NULL and *parsed set, or the
// parser's report (not shown; its position the offset in text) and *parsed NULL. Text
// after a complete equation other than white space is -2272.
rept* ParseNodeEquation_bn(bnode* node, const char* text, eqncontext* context, pfunc** parsed);
// Matches each argument of the equation to a slot of the node and installs the new map
// (none when the slots feed the arguments in order); a slot binds one argument, and a
// parent's name binds a link without an input name before one with. -2011 (shown) when
// an argument matches no input; the node's map is then as it was. A NULL equation is "No action
// required" and leaves no map.
rept* BindEquationArgs_bn(pfunc* parsed, bnode* node);
// The argument vector of an equation from one value per slot: `values` itself without a
// map, else `buffer` (length arguments) filled through the map.
const double* MapEqnArgs_bn(const double* values, const int32_t* map, int32_t length, double* buffer);
// Frees the node's parsed form and map; the text stays, to be parsed again on next use.
void DropParsedEquation_bn(bnode* node);
// Binds the node's parsed form anew (after undo or redo swapped it in); a form that no
// longer binds is dropped.
void RebindNodeEquation_bn(bnode* node);

// Makes the node's equation ready to evaluate: fills the net's context, parses the text
// when there is no parsed form and binds it. Failures are shown and returned (-2017 for
// a node without text); the node is then left without a parsed form.
rept* PrepareNodeEquation_bn(bnode* node);
// After a net is read: parses and binds every node that has text but no parsed form,
// showing each failure and going on, until the user asks to halt.
void ParseNetEquations_bn(bnet* net);
// Parses the node's text again: "No action required" without text, else NULL or the
// failure (above severity 4) of PrepareNodeEquation_bn.
rept* ReparseNodeEquation_bn(bnode* node);
// ReparseNodeEquation_bn on each node; the first failure above severity 4, else NULL.
rept* ReparseNodeEquations_bn(const bndlist& nodes);

// ---- Evaluation ----

// Evaluates the node's deterministic equation for one value per slot of preds_self. 0 and
// *value set (a state number for a discrete node); -1 after -2115 (state out of range) or
// -2116 (value outside the discretization); -11 when the evaluator has reported.
int EvalNodeFunction_bn(bnode* node, eqncontext* context, const double* slotvalues, double* value);
// One double per slot of preds_self in *values (grown as needed), the parents' from their
// current states and values (a discrete parent's state worked out from its value when it
// has none, and stored) and the node's own UNDEF_DBL. 0, or -1 when a value is outside
// its parent's states.
int GatherParentValues_bn(bnode* node, double** values);
// The same from the parents' calculated values; true when every parent has one.
bool GatherParentCalcValues_bn(bnode* node, double** values);

// ---- Renaming ----

// The equation text with every whole word `oldname` replaced by `newname` (a new string),
// or NULL when the text does not hold that word. Quoted texts are left alone; a word is a
// run of letters, digits and underscores, so numbers such as 1e5 are never names.
char* RenameInEquationText_bn(const char* text, const char* oldname, const char* newname);

// Appends to `result` the nodes of the list that have an equation, constants only when
// asked.
void CollectEquationNodes_bn(const bndlist& nodes, bool withconstants, bndlist* result);
