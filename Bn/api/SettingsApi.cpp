// The settings of the programming interface. A setting's entries carry the level of their
// state as value where the node has levels (discrete), so readers of the value see the
// configuration too; a node without levels keeps whatever value its entry held.
#include "Bn/api/SettingsApi.h"

#include <new>

#include "Basic/FreeNotices.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/evidence/Case.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/CaseChecks.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"

namespace {

// Entries a setting argument may hold besides states, as most functions take it.
bool checksetting(const setting_bn* setting) {
    return CheckSettingPassed_pz(setting, true, false, true);
}

// The caller's list: NULL and a link environment's nodes from QuickCheck, then from
// RegularCheck no NULL entries and no repeats. A list that can't be copied is refused at
// every level.
bool checklist(const bndlist* nodes) {
    if (!CheckNodeListPassed_pz(nodes)) return false;
    if (checkingat_pz(RegularCheck) && !CheckNodeList_bn(nodes, CheckingLevel_pz(), false, false))
        return false;
    return nodes->count >= 0 && (nodes->count == 0 || nodes->items);
}

// The odometer's move of one entry to `st`: the value follows the state only on nodes
// with levels.
void stepentry(Value& entry, const Variable& var, intstate st) {
    entry.state = st;
    if (var.HasReadableLevels()) entry.value = LevelOfState_bn(var, st);
}

setting_bn* newsetting(const bndlist& nodes, bool capture) {
    setting_bn* setting = new (newmem_ut(sizeof(setting_bn))) setting_bn();
    setting->nodes.copy(nodes);
    InitCase_bn(&setting->icase, &setting->nodes, capture);
    return setting;
}

void freesetting(setting_bn* setting) {
    NoteRecordFreed_sy(setting);
    setting->type = DELETED_TYPE;
    FreeCaseValueArray_bn(&setting->icase);
    setting->nodes.freearray();
    freemem_ut(setting);
}

bool nextsetting(Case& icase) {
    for (int32_t i = icase.num() - 1; i >= 0; --i) {
        const bnode* node = icase.nodes->items[i];
        Value& entry = icase.entries[i];
        if (!node || entry.state < 0) continue;
        const intstate next = entry.state + 1;
        if (next < node->var.numstates) {
            stepentry(entry, node->var, next);
            return false;
        }
        stepentry(entry, node->var, 0);
    }
    return true;
}

} // namespace

setting_bn* NewSetting_bn(const bndlist* nodes, bool capture) {
    return ApiCall_bn<setting_bn*>(
        "NewSetting_bn", FULL_FRAME, nullptr, [&] { return checklist(nodes); },
        [&] { return newsetting(*nodes, capture); });
}

void DeleteSetting_bn(setting_bn* setting) {
    if (!setting) return;
    ApiCallVoid_bn(
        // Only the record is checked: a setting whose entries went out of range when its
        // nodes lost states must still be deletable.
        "DeleteSetting_bn", LIGHT_FRAME, [&] { return CheckSettingRecordPassed_pz(setting); },
        [&] { freesetting(setting); });
}

void SetState_bn(setting_bn* setting, bnode* node, intstate state) {
    ApiCallVoid_bn(
        "SetState_bn", FULL_FRAME,
        [&] {
            return checksetting(setting) && CheckNodePassed_pz(node) &&
                   CheckStatePassed_pz(state, node);
        },
        [&] {
            Case& icase = setting->icase;
            int32_t i = icase.Find(node);
            if (i < 0) i = icase.AddNode(node);
            icase.SetEntryState(i, state);
        });
}

intstate GetState_bn(const setting_bn* setting, const bnode* node) {
    return ApiCall_bn<intstate>(
        "GetState_bn", FULL_FRAME, UNDEF_STATE,
        [&] { return checksetting(setting) && CheckNodePassed_pz(node); },
        [&] {
            const int32_t i = setting->icase.Find(node);
            return i < 0 ? UNDEF_STATE : setting->icase.entries[i].state;
        });
}

void ZeroSetting_bn(setting_bn* setting) {
    ApiCallVoid_bn(
        "ZeroSetting_bn", FULL_FRAME, [&] { return checksetting(setting); },
        [&] {
            Case& icase = setting->icase;
            for (int32_t i = 0; i < icase.num(); ++i) {
                const bnode* node = icase.nodes->items[i];
                // A node without states (a continuous one) has no first state to take.
                if (!node || node->var.numstates <= 0) continue;
                icase.SetEntryState(i, 0);
            }
        });
}

bool NextSetting_bn(setting_bn* setting) {
    return ApiCall_bn<bool>(
        "NextSetting_bn", FULL_FRAME, false,
        [&] { return CheckSettingPassed_pz(setting, false, false, false); },
        [&] { return nextsetting(setting->icase); });
}
