// Validators of names, tables and levels. Reports are made with makeerror_sy (recorded,
// not shown); a repair edits the value in place and records how in the report's fix state.
// No validator reads past the array it is given or past the length the record keeps.
#include "NetModel/ModelReports.h"
#include "NetModel/Validators.h"

#include "NetModel/Potential.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/TableLayout.h"
#include "NetModel/KindNames.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/Relation.h"
#include "NetModel/Variable.h"

namespace {

// Room for the text of one parent configuration: 63 characters a parent and the NUL.
constexpr size_t CONDITION_ROOM_PER_PARENT = 63;

// Process-wide number of the next "FixNet" name.
int64_t fixnetcounter = 1;

void SetFixState(rept* report, int32_t fixstate) {
    if (report && !report->IsPermanent()) report->fixstate = fixstate;
}

// Keeps the first error report of a walk, or else the last report made.
class WorstReport {
  public:
    void note(rept* report) {
        if (!report) return;
        if (worst_ && worst_->severity >= ERROR_SEV) return;
        worst_ = report;
    }
    rept* worst() const { return worst_; }

  private:
    rept* worst_ = nullptr;
};

const char* DiscreteWord(int32_t discrete) {
    if (discrete < 0 || discrete >= NUM_DISCRETENESS_NAMES_bn) discrete = UNKNOWN_DISCRETE;
    return DiscretenessNames_bn[discrete];
}

const char* NodeNameText(const bnode* node) {
    return node && realblock_ut(node->var.name) ? node->var.name : "";
}

// ---- Condition texts ----

// The text of a configuration of the nodes of `list`: "name=state" for each node, comma
// separated (the state's name, else its number), each node named by
// nameof(index, scratch of MAX_NAME_LEN_SY + 1 bytes).
template <typename NameOf>
std::vector<char> ConfigurationText(const bndlist& list, const intstate* states, NameOf nameof) {
    std::vector<char> text(CONDITION_ROOM_PER_PARENT * static_cast<size_t>(list.count) + 1);
    char* out = text.data();
    char* const end = text.data() + text.size();
    *out = '\0';
    for (int32_t i = 0; i < list.count && out < end; ++i) {
        const bnode* node = list.items[i];
        char scratch[MAX_NAME_LEN_SY + 1];
        const char* name = nameof(i, scratch);
        const intstate st = states[i];
        const char* const* statenames = node ? node->var.states : nullptr;
        const bool named = realblock_ut(statenames) && st >= 0 && st < node->var.numstates &&
                           realblock_ut(statenames[st]);
        int written = named ? std::snprintf(out, static_cast<size_t>(end - out), "%s%s=%s",
                                            i ? "," : "", name, statenames[st])
                            : std::snprintf(out, static_cast<size_t>(end - out), "%s%s=%ld",
                                            i ? "," : "", name, static_cast<long>(st));
        if (written < 0) break;
        out += written;
    }
    return text;
}

// A configuration of the nodes of a list under their own names.
std::vector<char> ListConditionText(const bndlist& list, const intstate* states) {
    return ConfigurationText(list, states,
                             [&list](int32_t i, char*) { return NodeNameText(list.items[i]); });
}

// A parent configuration of a node, the parents under the names their links are shown by.
std::vector<char> ParentConditionText(const bnode* node, const intstate* states) {
    return ConfigurationText(node->preds, states, [node](int32_t i, char* scratch) {
        return PrintInputName_bn(i, node, scratch);
    });
}

// Walks the configurations of `list` in table order (last node fastest).
class ConfigWalk {
  public:
    explicit ConfigWalk(const bndlist& list)
        : list_(list), states_(static_cast<size_t>(list.count) + 1, 0) {}
    const intstate* states() const { return states_.data(); }
    void next() { NextConfig_bn(states_.data(), list_); }

  private:
    const bndlist& list_;
    std::vector<intstate> states_;
};

bool UserAborted() {
    return abortstate_ut == USER_ABORT;
}

// ---- Name repair ----

// Replaces the text in the slot by `fresh`, freeing an old text of its own.
void ReplaceText(char** slot, char* fresh) {
    if (realblock_ut(*slot)) freemem_ut(*slot);
    *slot = fresh;
}

bool IsMissingOrEmpty(const char* name) {
    return !realblock_ut(name) || name[0] == '\0';
}

// An array of `count` names in place of a missing one; NULL for no names.
char** EnsureNameArray(char** names, int32_t count) {
    if (realblock_ut(names)) return names;
    if (count <= 0) return nullptr;
    return static_cast<char**>(newzeromem_ut(static_cast<size_t>(count), sizeof(char*)));
}

// Filled-in names may repeat names already there: later repeats are renamed.
void RenameRepeats(char** names, int32_t count) {
    if (names) checknames(names, count, NAMES_REPEATED, nullptr, 0, true);
}

char* DefaultStateName(int32_t state) {
    char text[32];
    std::snprintf(text, sizeof text, "state%ld", static_cast<long>(state));
    return newstr_ut(text);
}

// The name a link without a name of its own is shown under, blanks turned into '_'.
char* DefaultLinkName(const bnode* bnd, int32_t predn) {
    char scratch[MAX_NAME_LEN_SY + 1];
    char text[MAX_NAME_LEN_SY + 1];
    strcpyend_ut(text, sizeof text, PrintInputName_bn(predn, bnd, scratch));
    for (char* c = text; *c; ++c)
        if (*c == ' ' || *c == '\t') *c = '_';
    return newstr_ut(text);
}

// Whether another entry of names[0..count) than `self` equals name.
bool NameUsedElsewhere(const char* name, const char* const* names, int32_t count,
                       int32_t self) {
    for (int32_t i = 0; i < count; ++i)
        if (i != self && realblock_ut(names[i]) && std::strcmp(names[i], name) == 0)
            return true;
    return false;
}

int32_t UniquenessBits(bool clash, char* buffer) {
    if (!clash) return 0;
    if (buffer && buffer[0] == '\0') std::snprintf(buffer, NAME_REASON_LEN_bn, "is not unique");
    return NAMES_REPEATED;
}

// ---- Levels ----

// The length levels need: one value a state, or the thresholds of the states' intervals.
int32_t RequiredLevels(int32_t numstates, int32_t discrete) {
    if (discrete == DISCRETE) return numstates;
    return numstates == 0 ? 2 : numstates + 1;
}

// The length the caller gives, or that of the allocator block holding the levels.
int64_t LevelsLength(const double* levels, int32_t count) {
    if (count != -1) return count;
    return static_cast<int64_t>(blocksize_ut(levels) / sizeof(double));
}

rept* UndefinedLevelReport(int32_t index, int32_t length, int32_t discrete) {
    char ordinal[BUF_ordinal_to_str];
    if (discrete == DISCRETE)
        return makeerror_sy(ERROR_SY(modelreport::StateValueUndefined),
                            ordinalof_sy(index, ordinal));
    if (index == length - 1)
        return makeerror_sy(ERROR_SY(modelreport::LevelEndUndefined));
    return makeerror_sy(ERROR_SY(modelreport::LevelStartUndefined),
                        ordinalof_sy(index, ordinal));
}

// The first undefined level, or infinite state value of a discrete variable. A value that
// is no number, or the machine's own infinity (no special value: a client's double can hold
// either), is as undefined or as infinite as the special values are.
rept* CheckLevelValues(const double* levels, int32_t length, int32_t discrete) {
    for (int32_t i = 0; i < length; ++i) {
        if (levels[i] == UNDEF_DBL || std::isnan(levels[i])) return UndefinedLevelReport(i, length, discrete);
        const bool infinite = levels[i] == INFINITY_DBL || levels[i] == NEG_INFINITY_DBL || std::isinf(levels[i]);
        if (discrete == DISCRETE && infinite) {
            char ordinal[BUF_ordinal_to_str];
            return makeerror_sy(ERROR_SY(modelreport::StateValueInfinite),
                                ordinalof_sy(i, ordinal));
        }
    }
    return nullptr;
}

// Ordered levels run one way throughout, equal neighbours allowed.
rept* CheckLevelOrder(const double* levels, int32_t length) {
    if (length < 2) return nullptr;
    const bool ascending = !(levels[0] > levels[length - 1]);
    for (int32_t i = 0; i + 1 < length; ++i) {
        const bool against = ascending ? levels[i] > levels[i + 1] : levels[i] < levels[i + 1];
        if (against)
            return makeerror_sy(ERROR_SY(modelreport::LevelsOutOfOrder),
                                ascending ? "ascend" : "descend", static_cast<long>(i), levels[i],
                                static_cast<long>(i + 1), levels[i + 1]);
    }
    return nullptr;
}

// ---- Real function tables ----

// A real table entry as a value: the infinity markers become their double twins; the
// other markers (undefined, impossible …) are no values and give false.
bool EntryValue(float entry, double* value) {
    if (entry == INFINITY_FLT) {
        *value = INFINITY_DBL;
        return true;
    }
    if (entry == NEG_INFINITY_FLT) {
        *value = NEG_INFINITY_DBL;
        return true;
    }
    if (entry < SPECIAL_LIMIT_FLT) return false;
    *value = entry;
    return true;
}

// Moves the range bound `bound` of the node's levels to `value`: the first level when it
// holds the bound, else the last threshold.
void MoveRangeBound(Variable& var, double bound, double value) {
    const int32_t last = var.numstates < 1 ? 1 : var.numstates;
    if (var.levels[0] == bound)
        var.levels[0] = value;
    else
        var.levels[last] = value;
}

rept* RealOutOfRangeReport(double entry, const bnode* node, bool named, bool below,
                           double bound, const intstate* states) {
    const std::vector<char> condition = ParentConditionText(node, states);
    const char* side = below ? "lower" : "higher";
    const char* end = below ? "lowest" : "highest";
    if (named)
        return makeerror_sy(ERROR_SY(modelreport::NamedFuncRealOutOfRange),
                            "functable", "node", NodeNameText(node), entry, side, end, bound,
                            condition.data());
    return makeerror_sy(ERROR_SY(modelreport::FuncRealOutOfRange),
                        "functable", entry, side, end, bound, condition.data());
}

}  // namespace

// ---- Names ----

rept* CheckNetName_bn(char** nameslot, const bnet* net, bool repair) {
    (void)net;
    char reason[NAME_REASON_LEN_bn];
    const int32_t bits = checkname(*nameslot, SINGLE_NAME_BITS, reason, repair);
    if (!bits) return nullptr;
    rept* report = makeerror_sy(ERROR_SY(modelreport::NodeNameBad), reason);
    if (repair) {
        if (IsMissingOrEmpty(*nameslot)) {
            char fresh[32];
            std::snprintf(fresh, sizeof fresh, "FixNet%ld", static_cast<long>(fixnetcounter++));
            ReplaceText(nameslot, newstr_ut(fresh));
        }
        SetFixState(report, WAS_PATCHED);
    }
    return report;
}

int32_t CheckNodeName_bn(char* name, const bnode* node, char* buffer, bool repair) {
    int32_t bits = checkname(name, SINGLE_NAME_BITS, buffer, repair);
    if (!realblock_ut(name) || !node) return bits;
    const bnode* other = FindNodeNamed_bn(name, node->innet);
    if (other && other != node) {
        if (buffer)
            std::snprintf(buffer, NAME_REASON_LEN_bn, "'%.*s' is the name of another node",
                          MAX_NAME_LEN_SY + 1, name);
        bits |= NAMES_REPEATED;
    }
    return bits;
}

namespace {

// The net's name table is keyed by the text of each node's name, so a repair that rewrites
// the text (in place, or anew for an empty one) takes the node's entry out first; the caller
// puts it back under the new text. Answers the table it was taken from, else none.
symtab_sy* unlistforrepair(char* name, bnode* node) {
    constexpr int32_t REWRITTEN = NAME_TOO_LONG | NAME_ILLEGAL_CHAR | NAME_NOT_ALPHA_START | NAME_EMPTY;
    symtab_sy* table = node && node->innet ? node->innet->nametable : nullptr;
    if (!table || !realblock_ut(name) || !checkname(name, REWRITTEN, nullptr, false))
        return nullptr;
    return removesymobj_sy(table, name, node) ? table : nullptr;
}

}  // namespace

rept* CheckNodeNameField_bn(char** nameslot, bnode* node, bool repair) {
    char reason[NAME_REASON_LEN_bn];
    symtab_sy* unlisted = repair ? unlistforrepair(*nameslot, node) : nullptr;
    const int32_t bits = CheckNodeName_bn(*nameslot, node, reason, repair);
    if (!bits) return nullptr;
    rept* report = makeerror_sy(ERROR_SY(modelreport::NetNameBad), reason);
    if (repair) {
        if (IsMissingOrEmpty(*nameslot)) {
            const bnet* net = node ? node->innet : nullptr;
            ReplaceText(nameslot, UniqueNodeName_bn("Fix", net, net ? 2 : 9));
        }
        if (unlisted) insertsym_sy(unlisted, *nameslot, node, false);
        // A name that another node has is not changed here, so it is not patched.
        if (CheckNodeName_bn(*nameslot, node, nullptr, false) == 0)
            SetFixState(report, WAS_PATCHED);
    }
    return report;
}

int32_t CheckStateNames_bn(char** names, int32_t count, char* buffer, bool repair) {
    return checknames(names, count, ~NAMES_MISSING, buffer, NAME_REASON_LEN_bn, repair);
}

int32_t CheckLinkNames_bn(char** names, int32_t count, char* buffer, bool repair) {
    return checknames(names, count, ~(NAMES_MISSING | NAME_MISSING), buffer, NAME_REASON_LEN_bn,
                      repair);
}

rept* CheckStateNamesField_bn(char*** namesslot, int32_t count, bnode* node, bool repair) {
    (void)node;
    char reason[NAME_REASON_LEN_bn];
    if (CheckStateNames_bn(*namesslot, count, reason, repair) == 0) return nullptr;
    rept* report = makeerror_sy(ERROR_SY(modelreport::StateNamesBad), reason);
    if (repair) {
        char** names = EnsureNameArray(*namesslot, count);
        for (int32_t i = 0; names && i < count; ++i)
            if (!names[i]) names[i] = DefaultStateName(i);
        RenameRepeats(names, count);
        *namesslot = names;
        SetFixState(report, WAS_COVERED_UP);
    }
    return report;
}

rept* CheckLinkNamesField_bn(rel* relation, int32_t count, bnode* bnd, bool fix) {
    if (ASSERT_GIVES_UP_SY(bnd || !fix)) return nullptr;
    if (!bnd) fix = false;
    char reason[NAME_REASON_LEN_bn];
    if (CheckLinkNames_bn(relation->inputs, count, reason, fix) == 0) return nullptr;
    rept* report = makeerror_sy(ERROR_SY(modelreport::LinkNamesBad), reason);
    if (fix) {
        char** names = EnsureNameArray(relation->inputs, count);
        relation->inputs = names;
        // The printed names read the node's own link names, which are now these; another
        // relation's missing names stay missing, as link names may be.
        if (relation == &bnd->rel)
            for (int32_t i = 0; names && i < count && i < bnd->preds.num(); ++i)
                if (!names[i]) names[i] = DefaultLinkName(bnd, i);
        RenameRepeats(names, count);
        SetFixState(report, WAS_COVERED_UP);
    }
    return report;
}

int32_t CheckStateName_bn(char* name, const bnode* bnd, intstate state, int32_t skip,
                          char* buffer) {
    if (buffer) buffer[0] = '\0';
    if (!bnd || !(0 <= state && state < bnd->var.numstates)) {
        ASSERT_FAILED_SY("0 <= state && state < bnd->var.numstates");
        return -1;
    }
    int32_t bits = checkname(name, SINGLE_NAME_BITS & ~skip, buffer, false);
    char* const* states = bnd->var.states;
    if (realblock_ut(name) && realblock_ut(states) && !(skip & NAMES_REPEATED))
        bits |= UniquenessBits(NameUsedElsewhere(name, states, bnd->var.numstates, state),
                               buffer);
    return bits;
}

int32_t CheckLinkName_bn(char* name, const bnode* bnd, int32_t predn, int32_t skip,
                         char* buffer) {
    if (buffer) buffer[0] = '\0';
    if (!bnd || !(0 <= predn && predn < bnd->preds.num())) {
        ASSERT_FAILED_SY("0 <= predn && predn < bnd->preds.num()");
        return -1;
    }
    int32_t bits = checkname(name, SINGLE_NAME_BITS & ~skip, buffer, false);
    if (!realblock_ut(name) || !realblock_ut(bnd->rel.inputs) || (skip & NAMES_REPEATED))
        return bits;
    bool clash = false;
    for (int32_t i = 0; i < bnd->preds.num() && !clash; ++i) {
        const char* other = i == predn ? nullptr : PredName_bn(i, bnd);
        clash = realblock_ut(other) && std::strcmp(other, name) == 0;
    }
    return bits | UniquenessBits(clash, buffer);
}

// ---- Tables ----

rept* CheckProbTable_bn(float* table, const bndlist& family, bool current, bool named,
                        bool repair, bool quietrepair, bool ignorezerosums,
                        bool ignorenegatives, bool* hasundefs) {
    if (hasundefs) *hasundefs = false;
    ASSERT_OR_RETURN_SY(family.num() >= 1, nullptr);
    const bnode* node = family.items[family.count - 1];
    if (!realblock_ut(table)) {
        if (named)
            return makeerror_sy(ERROR_SY(modelreport::NamedProbsMissing), "probs", "node",
                                NodeNameText(node));
        return makeerror_sy(ERROR_SY(modelreport::ProbsMissing), "probs");
    }
    int32_t ignored = 0;
    if (ignorezerosums) ignored |= PROB_SUM_ZERO;
    if (ignorenegatives) ignored |= PROB_UNDEF;
    if (!current) ignored |= PROB_SUM_NOT_ONE | PROB_ABOVE_ONE;

    bndlist parents;  // a view of the family without the node
    parents.items = family.items;
    parents.count = parents.capacity = family.count - 1;
    const int32_t m = node->var.numstates;
    const int rows = NumProduct(parents);
    WorstReport result;
    ConfigWalk walk(parents);
    for (int r = 0; r < rows && m > 0 && !UserAborted(); ++r, walk.next()) {
        float* row = table + static_cast<size_t>(r) * static_cast<size_t>(m);
        const int32_t flags = repair || quietrepair
                                  ? FixProbVector_bn(row, m, quietrepair ? RenormaliseUnlessPrinted_bn(row, m) : 0)
                                  : ProbVectorFlags_bn(row, m);
        if ((flags & PROB_UNDEF) && hasundefs) *hasundefs = true;
        const int32_t bad = flags & ~ignored;
        if (!bad) continue;
        char flagstext[PROB_FLAGS_TEXT_LEN];
        ProbFlagsText_bn(bad, false, flagstext, sizeof flagstext);
        const std::vector<char> condition = ListConditionText(parents, walk.states());
        rept* report =
            named ? makeerror_sy(ERROR_SY(modelreport::NamedProbsBad), "probs", "node",
                                 NodeNameText(node), flagstext, NodeNameText(node),
                                 condition.data())
                  : makeerror_sy(ERROR_SY(modelreport::ProbsBad), "probs", flagstext,
                                 NodeNameText(node), condition.data());
        if (repair) SetFixState(report, WAS_COVERED_UP);
        result.note(report);
    }
    return result.worst();
}

rept* CheckPotProbs(Potential& pot, bool current, bool named, bool repair, bool quietrepair,
                    bool ignorezerosums, bool ignorenegatives, bool* hasundefs) {
    return CheckProbTable_bn(pot.table, pot.nodes, current, named, repair, quietrepair,
                             ignorezerosums, ignorenegatives, hasundefs);
}

rept* CheckFuncStates_bn(intstate* table, const bnode* node, bool named, bool repair) {
    if (!realblock_ut(table)) {
        if (named)
            return makeerror_sy(ERROR_SY(modelreport::NamedFuncStatesMissing), "functable", "node",
                                NodeNameText(node));
        return makeerror_sy(ERROR_SY(modelreport::FuncStatesMissing), "functable");
    }
    const int32_t numstates = node->var.numstates;
    const int rows = NumProduct(node->preds);
    WorstReport result;
    ConfigWalk walk(node->preds);
    for (int r = 0; r < rows && !UserAborted(); ++r, walk.next()) {
        const intstate entry = table[r];
        if (entry >= IMPOSS_STATE && entry < numstates) continue;
        const std::vector<char> condition = ParentConditionText(node, walk.states());
        rept* report;
        if (entry < IMPOSS_STATE)
            report = named ? makeerror_sy(ERROR_SY(modelreport::NamedFuncStateNegative),
                                          "functable", "node", NodeNameText(node),
                                          static_cast<long>(entry), condition.data())
                           : makeerror_sy(ERROR_SY(modelreport::FuncStateNegative),
                                          "functable", static_cast<long>(entry), condition.data());
        else
            report = named ? makeerror_sy(ERROR_SY(modelreport::NamedFuncStateTooHigh),
                                          "functable", "node", NodeNameText(node),
                                          static_cast<long>(entry), static_cast<long>(numstates - 1),
                                          condition.data())
                           : makeerror_sy(ERROR_SY(modelreport::FuncStateTooHigh),
                                          "functable", static_cast<long>(entry),
                                          static_cast<long>(numstates - 1), condition.data());
        if (repair) {
            table[r] = 0;
            SetFixState(report, WAS_COVERED_UP);
        }
        result.note(report);
    }
    return result.worst();
}

rept* CheckFuncReals_bn(float* table, bnode* node, bool named, bool repair) {
    if (!realblock_ut(table)) {
        if (named)
            return makeerror_sy(ERROR_SY(modelreport::NamedFuncRealsMissing), "functable",
                                "node", NodeNameText(node));
        return makeerror_sy(ERROR_SY(modelreport::FuncRealsMissing), "functable");
    }
    if (node->var.discrete != CONTINUOUS) {
        // Only the node's own table is freed: another one still belongs to its caller.
        const bool freed = repair && table == node->rel.realfunctable;
        if (freed) {
            freemem_ut(node->rel.realfunctable);
            node->rel.realfunctable = nullptr;
            node->rel.chance = UNKNOWN_CHANCE;
        }
        rept* report = makeerror_sy(ERROR_SY(modelreport::FuncRealsOfDiscrete),
                                    "node", NodeNameText(node), "functable");
        if (freed) SetFixState(report, WAS_FIXED);
        return report;
    }
    if (!node->var.HasReadableLevels()) return nullptr;
    double low, high;
    node->var.ValueRange(&low, &high);
    const int rows = NumProduct(node->preds);
    WorstReport result;
    ConfigWalk walk(node->preds);
    for (int r = 0; r < rows && !UserAborted(); ++r, walk.next()) {
        double value;
        if (!EntryValue(table[r], &value) || (low <= value && value <= high)) continue;
        const bool below = value < low;
        const double bound = below ? low : high;
        rept* report = RealOutOfRangeReport(value, node, named, below, bound, walk.states());
        if (repair) {
            MoveRangeBound(node->var, bound, value);
            (below ? low : high) = value;
            SetFixState(report, WAS_PATCHED);
        }
        result.note(report);
    }
    return result.worst();
}

// ---- Levels ----

rept* CheckLevels_bn(const double* levels, int32_t count, int32_t numstates, int32_t discrete,
                     int32_t measure) {
    if (numstates < 0) {
        // Going on would take a negative length for the levels.
        ASSERT_SY(numstates >= 0);
        return intfailure_sy;
    }
    if (!realblock_ut(levels)) return makeerror_sy(ERROR_SY(modelreport::LevelsMissing));
    const int32_t required = RequiredLevels(numstates, discrete);
    const int64_t length = LevelsLength(levels, count);
    if (length != required)
        return makeerror_sy(ERROR_SY(modelreport::LevelsWrongCount),
                            static_cast<long>(length), DiscreteWord(discrete),
                            static_cast<long>(numstates), static_cast<long>(required));
    if (rept* report = CheckLevelValues(levels, required, discrete)) return report;
    if (measure == NOMINAL || measure == LOCAL) return nullptr;
    return CheckLevelOrder(levels, required);
}
