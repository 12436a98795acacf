// The node finding menu's steps, its likelihood and state prompts, and the value prompt.
// The likelihood vector is the caller's until entered and freed on every way out.

#include "ViewModel/NodeFindings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/evidence/Findings.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "ViewModel/ViewModelReports.h"

namespace {

constexpr int32_t MENU_LABEL_CHARS = 60;
constexpr int32_t PROMPT_LABEL_CHARS = 30;
// Counts the terminator, unlike the limits around it, whose buffers are declared one larger. An
// answer therefore holds at most 30 characters.
constexpr int32_t STATE_ANSWER_BYTES = 31;
constexpr int32_t TITLE_CHARS = 31;

// The net's view-refresh flag for automatic updating: on once a choice is made, and back
// to what it was when the entry began on every way out.
class refreshborrowed {
  public:
    // The old setting is read at construction, so the object must be made before anything turns
    // the flag on. A null net turns every step into a no-op.
    explicit refreshborrowed(bnet* net) : net_(net), was_(net && net->autoupdatemode) {}
    ~refreshborrowed() {
        if (net_) net_->autoupdatemode = was_;
    }
    void on() {
        if (net_) net_->autoupdatemode = true;
    }
    // A second copy would restore the flag a second time, at some other moment.
    refreshborrowed(const refreshborrowed&) = delete;
    refreshborrowed& operator=(const refreshborrowed&) = delete;

  private:
    bnet* net_;
    bool was_;
};

// A likelihood counts as the current finding only while no state is set; with a state present the
// menu checks that state instead.
bool haslikelihood(const bnode* node) {
    return realblock_ut(node->finding.likelihood) && node->finding.state == UNDEF_STATE;
}

const char* kindname(const bnode* node) {
    return node->kind >= 0 && node->kind < NUM_NODE_KIND_NAMES_bn ? NodeKindNames_bn[node->kind] : "";
}

rept* askvalue(bnode* node) {
    double value = node->finding.value;
    // A cancelled prompt returns null, the same as success, so the caller shows no error and the
    // old finding stays.
    if (AskNodeValue_vn(node, &value, true, "Enter value of ") != 0) return nullptr;
    return EnterValueFinding_bn(node, value, false);
}

rept* asklikelihood(bnode* node) {
    if (node->kind != NATURE_NODE)
        return makeerror_sy(ERROR_SY(viewmodelreport::LikelihoodNotNature), node->var.name,
                            kindname(node));
    const bool old = haslikelihood(node);
    // The question is put only when there is an old likelihood; without one the answer is simply
    // false.
    const bool replace = old && AskYesNo_fc(true, "Remove old observation(s) for this node first?");
    std::vector<float> likelihood(static_cast<size_t>(node->var.numstates), 1.0f);
    for (int32_t s = 0; s < node->var.numstates; ++s) {
        // When the old observations are to be removed, their numbers are offered as starting
        // answers. In the other cases each prompt starts at 1.
        double p = replace ? node->finding.likelihood[s] : 1.0;
        char label[PROMPT_LABEL_CHARS + 1];
        StateLabelClean_bn(s, node, label, PROMPT_LABEL_CHARS);
        // Cancelling any one prompt drops the numbers typed so far. The node is not touched until
        // the whole vector is complete.
        if (!AskNumber_fc(&p, nullptr, 0, 1, false, "Enter P(Observation|%s=%s)", node->var.name, label))
            return nullptr;
        likelihood[static_cast<size_t>(s)] = static_cast<float>(p);
    }
    // The last argument is true just when an old likelihood exists and the user chose to keep it.
    return EnterLikelihoodCopy_bn(node, likelihood.data(), old && !replace);
}

// The state a typed answer names: a state name (exactly, then ignoring case), else a whole
// number; an error report when it names none.
rept* stateofanswer(const bnode* node, const char* answer, intstate* state) {
    const int32_t count = node->var.numstates;
    if (node->var.states) {
        // Names are tried before numbers, so with states named "1" and "0" the answer "0" means
        // the second state, index 1.
        const int found = findstri_ut(answer, node->var.states, count, 0);
        if (found >= 0) {
            *state = found;
            return nullptr;
        }
    }
    // strtod sets errno on overflow but does not clear it on success, so a leftover value would be
    // taken for a range error.
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(answer, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    const double rounded = std::nearbyint(number);
    // Refuses an answer without a number, with text after it, or beyond the range of int. The
    // range test is written negated because comparisons with NaN are false, and it has to come
    // before the cast, which is undefined for such values.
    if (end == answer || !end || *end || errno == ERANGE || !(rounded >= INT_MIN && rounded <= INT_MAX))
        return makeerror_sy(ERROR_SY(viewmodelreport::StateNameUnknown), answer, node->var.name);
    const int32_t claimed = static_cast<int32_t>(rounded);
    // With 3 states the numbers 0 to 2 pass, and the message names 2 as the highest.
    if (claimed < 0 || claimed >= count)
        return makeerror_sy(ERROR_SY(viewmodelreport::StateClaimedOutOfRange), claimed,
                            node->var.name, count - 1);
    *state = claimed;
    return nullptr;
}

rept* askstatename(bnode* node) {
    char answer[STATE_ANSWER_BYTES] = "";
    // The prompt starts with the present state's label, cut to fit the answer buffer, or empty
    // when no state is set.
    if (node->finding.state >= 0) {
        char label[STATE_LABEL_BUF_bn];
        std::snprintf(answer, sizeof answer, "%s", StateLabel_bn(node->finding.state, node, label));
    }
    bool cancelled = false;
    AskText_fc(answer, sizeof answer, 2, &cancelled, "Enter state name of finding for node '%s'", node->var.name);
    if (cancelled) return nullptr;
    intstate state = UNDEF_STATE;
    // An empty answer or "Unknown" in any case skips the lookup and enters UNDEF_STATE.
    if (answer[0] && strcasecmp(answer, "Unknown") != 0)
        if (rept* refused = stateofanswer(node, answer, &state)) return refused;
    return EnterStateFinding_bn(node, state, false);
}

// Acts on menu entry `entry`.
rept* enterchoice(bnode* node, const nodefindingmenu_vn& menu, int32_t entry) {
    const int32_t first = menu.numeric ? 1 : 0;
    if (menu.numeric && entry == 0) return askvalue(node);
    if (entry == first) return asklikelihood(node);
    if (entry == first + 1) return EnterStateFinding_bn(node, UNDEF_STATE, false);
    // The separator sits just before state 0, so it comes out as -1: with a numeric entry
    // firststate is 4 and the separator is entry 3.
    const int32_t state = entry - menu.firststate;
    if (state < 0 || state >= node->var.numstates) return nullptr;  // the separator
    return EnterStateFinding_bn(node, state, false);
}

rept* enterfinding(bnode* node, NodeMenuChooser_vn choose, void* context, refreshborrowed& refresh) {
    // Refused before any prompt or menu, while the refresh flag is still untouched.
    if (node->kind == UTILITY_NODE)
        return makeerror_sy(ERROR_SY(viewmodelreport::FindingForUtility));
    const bool continuous = node->var.IsContinuous();
    if (continuous && node->var.numstates == 0) {
        refresh.on();
        return askvalue(node);
    }
    const intstate state = node->finding.state;
    // A state outside the node's range must stop here, since the menu would compute its checked
    // entry from it.
    if (ASSERT_GIVES_UP_SY(state == UNDEF_STATE || (state >= 0 && state < node->var.numstates))) return nullptr;
    nodefindingmenu_vn menu;
    if (!NodeFindingMenuEntries_vn(node, &menu)) {
        refresh.on();
        return continuous ? askvalue(node) : askstatename(node);
    }
    // Without a chooser the menu counts as dismissed.
    const int32_t entry = choose ? choose(menu, context) : -1;
    if (entry < 0) return nullptr;
    // A client may have changed the node's states while the menu was up: an entry means
    // what the menu showed, so a pick from a menu the node no longer has is dropped.
    if (nodefindingmenu_vn now; !NodeFindingMenuEntries_vn(node, &now) || now.entries != menu.entries) {
        ConsolePrintf_fc("The states of node '%s' changed while its menu was open, so no finding was entered.\n",
                         node->var.name);
        return nullptr;
    }
    // Turned on after the last point where the menu can be dropped, so a dismissed or outdated
    // menu leaves the flag alone.
    refresh.on();
    return enterchoice(node, menu, entry);
}

}  // namespace

bool NodeFindingMenuEntries_vn(const bnode* node, nodefindingmenu_vn* menu) {
    const int32_t count = node->var.numstates;
    // The menu is left unwritten when this returns false.
    if (count <= 0 || count > MAX_MENU_STATES_vn) return false;
    menu->numeric = node->var.IsContinuous();
    menu->entries = menu->numeric ? "Numeric Value\n" : "";
    const int32_t first = menu->numeric ? 1 : 0;
    menu->entries += "Likelihood\nUnknown\n\\-";
    // Likelihood, Unknown and the separator come before the states. A continuous node has Numeric
    // Value at 0, Likelihood at 1, Unknown at 2, the separator at 3 and state 0 at 4, so a finding
    // of state 2 checks entry 6.
    menu->firststate = first + 3;
    for (int32_t s = 0; s < count; ++s) {
        char label[MENU_LABEL_CHARS + 1];
        menu->entries += "\n";
        menu->entries += StateLabelClean_bn(s, node, label, MENU_LABEL_CHARS);
    }
    const Value& finding = node->finding;
    // The order matters when several findings are present: a real value wins over a likelihood,
    // and a likelihood over Unknown.
    if (menu->numeric && finding.value != UNDEF_DBL)
        menu->checked = 0;
    else if (haslikelihood(node))
        menu->checked = first;
    else if (finding.state < 0)
        menu->checked = first + 1;
    else
        menu->checked = menu->firststate + finding.state;
    return true;
}

void EnterNodeFindingBy_vn(bnode* node, NodeMenuChooser_vn choose, void* context) {
    if (!node) return;
    // While the menu and its prompts wait, no client deletes the node or frees its net.
    Hold_bn hold(node, Holder_bn::Menu);
    // Declared after the hold and so destroyed before it: the flag is put back while the net is
    // still held.
    refreshborrowed refresh(node->innet);
    rept* result = nullptr;
    // Reports arrive both as return values and as thrown pointers; both end in result so that one
    // place shows them.
    try {
        result = enterfinding(node, choose, context, refresh);
    } catch (rept* thrown) {
        result = thrown;
    }
    // An error that was not meant for a box yet is shown in one now.
    if (result && result->severity >= ERROR_SEV && result->displayed < DIALOG_BOX)
        result->show(DIALOG_BOX);
}

int32_t AskNodeValue_vn(bnode* node, double* value, bool acceptundefined, const char* prefix) {
    double lowest = NEG_INFINITY_DBL, highest = INFINITY_DBL;
    node->var.ValueRange(&lowest, &highest);
    char title[TITLE_CHARS + 1];
    PrintNodeTitle_bn(node, title, TITLE_CHARS);
    const char* units = node->var.units ? node->var.UnitsShortName() : nullptr;
    int32_t digits = 5;
    // The prompt works on a copy, which keeps the caller's value unchanged when the user cancels.
    double asked = *value;
    if (!AskNumber_fc(&asked, &digits, lowest, highest, acceptundefined, "%s'%s'%s%s", prefix ? prefix : "", title,
                      units ? " in " : "", units ? units : ""))
        return -1;
    *value = asked;
    return 0;
}
