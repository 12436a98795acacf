// Checks of setting arguments. A setting's entries index their nodes' states and levels,
// so an entry outside its node's states fails the contents check instead of passing as a
// stray internal error; the reports name entries by their ordinal ("first" for index 0).
#include "Bn/env/CaseChecks.h"

#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/Types.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/Sensitivity.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {

// A node that is NULL or has no name gives an empty string, so the report formats get a real
// string in either case.
const char* nodename(const bnode* node) {
    return node && node->var.name ? node->var.name : "";
}

// The two wordings of each entry report: for the parents of `child`, or for the setting.
struct EntryReports {
    // NULL selects the wordings for a setting; otherwise the reports speak of this node's parents.
    const bnode* child;
    const bnode* node;
    // Points into the buffer of one pass of the loop in CheckICase_bn, so a report must be made
    // before that pass ends.
    const char* ordinal;

    // The two texts take their names in different orders: the parents' wording gets the node found
    // and then the one wanted, the setting's wording the one wanted and then the one found.
    bool othernode(const bnode* wanted) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseOtherNode), nodename(child),
                                     ordinal, nodename(node), nodename(wanted));
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseOtherNode), ordinal, nodename(wanted),
                                 nodename(node));
    }
    bool notdiscrete() const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseNotDiscrete), nodename(child),
                                     nodename(node));
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseNotDiscrete), nodename(node));
    }
    bool undefined() const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseUndefined), nodename(child),
                                     ordinal, nodename(node));
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseUndefined), ordinal, nodename(node));
    }
    bool impossible(intstate st) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseImpossible), nodename(child),
                                     st, ordinal, nodename(node));
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseImpossible), st, ordinal,
                                 nodename(node));
    }
    bool wildcard(intstate st) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseWildcard), nodename(child),
                                     st, ordinal, nodename(node));
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseWildcard), st, ordinal, nodename(node));
    }
};

} // namespace

// The check stops at the first entry that fails and returns what the report call answers. `child`
// changes only the wording, and a NULL `expected` leaves out the comparison of count and nodes.
bool CheckICase_bn(const Case* contents, const bndlist* expected, bool undefallowed,
                   bool impossallowed, bool wildcardallowed, const bnode* child) {
    if (!contents) return refusecontents_pz(ERROR_SY(tarvekreport::NullCaseContents));
    const int32_t count = contents->num();
    // The counts must agree before the loop, because it reads `expected->items` at each index
    // below `count`.
    if (expected && expected->count != count) {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentCaseCount), nodename(child),
                                     count, expected->count);
        return refusecontents_pz(ERROR_SY(tarvekreport::CaseCount), expected->count, count);
    }
    for (int32_t i = 0; i < count; ++i) {
        const bnode* bnd = contents->nodes->items[i];
        char ordinal[BUF_ordinal_to_str];
        const EntryReports reports{child, bnd, ordinalof_sy(i, ordinal)};
        // Nodes are compared by pointer and place, so the same nodes in another order fail. This
        // comes before the NULL test below, so a NULL entry where a node is expected is refused,
        // not skipped.
        if (expected && expected->items[i] != bnd) return reports.othernode(expected->items[i]);
        if (!bnd) continue; // a setting made without the list check may hold NULL entries
        if (!bnd->var.ActsDiscrete()) return reports.notdiscrete();
        const intstate st = contents->entries[i].state;
        // The three special states are negative, so they must be sorted out before the range test,
        // which would fail them even where the caller allows them.
        if (st == UNDEF_STATE) {
            if (!undefallowed) return reports.undefined();
            continue;
        }
        if (st == IMPOSS_STATE) {
            if (!impossallowed) return reports.impossible(st);
            continue;
        }
        if (st == EVERY_STATE) {
            if (!wildcardallowed) return reports.wildcard(st);
            continue;
        }
        // The entries index their nodes' states and levels: one outside them fails.
        ASSERT_OR_RETURN_SY(st >= 0, false);
        // For a node with 3 states, 0 to 2 pass and 3 fails.
        ASSERT_OR_RETURN_SY(st < bnd->var.numstates, false);
    }
    // A setting without entries also gets here, unless `expected` lists some nodes.
    return true;
}

bool CheckSettingRecordPassed_pz(const setting_bn* setting) {
    if (!setting) return refuseargument_pz(ERROR_SY(tarvekreport::NullSetting));
    // The type tag can be read only once NULL is ruled out.
    if (TYPEOF(setting) != ICASE3_TYPE)
        return refuseargument_pz(ERROR_SY(tarvekreport::DamagedSetting));
    return true;
}

bool CheckSettingPassed_pz(const setting_bn* setting, bool undefallowed, bool impossallowed,
                           bool wildcardallowed) {
    if (!CheckSettingRecordPassed_pz(setting)) return false;
    // Below RegularCheck the answer is true without a look at the entries, so it does not prove
    // that their states are in range.
    if (!checkingat_pz(RegularCheck)) return true;
    // With no expected list and no child, only the states are checked, and the reports use the
    // setting's wording.
    return CheckICase_bn(&setting->icase, nullptr, undefallowed, impossallowed, wildcardallowed,
                         nullptr);
}


bool CheckSensvPassed_pz(const sensv* sv) {
    if (!sv) return refuseargument_pz(ERROR_SY(tarvekreport::NullSensv));
    if (TYPEOF(sv) != SENSV_TYPE) return refuseargument_pz(ERROR_SY(tarvekreport::DamagedSensv));
    return true;
}
