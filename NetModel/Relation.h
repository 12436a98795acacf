// The relation of a node: how it depends on its parents. A CPT (`probs`, over preds_self,
// in probabilities with the experience apart or in counts), function tables of states or
// reals, an equation with its parsed form, and the parent link names. `chance` is
// UNKNOWN_CHANCE and `probsokay` -1 after every change of tables, settled lazily. The
// per-configuration tables may be the marker NADDR, which is never freed or copied.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/Value.h"
#include "NetModel/Potential.h"

struct pfunc;
struct rept;
struct Variable;

enum ChanceKind : int32_t { INVERTABLE = 0, DETERMIN = 1, CHANCE = 2, UNKNOWN_CHANCE = 3 };

struct rel {
    char** inputs = nullptr;       // one link name per parent; may be a shared static array
    int32_t chance = UNKNOWN_CHANCE;
    int32_t probsokay = 0;         // 1 all CPT entries defined, 0 some not, -1 not checked
    bool probscurrent = true;      // probabilities with experience apart; false: counts
    Potential probs;               // the CPT over preds_self; may have no table
    float* experience = nullptr;   // one per parent configuration
    intstate* functable = nullptr; // one state per parent configuration
    float* realfunctable = nullptr;
    char* equation = nullptr;
    struct pfunc* pfunc = nullptr;
    int32_t* argmap = nullptr;     // one per node of preds_self, -1 none; NULL: node order
    bndlist* preds = nullptr;      // not owned
    bndlist* preds_self = nullptr; // not owned

    rel() = default;
    rel(const rel&) = delete;
    rel& operator=(const rel&) = delete;

    // ---- Making, copying, moving and freeing ----
    void InitRelation(bndlist* preds, bndlist* preds_self);
    // This (raw) record becomes a copy of `from` over the given lists; the tables take the
    // new parents' configuration count. A table that cannot be made stays NULL (reported).
    void CopyRelation(const rel& from, bndlist* preds, bndlist* preds_self, bool withpfunc);
    // Takes over every part of `from`, whose references become NULL.
    void MoveRelation(rel& from, bndlist* preds, bndlist* preds_self);
    void FreeRelation();
    void SetRelationLists(bndlist* preds, bndlist* preds_self);
    // Exchanges everything but the two list references.
    void SwapRelation(rel& other);
    // The variable of the relation's own node (the last node of preds_self).
    const Variable& GetOutputVar() const;
    bnode* OwnNode() const;
    int NumParentConfigs() const;

    // ---- Tables and the undo save area (only probscurrent, probs, experience,
    //      functable, realfunctable and inputs of a save area are used) ----
    void DetachTables(rel* save);
    void DeleteTables(rel* save);
    void SetFuncTable(intstate* table, rel* save);
    void SetRealFuncTable(float* table, rel* save);
    void SetCPTTable(float* table, bool current, rel* save);
    void ReplaceCPT(Potential& pot, bool current, rel* save);
    void SwapTables(rel& save);
    void SwapCPTTables(rel& save);
    void SwapCPTAndExperience(rel& save);
    void SwapExperience(rel& other);
    void SetExperience(float* table, rel* save);
    // AddCount's answer: 0, COUNT_BELOW_ZERO or COUNT_BEYOND_TABLE (Potential.h).
    int AddCaseCount(const intstate* states, double amount, float* oldout, float** cellout);
    void SwapCPTCells(int a, int b);
    void FreeSavedTables();
    void FreeSavedCPT();

    // ---- Form of the CPT ----
    bool MakeProbsCurrent();
    void MakeProbsCounts();

    // ---- Kind ----
    int SettleKind();
    int EquationIsDeterministic() const;
    bool IsDeterministic();
    bool ActsFunctional() const;

    // ---- Learning and parent changes ----
    rept* BeginRevision(bool tocounts, bool zerostart, rel* save);
    // `map` gives, for each node of the old CPT list (the old parents, then the node), its
    // position in the new preds_self (-1 gone), or NULL to compute it; `oldindex`, for each
    // new parent, its index among the old parents (-1 new). The save area is required.
    rept* ChangeParents(const bndlist& oldparents, bndlist* preds_self, bndlist* preds,
                        const int* map, const int* oldindex, bool droptables, rel* save);

    // ---- Equation tables (deterministic nodes) ----
    rept* MakeProbsFromFunction();
    // Fills `pot`, a table over the family, with the CPT the function table gives, leaving
    // the relation as it is (a real table is placed into states in a scratch table).
    rept* FillProbsFromFunction(Potential& pot) const;
    int DiscretizeFuncReals(const float* reals, intstate* states) const;
};
