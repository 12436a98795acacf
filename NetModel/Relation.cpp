// Relations: making, copying, moving and freeing them, exchanging their tables with an
// undo save area, the two forms of the CPT, the kind of relation, and the preparations
// for learning and for a new parent list. Every change of tables leaves `chance` at
// UNKNOWN_CHANCE and `probsokay` at -1; the CPT stays laid out over preds_self.
#include "NetModel/ModelReports.h"
#include "NetModel/Relation.h"

#include <cstring>
#include <utility>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/TableLayout.h"
#include "NetModel/TableWalks.h"
#include "NetModel/Variable.h"
#include "Face/Questions.h"
#include "NetModel/expr/EquationServices.h"

namespace {

void FreeTable(void* table) {
    if (realblock_ut(table)) freemem_ut(table);
}

template <typename T> T* CopyTable(const T* table, int count, const ReportDef& nomemory, const char* nodename) {
    if (!realblock_ut(table)) return const_cast<T*>(table);
    const double bytes = static_cast<double>(count) * sizeof(T);
    T* copy = count > 0 ? static_cast<T*>(trydupblock_ut(table, static_cast<size_t>(count) * sizeof(T))) : nullptr;
    if (!copy) nomemory_sy(nomemory.num, bytes, nomemory.text, nodename);
    return copy;
}

// Some cells of the CPT defined and some not.
bool MixedCells(const Potential& probs) {
    bool defined = false, undefined = false;
    for (int64_t i = 0; i < probs.size && !(defined && undefined); ++i)
        (probs.table[i] == UNDEF_FLT ? undefined : defined) = true;
    return defined && undefined;
}

// The cells of the source CPT over the copy's own list, whose nodes correspond one to one
// (a copy of the source's list would name the source's nodes).
void CopyCPTOver(const Potential& from, const bndlist& list, Potential& probs) {
    probs.InitPotOverNodes(list);
    if (!from.IsAllocated()) return;
    if (ASSERT_GIVES_UP_SY(probs.size == from.size)) return;
    if (probs.MakeFullTable()) return;  // reported; the copy goes on without a table
    std::memcpy(probs.table, from.table, static_cast<size_t>(from.size) * sizeof(float));
    probs.factor = from.factor;
}

}  // namespace

// ---- Making, copying, moving and freeing ----

bnode* rel::OwnNode() const {
    return preds_self && preds_self->num() > 0 ? preds_self->nth(preds_self->num() - 1) : nullptr;
}

const Variable& rel::GetOutputVar() const {
    return OwnNode()->var;
}

int rel::NumParentConfigs() const {
    return preds ? NumProduct(*preds) : 1;
}

namespace {

const char* NodeName(const rel& relation) {
    const bnode* node = relation.OwnNode();
    return node && node->var.name ? node->var.name : "";
}

int32_t OwnNumStates(const rel& relation) {
    const bnode* node = relation.OwnNode();
    return node ? node->var.numstates : 0;
}

}  // namespace

void rel::InitRelation(bndlist* newpreds, bndlist* newpreds_self) {
    preds = newpreds;
    preds_self = newpreds_self;
    inputs = nullptr;
    experience = nullptr;
    functable = nullptr;
    realfunctable = nullptr;
    equation = nullptr;
    pfunc = nullptr;
    argmap = nullptr;
    probs.InitPotOverNodes(*preds_self);
    probsokay = 0;
    probscurrent = true;
    chance = UNKNOWN_CHANCE;
}

void rel::CopyRelation(const rel& from, bndlist* newpreds, bndlist* newpreds_self, bool withpfunc) {
    preds = newpreds;
    preds_self = newpreds_self;
    inputs = CopyOrShareArray_bn(from.inputs, preds->num(), 0);
    equation = from.equation ? newstr_ut(from.equation) : nullptr;
    // A parsed form is bound to its node's slots: over another slot count the copy parses
    // its text again on first use.
    const bool sameslots = from.preds_self && preds_self && from.preds_self->num() == preds_self->num();
    pfunc = withpfunc && sameslots ? DupPFunc(from.pfunc) : nullptr;
    argmap = sameslots ? from.argmap : nullptr;
    if (sameslots && realblock_ut(from.argmap))
        argmap = static_cast<int32_t*>(
            dupblock_ut(from.argmap, static_cast<size_t>(from.preds_self->num()) * sizeof(int32_t)));
    CopyCPTOver(from.probs, *preds_self, probs);
    probscurrent = from.probscurrent;
    probsokay = from.probsokay;
    chance = from.chance;
    // Parents past the table size cap have no tables, and counting their configurations
    // would overflow: they are counted only for a table to copy.
    const bool tables = realblock_ut(from.experience) || realblock_ut(from.functable) ||
                        realblock_ut(from.realfunctable);
    const int configs = tables ? NumParentConfigs() : 0;
    const char* name = NodeName(*this);
    experience = CopyTable(from.experience, configs, modelreport::NoMemoryExperienceCopy, name);
    functable = CopyTable(from.functable, configs, modelreport::NoMemoryFuncStateCopy, name);
    realfunctable = CopyTable(from.realfunctable, configs, modelreport::NoMemoryFuncRealCopy, name);
}

void rel::MoveRelation(rel& from, bndlist* newpreds, bndlist* newpreds_self) {
    preds = newpreds;
    preds_self = newpreds_self;
    inputs = std::exchange(from.inputs, nullptr);
    chance = from.chance;
    probsokay = from.probsokay;
    probscurrent = from.probscurrent;
    experience = std::exchange(from.experience, nullptr);
    functable = std::exchange(from.functable, nullptr);
    realfunctable = std::exchange(from.realfunctable, nullptr);
    equation = std::exchange(from.equation, nullptr);
    pfunc = std::exchange(from.pfunc, nullptr);
    argmap = std::exchange(from.argmap, nullptr);
    probs.TakePot(from.probs);
    from.probs.FreePot();  // only a view of what moved: frees nothing
    if (bnode* own = OwnNode()) probs.ReplaceLastNode(own);
}

void rel::FreeRelation() {
    // The CPT goes last, and goes even when an earlier release throws.
    struct FreesProbs {
        Potential& probs;
        ~FreesProbs() { probs.FreePot(); }
    } freesprobs{probs};
    FreeTable(std::exchange(experience, nullptr));
    FreeTable(std::exchange(realfunctable, nullptr));
    FreeTable(std::exchange(functable, nullptr));
    freemem_ut(std::exchange(equation, nullptr));
    FreePFunc(std::exchange(pfunc, nullptr));
    FreeTable(std::exchange(argmap, nullptr));
    FreeNameArray_bn(std::exchange(inputs, nullptr), preds ? preds->num() : 0);
}

void rel::SetRelationLists(bndlist* newpreds, bndlist* newpreds_self) {
    preds = newpreds;
    preds_self = newpreds_self;
    probs.SetPotNodes(*preds_self);
}

void rel::SwapRelation(rel& other) {
    std::swap(inputs, other.inputs);
    std::swap(chance, other.chance);
    std::swap(probsokay, other.probsokay);
    std::swap(probscurrent, other.probscurrent);
    SwapPot(probs, other.probs);
    std::swap(experience, other.experience);
    std::swap(functable, other.functable);
    std::swap(realfunctable, other.realfunctable);
    std::swap(equation, other.equation);
    std::swap(pfunc, other.pfunc);
    std::swap(argmap, other.argmap);
}

// ---- Tables and the save area ----

namespace {

// The save area's CPT takes the relation's list before it takes a table laid out over it.
Potential* SavedCPT(rel* save, const Potential& probs) {
    if (!save) return nullptr;
    if (save->probs.nodes.num() == 0) save->probs.SetPotNodes(probs.nodes);
    return &save->probs;
}

}  // namespace

void rel::DetachTables(rel* save) {
    if (save) {
        save->functable = functable;
        save->realfunctable = realfunctable;
        save->experience = experience;
        save->probscurrent = probscurrent;
    } else {
        FreeTable(functable);
        FreeTable(realfunctable);
        FreeTable(experience);
    }
    functable = nullptr;
    realfunctable = nullptr;
    experience = nullptr;
    chance = UNKNOWN_CHANCE;
    probsokay = -1;
}

void rel::DeleteTables(rel* save) {
    DetachTables(save);
    probs.SetPotTable(nullptr, SavedCPT(save, probs));
}

void rel::SetFuncTable(intstate* table, rel* save) {
    DeleteTables(save);
    chance = DETERMIN;
    functable = table;
}

void rel::SetRealFuncTable(float* table, rel* save) {
    DeleteTables(save);
    chance = DETERMIN;
    realfunctable = table;
}

void rel::SetCPTTable(float* table, bool current, rel* save) {
    DetachTables(save);
    probscurrent = current;
    probs.SetPotTable(table, SavedCPT(save, probs));
}

void rel::ReplaceCPT(Potential& pot, bool current, rel* save) {
    DetachTables(save);
    probscurrent = current;
    if (save)
        save->probs.TakePot(probs);
    else
        probs.FreePot();
    probs.TakePot(pot);
    if (bnode* own = OwnNode()) probs.ReplaceLastNode(own);
}

void rel::SwapTables(rel& save) {
    std::swap(functable, save.functable);
    std::swap(realfunctable, save.realfunctable);
    std::swap(experience, save.experience);
    std::swap(probscurrent, save.probscurrent);
    SwapPot(probs, save.probs);
    chance = UNKNOWN_CHANCE;
    probsokay = -1;
}

void rel::SwapCPTTables(rel& save) {
    std::swap(functable, save.functable);
    std::swap(realfunctable, save.realfunctable);
    std::swap(experience, save.experience);
    std::swap(probscurrent, save.probscurrent);
    SwapPotTables(probs, save.probs);
    chance = UNKNOWN_CHANCE;
    probsokay = -1;
}

void rel::SwapCPTAndExperience(rel& save) {
    SwapPot(probs, save.probs);
    std::swap(experience, save.experience);
    std::swap(probscurrent, save.probscurrent);
}

void rel::SwapExperience(rel& other) {
    std::swap(experience, other.experience);
}

void rel::SetExperience(float* table, rel* save) {
    if (!probscurrent) MakeProbsCurrent();
    if (save)
        save->experience = experience;
    else
        FreeTable(experience);
    experience = table;
}

int rel::AddCaseCount(const intstate* states, double amount, float* oldout, float** cellout) {
    MakeProbsCounts();
    chance = UNKNOWN_CHANCE;
    return probs.AddCount(states, amount, oldout, cellout);
}

void rel::SwapCPTCells(int a, int b) {
    MakeProbsCounts();
    probs.SwapPotCells(a, b);
    chance = UNKNOWN_CHANCE;
}

void rel::FreeSavedTables() {
    FreeTable(std::exchange(functable, nullptr));
    FreeTable(std::exchange(realfunctable, nullptr));
    FreeTable(std::exchange(experience, nullptr));
    probs.FreePot();
}

void rel::FreeSavedCPT() {
    probs.FreePot();
    FreeTable(std::exchange(experience, nullptr));
}

// ---- Form of the CPT ----

bool rel::MakeProbsCurrent() {
    if (probscurrent || !probs.IsAllocated()) return probscurrent;
    if (!realblock_ut(experience)) {
        float* made = NewFullExperienceTable_bn(this, NO_FILL_bn);
        if (!made) return false;
        experience = made;
    }
    probs.NormalizeRowsWithSums(experience, OwnNumStates(*this));
    probscurrent = true;
    return true;
}

void rel::MakeProbsCounts() {
    if (!probscurrent || !probs.IsAllocated()) return;
    const int32_t numstates = OwnNumStates(*this);
    const float fill = static_cast<float>(DefaultExperience_bn(numstates) * numstates);
    if (!realblock_ut(experience)) {
        float* made = NewFullExperienceTable_bn(this, fill);
        if (!made) return;
        experience = made;
    } else {
        // A row without experience (negative, as the rows a client never set are) counts as
        // a row of a table without any: its counts must not turn negative.
        for (int32_t r = 0, rows = NumParentConfigs(); r < rows; ++r)
            if (experience[r] < 0) experience[r] = fill;
    }
    probs.MultiplyRowsInto(experience, probs, numstates);
    probscurrent = false;
}

// ---- Kind ----

int rel::SettleKind() {
    const bool hasfunction = realblock_ut(functable) || realblock_ut(realfunctable);
    if (!probs.IsAllocated() && !hasfunction) return -1;
    if (chance == UNKNOWN_CHANCE) {
        if (hasfunction) {
            chance = DETERMIN;
        } else {
            MakeProbsCurrent();
            chance = probs.IsZeroOneTable() ? DETERMIN : CHANCE;
        }
    }
    if (chance == DETERMIN || chance == INVERTABLE) return 1;
    return chance == CHANCE ? 0 : -1;
}

// The parsed form says; a text not parsed yet decides by its start: a probability
// equation begins with its "P".
int rel::EquationIsDeterministic() const {
    if (pfunc) return pfunc->determin ? 1 : 0;
    if (!equation || !equation[0]) return -1;
    return equation[0] == 'P' || equation[0] == 'p' ? 0 : 1;
}

bool rel::IsDeterministic() {
    const int kind = SettleKind();
    if (kind != -1) return kind == 1;
    const int byequation = EquationIsDeterministic();
    if (byequation != -1) return byequation == 1;
    return chance == DETERMIN || chance == INVERTABLE;
}

bool rel::ActsFunctional() const {
    if (realblock_ut(functable)) return true;
    if (probs.IsAllocated()) return false;
    return chance == DETERMIN || chance == INVERTABLE;
}

// ---- Learning ----

namespace {

// The CPT scaled by the confidence into counts: in place, or into a new table while the
// former one goes to the save area.
rept* ScaleIntoCounts(rel& relation, double confidence, rel* save) {
    Potential& probs = relation.probs;
    if (!save) {
        probs.ScalePotInto(confidence, probs);
        return nullptr;
    }
    Potential scaled;
    scaled.InitPotOverNodes(probs.nodes);
    if (scaled.MakeFullTable()) return outofmem_sy;
    // Markers are carried over as they are; the scaling rewrites the ordinary cells.
    std::memcpy(scaled.table, probs.table, static_cast<size_t>(probs.size) * sizeof(float));
    probs.ScalePotInto(confidence, scaled);
    probs.SetPotTable(scaled.DetachPotTable(), SavedCPT(save, probs));
    return nullptr;
}

}  // namespace

rept* rel::BeginRevision(bool tocounts, bool zerostart, rel* save) {
    if (save) {
        save->experience = nullptr;
        save->probs.SetPotNodes(*preds_self);
        save->probscurrent = probscurrent;
    }
    if (realblock_ut(functable)) {
        if (!probs.IsAllocated()) {
            rept* report = MakeProbsFromFunction();
            if (report && report->severity >= ERROR_SEV) return report;
        }
        FreeTable(std::exchange(functable, nullptr));
    }
    const int32_t numstates = OwnNumStates(*this);
    if (!probs.IsAllocated()) {
        if (numstates == 0)
            return showerror_sy(ERROR_SY(modelreport::CptOfUndiscretized));
        if (probs.MakeFullTable()) return outofmem_sy;
        probs.FillPot(zerostart ? 0.0f : static_cast<float>(DefaultExperience_bn(numstates)));
        probscurrent = false;
    } else if (MixedCells(probs)) {
        return makeerror_sy(ERROR_SY(modelreport::RevisedCptMixed));
    } else if (!realblock_ut(experience) && probscurrent) {
        if (apiname_pz)
            return makeerror_sy(ERROR_SY(modelreport::RevisedCptWithoutExperience));
        double confidence = DefaultExperience_bn(numstates) * numstates;
        if (!AskNumber_fc(&confidence, nullptr, 0, INFINITY_DBL, false,
                          "Enter confidence in existing CPT (equivalent number of cases or experience) for node %s",
                          NodeName(*this)))
            return aborted_sy;
        if (rept* report = ScaleIntoCounts(*this, confidence, save)) return report;
        probscurrent = false;
    } else if (save) {
        if (probscurrent) MakeProbsCounts();
        save->probs.AssignPot(probs);
        save->probscurrent = probscurrent;
    }
    if (tocounts && probscurrent) MakeProbsCounts();
    probsokay = -1;
    chance = UNKNOWN_CHANCE;
    return nullptr;
}

// ---- Parent changes ----

namespace {

// Link names over the new parents: an old parent keeps its name, a new one is named after
// its parent node.
char** NamesOverNewParents(char* const* oldnames, const bndlist& newparents, const int* oldindex) {
    const int32_t count = newparents.num();
    char** names = static_cast<char**>(newzeromem_ut(static_cast<size_t>(count > 0 ? count : 0), sizeof(char*)));
    for (int32_t i = 0; i < count; ++i) {
        const int old = oldindex ? oldindex[i] : -1;
        if (old >= 0)
            names[i] = oldnames[old] ? newstr_ut(oldnames[old]) : nullptr;
        else if (newparents[i])
            names[i] = newstr_ut(newparents[i]->var.name);
    }
    return UseStaticNames_bn(names, count);
}

// A table over the old parents carried to its new places over the new ones.
template <typename T>
bool CarryTable(const T* old, T* (*make)(const rel*, T), T nofill, const rel& relation,
                const bndlist& oldparents, const int* map, T** out) {
    *out = nullptr;
    if (!realblock_ut(old)) return true;
    T* table = make(&relation, nofill);
    if (!table) return false;
    ReorderTable_bn(old, oldparents, table, *relation.preds, map, sizeof(T));
    *out = table;
    return true;
}

}  // namespace

rept* rel::ChangeParents(const bndlist& oldparents, bndlist* newpreds_self, bndlist* newpreds,
                         const int* map, const int* oldindex, bool droptables, rel* save) {
    // Without a save area the old tables would have nowhere to go.
    if (!save) {
        ASSERT_FAILED_SY("saved");
        return intfailure_sy;
    }
    save->experience = std::exchange(experience, nullptr);
    save->probscurrent = probscurrent;
    save->functable = std::exchange(functable, nullptr);
    save->realfunctable = std::exchange(realfunctable, nullptr);
    save->inputs = std::exchange(inputs, nullptr);
    preds = newpreds;
    preds_self = newpreds_self;
    if (save->inputs) inputs = NamesOverNewParents(save->inputs, *preds, oldindex);
    if (rept* report = probs.ChangePotNodes(*preds_self, map, droptables, &save->probs)) {
        if (report->severity >= ERROR_SEV) {
            remessage_sy(report, DIALOG_BOX, "%s for CPT of node %s", report->text, NodeName(*this));
            return report;
        }
    }
    if (droptables) return nullptr;
    if (!CarryTable(save->experience, NewFullExperienceTable_bn, static_cast<float>(NO_FILL_bn), *this, oldparents,
                    map, &experience) ||
        !CarryTable(save->functable, NewFullFuncTable_bn, static_cast<intstate>(NO_FILL_bn), *this, oldparents, map,
                    &functable) ||
        !CarryTable(save->realfunctable, NewFullRealTable_bn, static_cast<float>(NO_FILL_bn), *this, oldparents,
                    map, &realfunctable))
        return outofmem_sy;
    return nullptr;
}
