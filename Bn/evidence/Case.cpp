// Settings and scenes: the value records of a setting with their growth and copies, the
// exchange of values between a setting and its nodes' findings or calculated values, and
// the scene vectors of states. Every operation skips NULL nodes and never indexes a
// node's states or levels with a state outside them.
#include "Bn/evidence/Case.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/evidence/Findings.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"

namespace {

// Gives null for a count of zero or less, so a case with capacity 0 owns no block. Each record is
// constructed in place in the allocator's block, which is why freeentries destroys them one by one
// before returning the memory.
Value* newentries(int32_t count) {
    if (count <= 0) return nullptr;
    Value* entries = newarray_ut<Value>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        new (&entries[i]) Value();
    return entries;
}

// `count` must be the capacity the block was made with, not the number of entries in use, because
// newentries constructed every record in it.
void freeentries(Value* entries, int32_t count) {
    if (!entries) return;
    std::destroy_n(entries, count);
    freemem_ut(entries);
}

} // namespace

// ---- The record ----

void InitCase_bn(Case* icase, bndlist* list, bool capture) {
    icase->nodes = list;
    icase->capacity = list->count > 0 ? list->count : 0;
    icase->entries = newentries(icase->capacity);
    if (capture) icase->CaptureFindings();
}

// The node list stays attached, so num() can still be positive when no entries are left; nothing
// may index the entries after this. A second call finds a null pointer and does nothing.
void FreeCaseValueArray_bn(Case* holder) {
    if (!holder->entries) return;
    freeentries(holder->entries, holder->capacity);
    holder->entries = nullptr;
    holder->capacity = 0;
}

void CopyValueRecord_bn(Value* to, const Value& from, int32_t n) {
    // The copy is taken before the old vector is freed, so copying a record onto itself still
    // works.
    float* likelihood = CopyLikelihood_bn(from.likelihood, n);
    to->freelikelihood();
    to->value = from.value;
    to->state = from.state;
    to->likelihood = likelihood;
    to->weight = from.weight;
}

// The weight alone does not count: a record with a weight but no state, value or likelihood holds
// no finding.
bool HoldsFinding_bn(const Value& record) {
    return record.state >= 0 || record.value != UNDEF_DBL || record.likelihood;
}

double LevelOfState_bn(const Variable& var, intstate st) {
    // The range test must come before the levels are indexed: with 3 states only 0, 1 and 2 read a
    // level, while 3 or a marker such as -3 gives UNDEF_DBL.
    if (var.discrete != DISCRETE || !var.HasReadableLevels() || st < 0 || st >= var.numstates)
        return UNDEF_DBL;
    return var.levels[st];
}

bool CheckEntryState_bn(intstate st, const Variable& var, bool* giveup) {
    *giveup = false;
    if (st == UNDEF_STATE || (0 <= st && st < var.numstates)) return true;
    *giveup = ASSERT_GIVES_UP_SY(st == UNDEF_STATE || (0 <= st && st < var.numstates));
    return false;
}

void Case::CaptureFindings() {
    // An entry whose node is NULL is passed over and keeps what it held, so entry i still lines up
    // with node i.
    for (int32_t i = 0; i < num(); ++i)
        if (const bnode* node = nodes->items[i])
            CopyValueRecord_bn(&entries[i], node->finding, node->var.numstates);
}

void Case::PutValuesInNodes() {
    for (int32_t i = 0; i < num(); ++i)
        if (bnode* node = nodes->items[i])
            CopyValueRecord_bn(&node->calcval, entries[i], node->var.numstates);
}

intstate* Case::GetStates(intstate* states, int32_t room) const {
    const int32_t count = num();
    // The caller must compare the returned pointer with its own to know whether there is a new
    // vector to free. With room for 4 and 5 entries a new one is made; with no entries and room 0
    // the pointer passed in comes back as it was, even if null.
    if (room < count) states = newarray_ut<intstate>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        states[i] = entries[i].state;
    return states;
}

void Case::SetStates(const intstate* states) {
    if (SceneVectorGivesUp_bn(states, *nodes)) return;
    for (int32_t i = 0; i < num(); ++i) {
        const bnode* node = nodes->items[i];
        if (!node) continue;
        bool giveup = false;
        if (!CheckEntryState_bn(states[i], node->var, &giveup)) {
            // Entries before this one have already taken their new states and are not put back.
            if (giveup) return;
            continue;
        }
        SetEntryState(i, states[i]);
    }
}

void Case::SetEntryState(int32_t i, intstate st) {
    const bnode* node = nodes->items[i];
    Value& entry = entries[i];
    entry.state = st;
    // Value and state are set together so that they agree; a NULL node still records the state,
    // with no value.
    entry.value = node ? LevelOfState_bn(node->var, st) : UNDEF_DBL;
    entry.freelikelihood();
    // The weight returns to 1 so that one left from an earlier finding does not carry over to the
    // new state.
    entry.weight = 1.0;
}

int32_t Case::AddNode(bnode* node) {
    const int32_t count = num();
    if (count >= capacity) {
        // Starting from no entries, the capacity goes 1, 2, 4, 8; the count + 1 term matters when
        // the capacity is 0, where doubling would give no room.
        const int32_t room = std::max(2 * capacity, count + 1);
        Value* grown = newentries(room);
        // The records move over whole: each likelihood changes owner, none is copied.
        for (int32_t i = 0; i < count; ++i) {
            grown[i].value = entries[i].value;
            grown[i].state = entries[i].state;
            grown[i].likelihood = entries[i].likelihood;
            grown[i].weight = entries[i].weight;
            // Clearing the old pointer leaves the likelihood with one owner; otherwise freeentries
            // would release the vector the new record now holds.
            entries[i].likelihood = nullptr;
        }
        freeentries(entries, capacity);
        entries = grown;
        capacity = room;
    }
    // The list grows only after the entries have room, because num() reads its count and would
    // otherwise cover a record that does not exist.
    nodes->add(node);
    // The slot may hold a record from earlier use, so its likelihood is freed before init resets
    // the fields.
    entries[count].freelikelihood();
    entries[count].init();
    return count;
}

int32_t Case::Find(const bnode* node) const {
    // Compares pointers, so asking for NULL finds the first NULL entry.
    for (int32_t i = 0; i < num(); ++i)
        if (nodes->items[i] == node) return i;
    return -1;
}

rept* EnterCaseFindings_bn(const Case& icase, bool add) {
    rept* answer = nullptr;
    for (int32_t i = 0; i < icase.num(); ++i) {
        bnode* node = icase.nodes->items[i];
        if (!node) continue;
        const Value& entry = icase.entries[i];
        // Reset for each node, so a lesser report from an earlier entry does not survive a later
        // one that enters without a report.
        answer = nullptr;
        // The order decides which part of a record counts: a continuous node's value wins over its
        // state, and a state over a likelihood. A discrete node's value is never entered by
        // itself.
        if (node->var.discrete == CONTINUOUS && entry.value != UNDEF_DBL)
            answer = EnterValueFinding_bn(node, entry.value, add);
        else if (entry.state >= 0)
            answer = EnterWeightedStateFinding_bn(node, entry.state, entry.weight, add);
        else if (entry.likelihood && entry.state == UNDEF_STATE)
            answer = EnterLikelihoodCopy_bn(node, entry.likelihood, add);
        else if (!add)
            ClearNodeFindings_bn(node);
        // Findings entered before the failing entry stay in their nodes.
        if (answer && answer->severity >= ERROR_SEV) return answer;
    }
    return answer;
}

// ---- Node lists by finding ----

void AppendFindingNodes_bn(bndlist* out, const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i)
        if (list[i] && HoldsFinding_bn(list[i]->finding)) out->add(list[i]);
}

void CollectLikelihoodNodes_bn(bndlist* out, const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i) {
        const bnode* node = list[i];
        // A record with both a state and a likelihood is left out, since the state takes
        // precedence.
        if (node && node->finding.likelihood && node->finding.state == UNDEF_STATE)
            out->add(list[i]);
    }
}

void AppendStateFindingNodes_bn(const bndlist& list, bndlist* out) {
    // Room for the whole list is reserved up front, though fewer nodes may be added.
    out->reserve(out->count + list.count);
    for (int32_t i = 0; i < list.num(); ++i) {
        const bnode* node = list[i];
        if (node && (node->finding.state >= 0 || node->finding.value != UNDEF_DBL))
            out->add(list[i]);
    }
}

// ---- Calculated values as scratch ----

void CopyFindingsToScratch_bn(const bndlist& list) {
    for (int32_t i = 0; i < list.num(); ++i)
        if (bnode* node = list[i])
            CopyValueRecord_bn(&node->calcval, node->finding, node->var.numstates);
}

bool GetScratchStates_bn(const bndlist& list, intstate* states) {
    if (SceneVectorGivesUp_bn(states, list)) return false;
    for (int32_t i = 0; i < list.num(); ++i) {
        const intstate st = list[i] ? list[i]->calcval.state : UNDEF_STATE;
        // A NULL node counts as unknown and ends the walk too; states written before it remain in
        // the vector.
        if (st < 0) return false;
        states[i] = st;
    }
    return true;
}

// ---- Scenes ----

bool FindingStates_bn(intstate* states, const bndlist& list) {
    if (SceneVectorGivesUp_bn(states, list)) return false;
    // An empty list therefore answers true. The walk goes on past an unknown node, so every known
    // state is still written.
    bool all = true;
    for (int32_t i = 0; i < list.num(); ++i) {
        const bnode* node = list[i];
        if (node && node->finding.state >= 0)
            states[i] = node->finding.state;
        else
            all = false;
    }
    return all;
}

bool KnownStates_bn(intstate* states, const bndlist& list) {
    if (SceneVectorGivesUp_bn(states, list)) return false;
    bool all = true;
    for (int32_t i = 0; i < list.num(); ++i) {
        const bnode* node = list[i];
        const int32_t n = node ? node->var.numstates : 0;
        if (node && node->finding.state >= 0)
            states[i] = node->finding.state;
        else if (node && node->belief && n > 0 && HasOneNonzero_bn(node->belief, n))
            states[i] = FirstNonzero_bn(node->belief, n);
        else
            all = false;
    }
    return all;
}

rept* EnterStateFindings_bn(const intstate* states, const bndlist& list, bool add) {
    if (SceneVectorGivesUp_bn(states, list)) return nullptr;
    for (int32_t i = 0; i < list.num(); ++i) {
        if (!list[i]) continue;
        rept* report = EnterStateFinding_bn(list[i], states[i], add);
        // Reports below that severity are dropped, and findings already entered stay.
        if (report && report->severity >= ERROR_SEV) return report;
    }
    return nullptr;
}
