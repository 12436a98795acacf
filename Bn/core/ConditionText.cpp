// Condition texts. Numbers are written in the "C" locale so that the texts read the same
// whatever the desktop's locale.

#include "Bn/core/ConditionText.h"

#include <cstring>

#include "Basic/CharBuf.h"
#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "Bn/core/ProbPrint.h"
#include "NetModel/StateNames.h"

namespace {

void appendnumber(CharBuf* out, double x) {
    char text[40];
    formatc_sy(text, sizeof text, "%g", x);
    out->append(text);
}

void appendunits(CharBuf* out, const Variable& var) {
    const char* units = var.UnitsShortName();
    if (units) out->append(units);
}

// The pointer can hold the marker NADDR instead of an array, so it is compared with that as well
// as with null before an element is read.
bool hasstatenames(const Variable& var) { return var.states && static_cast<void*>(var.states) != NADDR; }

// A state name with a nonzero boolean code shortens the condition to a sign and the variable's
// name: for Rain a positive code gives "+Rain" and a negative one "-Rain".
void appendnamedstate(CharBuf* out, const char* name, const char* statename) {
    int code = BooleanWordCode_bn(statename);
    if (code != 0)
        out->appendf("%c%s", code > 0 ? '+' : '-', name);
    else
        out->appendf("%s=%s", name, statename);
}

// The interval of a discretised continuous variable: levels[state] .. levels[state + 1].
void appendinterval(CharBuf* out, const char* name, const Variable& var, intstate state) {
    double low = var.levels[state], high = var.levels[state + 1];
    // An infinity of either sign makes an end open: levels 2 and infinity print "2<X", minus
    // infinity and 5 print "X<5".
    bool openlow = low == NEG_INFINITY_DBL || low == INFINITY_DBL;
    bool openhigh = high == INFINITY_DBL || high == NEG_INFINITY_DBL;
    if (openlow && openhigh) {
        out->appendf("%s=any-value", name);
    } else if (openhigh) {
        appendnumber(out, low);
        appendunits(out, var);
        out->appendf("<%s", name);
    } else if (openlow) {
        out->appendf("%s<", name);
        appendnumber(out, high);
        appendunits(out, var);
    } else {
        // The lower end is closed unless the level before equals it. With levels 0, 2, 2, 5, state
        // 1 prints "2<=X<2" and state 2 prints "2<X<5". State 0 is tested first because no level
        // comes before it.
        bool closedlow = state == 0 || low != var.levels[state - 1];
        appendnumber(out, low);
        out->appendf(closedlow ? "<=%s<" : "<%s<", name);
        appendnumber(out, high);
        appendunits(out, var);
    }
}

void appendconditions(CharBuf* out, const intstate* states, int32_t count,
                      const bnode* const* nodes, const bnode* owner) {
    // One scratch buffer serves the whole list, because a name is appended before the next one is
    // asked for.
    char scratch[MAX_NAME_LEN_SY + 1];
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) out->push(',');
        if (owner)
            PrintVarCondition_bn(nodes[i], PrintInputName_bn(i, owner, scratch), states[i], out);
        else
            PrintNodeCondition_bn(nodes[i], states[i], out);
    }
}

}  // namespace

void PrintVarCondition_bn(const bnode* node, const char* name, intstate state, CharBuf* out) {
    if (!name) name = node && node->var.name ? node->var.name : "Var";
    if (state < 0) {
        const char* word = state == UNDEF_STATE ? "@undef" : state == IMPOSS_STATE ? "@imposs" : nullptr;
        if (word)
            out->appendf("%s=%s", name, word);
        else
            out->appendf("%s=%d", name, state);
        return;
    }
    if (!node) {
        out->appendf("%s=%d", name, state);
        return;
    }
    const Variable& var = node->var;
    // The branches below index states[state] and levels[state + 1], so a state past the range ends
    // here with nothing appended.
    if (state >= var.numstates) {
        ASSERT_FAILED_SY("st < bnd->var.numstates");
        return;
    }
    if (hasstatenames(var) && var.states[state]) {
        appendnamedstate(out, name, var.states[state]);
    } else if (var.HasReadableLevels() && var.discrete == DISCRETE) {
        out->appendf("%s=", name);
        appendnumber(out, var.levels[state]);
        appendunits(out, var);
    } else if (var.HasReadableLevels()) {
        appendinterval(out, name, var, state);
    } else {
        out->appendf("%s=%d", name, state);
    }
}

void PrintNodeCondition_bn(const bnode* node, intstate state, CharBuf* out) {
    PrintVarCondition_bn(node, nullptr, state, out);
}

// states must hold one entry per parent, in the order of the node's parents.
void ConditionText_bn(const intstate* states, const bnode* node, CharBuf* out) {
    appendconditions(out, states, node->preds.count, node->preds.items, node);
}

void NodeProbText_bn(const bnode* node, intstate state, const intstate* parentstates,
                     CharBuf* out) {
    out->append("P(");
    PrintNodeCondition_bn(node, state, out);
    out->push('|');
    // No owner is passed, so the parents appear under their own names and not the input names.
    // Without parents the text ends in "|)".
    appendconditions(out, parentstates, node->preds.count, node->preds.items, nullptr);
    out->push(')');
}

void BeliefText_bn(double x, bnode* node, int32_t digits, CharBuf* out) {
    bool current = node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid;
    if (!current || FindAncestorDecision_bn(node)) return;
    const int16_t room = static_cast<int16_t>(digits + 1);
    numformat_sy format = beliefformat_bn;
    // The room takes as many significant digits as fit whole, so the last one shown is
    // rounded; a longer text would be cut to the room.
    char text[64];
    // The trial runs without a width limit, to measure the whole text. With digits 4 the room is
    // 5: if the format writes 0.33333, then 0.3333, then 0.333, the last is the first to fit and
    // three digits are kept. When nothing fits, the loop leaves 2 digits and the final call
    // applies the room.
    for (int16_t sig = room; sig > 1; --sig) {
        format.sigdigits = sig;
        format.maxchars = format.width = 0;
        if (std::strlen(formatnum_sy(x, text, sizeof text, format)) <= static_cast<size_t>(room)) break;
    }
    format.maxchars = format.width = room;
    out->append(formatnum_sy(x, text, sizeof text, format));
}
