// Clique and sepset tables over the uninstantiated members: a node whose working finding
// (calcval) holds a state is cut out of every table at that state, so each potential's
// node list is the uninstantiated subset of its clique's `membs`, in `membs` order. Also
// filling the clique tables from the nodes' CPTs and utility tables, and freeing them.
#pragma once

#include "NetModel/NodeList.h"

struct clique;
struct foldtable;
struct cliquelist;
struct Potential;
struct rept;

// ---- Potentials over the free members of a list ----

// The node is cut out of tables: its working finding holds a state.
bool IsInstantiated_bn(const bnode* node);
// Constructor: nodes = the uninstantiated nodes of the list, no table.
void InitPotOverFree(Potential& pot, const bndlist& list);
// Replaces the nodes by the uninstantiated nodes of the list; the table goes.
void SetPotOverFree(Potential& pot, const bndlist& list);
// The same, keeping nodes and table when they are already those nodes in that order, then
// allocates the table; -2009 when it can't be had.
rept* EnsurePotOverFree(Potential& pot, const bndlist& list);
// Removes newly instantiated nodes, keeping the slice at their states: 1 nothing to drop,
// 0 dropped, -2 the smaller table could not be had (the potential is unchanged).
int DropInstantiatedNodes(Potential& pot);
bool HasInstantiatedNode(const Potential& pot);

// While a table scope is open the working findings stay as they are, so each of a clique's
// potentials needs its nodes checked against them once: DropCliqueInstantiated_bn is
// DropInstantiatedNodes for one of the clique's (or sepset's) own potentials, skipped when
// it was already done within the scope. Scopes nest; outside one every call checks.
class TableScope_bn {
  public:
    TableScope_bn();
    ~TableScope_bn();
    TableScope_bn(const TableScope_bn&) = delete;
    TableScope_bn& operator=(const TableScope_bn&) = delete;
};
// A probability table (or sepset message) cut down to an observed slice is rescaled when
// what is left is tiny: a finding whose probability lies near or below the smallest float
// would otherwise leave cells that lose their digits, and messages divided by them that
// overflow the float cells.
int DropCliqueInstantiated_bn(clique* cliq, Potential& pot);
// Below this total of its cells a table's magnitude moves into its factor.
constexpr double TINY_TABLE_TOTAL = 1e-30;
void RescaleTinyTable_bn(Potential& pot);
// A working finding changed inside the open scope: every potential is checked again.
void WorkingFindingsChanged_bn();
// A number that changes whenever the node list of a table changes here, so that walks
// kept for tables know when to be remade.
uint64_t TableLayout_bn();
// Product of the state counts of the uninstantiated nodes (nodes without states skipped),
// capped at 1.7976931348623156e305.
double FreeStateSpaceSize(const bndlist& list);

// ---- Clique tables ----

// Allocates the probability table, with `utility` the utility table, with `sepset` the
// scratch table, and with both the scratch utility table; the first error.
rept* AllocCliquePots(clique* cliq, bool utility, bool sepset);
// Allocates the clique's tables and those of the sepsets it handles (toward neighbours
// with higher clique numbers); with `reset` sets them neutral (1, utilities 0).
rept* ResetCliquePots(clique* cliq, bool reset, bool utility);
void FreeCliquePots_bn(cliquelist* cliques);
// Warns (-2360, -2070) about the first incomplete utility table or CPT.
rept* CheckTablesComplete_bn(const bndlist& nodes);
// Resets every table, then multiplies in the CPTs and adds the utility tables. Without
// `utility`, sepsets and cliques that take no CPT are left marked `ones` instead of being
// written; the propagation writes them, and WriteOnes_bn makes them real for anyone else.
// `nodes` holds every member of the cliques: when none of them changed between instantiated
// and not since the last refill (and no table changed its node list), the members are not
// looked at again to bring the tables over the uninstantiated ones.
// With `leavefolds` (an update that propagates at once), large tables made by folding
// their CPTs are left pending, marked `ones`: see PendingFold_bn.
rept* FillCliqueTables_bn(cliquelist* cliques, const bndlist& nodes, bool utility, bool leavefolds = false);
// The fold a refill left for the clique's table, whose first message may make the table
// with its own product (FoldTimesByRuns_bn); NULL when none is pending. WriteOnes_bn makes
// it as the refill would have.
foldtable* PendingFold_bn(const clique* cliq);
// The clique's pending fold is no longer pending: its table was made with a message's
// product. Its CPTs' factor, multiplied in their order.
double TakePendingFold_bn(const clique* cliq);
// Every pending fold made (at the end of the update that propagated after the refill).
void MakePendingFolds_bn();
// Writes the 1s of a table marked `ones` and clears the mark.
void WriteOnes_bn(clique* cliq);
// WriteOnes_bn for every clique of the list and every sepset they share.
void WriteAllOnes_bn(cliquelist* cliques);
// Resets the decision nodes' policy tables to UNDEF_STATE, then FillCliqueTables_bn; on
// error every clique table is freed.
rept* BuildCliqueTables_bn(cliquelist* cliques, const bndlist& nodes, bool utility);
