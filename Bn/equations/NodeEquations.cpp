// Node equations: the net's context of constant values, parsing a node's text against its
// inputs, binding the equation's arguments to the node's slots, preparing, re-parsing and
// evaluating. A map block holds one int per slot of preds_self and its size says how many:
// a map whose size is not the node's present slot count is stale and is never read.

#include "Bn/equations/NodeEquations.h"

#include <cstring>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateValues.h"
#include "Bn/equations/MiscReports.h"
#include "NetModel/expr/EqnParser.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

bool failed(const rept* report) { return report && report->severity > WARNING_SEV; }

int32_t mapcount(const int32_t* map) { return static_cast<int32_t>(blocksize_ut(map) / sizeof(int32_t)); }

// A map made for another parent list (its count differs) is stale.
bool stalemap(const bnode* node) {
    const int32_t* map = node->rel.argmap;
    return map && mapcount(map) != node->preds_self.num();
}

eqncontext* contextof(const bnode* node) {
    if (node->innet && node->innet->eqncontext) return node->innet->eqncontext;
    return RootEqnContext_pz();
}

// The input-variable records of the parser for one node, for the length of one parse;
// they are views of the slots' variables under the names the equation uses.
class nodevarinfos {
  public:
    explicit nodevarinfos(const bnode* node) {
        for (int32_t slot = 0; slot < node->preds_self.num(); ++slot) {
            Variable view = node->preds_self[slot]->var;
            view.name = const_cast<char*>(PredName_bn(slot, node));
            view.borrowed = true;
            VarInfos_pz.append(view);
        }
    }
    ~nodevarinfos() { VarInfos_pz.clear(); }
    nodevarinfos(const nodevarinfos&) = delete;
    nodevarinfos& operator=(const nodevarinfos&) = delete;
};

// The slot an argument name binds to, skipping slots already bound: the node's own name,
// else an input name, else a parent's name. Among the parents' names a slot without an
// input name comes first, as the parser knows it by that name: a parent linked twice,
// once under an input name, otherwise gives its plain name the other link's slot and
// leaves the input name nowhere to bind. -1 for none.
int32_t slotfor(const char* name, const bnode* node, const int32_t* map) {
    if (!name) return -1;
    const int32_t parents = node->preds.num();
    if (std::strcmp(name, nameof(node)) == 0 && map[parents] == -1) return parents;
    char* const* inputs = node->rel.inputs;
    if (inputs)
        for (int32_t slot = 0; slot < parents; ++slot)
            if (map[slot] == -1 && inputs[slot] && std::strcmp(inputs[slot], name) == 0) return slot;
    for (const bool named : {false, true})
        for (int32_t slot = 0; slot < parents; ++slot) {
            const bnode* parent = node->preds[slot];
            if (map[slot] != -1 || (inputs && inputs[slot] != nullptr) != named) continue;
            if (parent && parent->var.name && std::strcmp(parent->var.name, name) == 0) return slot;
        }
    return -1;
}

// Whether the map must be kept: an argument away from its slot, or parents the equation
// leaves out.
bool mapneeded(const int32_t* map, int32_t slots, int32_t numargs, int32_t parents) {
    for (int32_t slot = 0; slot < slots; ++slot)
        if (map[slot] != -1 && map[slot] != slot) return true;
    return numargs < parents;
}

void rewordparsefailure(rept* failure, const bnode* node) {
    remessage_sy(failure, DIALOG_BOX, "problem with equation of node '%s':  %s", nameof(node),
                 failure->text ? failure->text : "");
}

// Parses the node's text in its net's context and binds it; the node keeps the parsed
// form only when both succeed. Parse failures are shown reworded, binding shows its own.
rept* parseandbind(bnode* node) {
    pfunc* parsed = nullptr;
    rept* failure = ParseNodeEquation_bn(node, node->rel.equation, contextof(node), &parsed);
    if (failed(failure)) {
        FreePFunc(parsed);
        rewordparsefailure(failure, node);
        return failure;
    }
    node->rel.pfunc = parsed;
    rept* refused = BindEquationArgs_bn(parsed, node);
    if (failed(refused)) DropParsedEquation_bn(node);
    return refused ? refused : failure;
}
}  // namespace

// ---- The net's context ----

void FillEqnContext_bn(bnet* net) {
    if (!net || net->conxvalid || !net->eqncontext) return;
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        const bnode* node = net->nodes[i];
        if (node->kind != CONSTANT_NODE) continue;
        double value;
        if (node->var.discrete == DISCRETE)
            value = node->finding.state >= 0 ? node->finding.state : UNDEF_STATE;
        else if (node->var.discrete == CONTINUOUS)
            value = node->finding.value;
        else
            continue;
        SetEqnVar_pz(net->eqncontext, nameof(node), value, REUSE_OWN_EQNVAR, &node->var);
    }
    net->conxvalid = true;
}

// ---- Parsing and binding ----

rept* ParseNodeEquation_bn(bnode* node, const char* text, eqncontext* context, pfunc** parsed) {
    if (parsed) *parsed = nullptr;
    if (!node || !text || !parsed) {
        ASSERT_SY(node && text && parsed);
        return intfailure_sy;
    }
    if (!VarInfos_pz.empty()) {
        // Another parse holds the records: filling them would mix two nodes' inputs.
        ASSERT_SY(VarInfos_pz.empty());
        return intfailure_sy;
    }
    if (!context) context = contextof(node);
    const char* end = text;
    rept* failure;
    {
        nodevarinfos infos(node);
        failure = ParseProbEquation_pz(text, context, parsed, &end);
    }
    if (failed(failure)) return failure;
    if (end && !isblankstr_ut(end)) {
        FreePFunc(*parsed);
        *parsed = nullptr;
        rept* rest = makeerror_sy(ERROR_SY(miscreport::TextAfterEquation), end);
        if (rest) rest->posn = end - text;
        return rest;
    }
    return failure;
}

rept* BindEquationArgs_bn(pfunc* parsed, bnode* node) {
    ASSERT_OR_RETURN_SY(node, intfailure_sy);
    rel& relation = node->rel;
    if (!parsed || !parsed->fcn) {
        freemem_ut(relation.argmap);
        relation.argmap = nullptr;
        return noaction_sy;
    }
    const eqnfcn* fcn = parsed->fcn;
    const int32_t slots = node->preds_self.num();
    const int32_t numargs = fcn->numargs > 0 ? fcn->numargs : 0;
    int32_t* map = newarray_ut<int32_t>(static_cast<size_t>(slots > 0 ? slots : 1));
    for (int32_t slot = 0; slot < slots; ++slot) map[slot] = -1;
    for (int32_t arg = 0; arg < numargs; ++arg) {
        const char* name = fcn->args[arg].name;
        const int32_t slot = slotfor(name, node, map);
        if (slot < 0) {
            freemem_ut(map);
            return showerror_sy(ERROR_SY(miscreport::UnknownArgument),
                                nameof(node), name ? name : "");
        }
        map[slot] = arg;
    }
    freemem_ut(relation.argmap);
    relation.argmap = nullptr;
    if (mapneeded(map, slots, numargs, node->preds.num()))
        relation.argmap = map;
    else
        freemem_ut(map);
    return nullptr;
}

const double* MapEqnArgs_bn(const double* values, const int32_t* map, int32_t length, double* buffer) {
    if (!map) return values;
    for (int32_t arg = 0; arg < length; ++arg) buffer[arg] = UNDEF_DBL;
    const int32_t slots = mapcount(map);
    for (int32_t slot = 0; slot < slots; ++slot) {
        const int32_t argn = map[slot];
        if (argn == -1) continue;
        if (!(-1 <= argn && argn < length)) {
            // Writing there would land outside the buffer.
            ASSERT_SY(-1 <= argn && argn < length);
            continue;
        }
        buffer[argn] = values[slot];
    }
    return buffer;
}

void DropParsedEquation_bn(bnode* node) {
    if (!node) return;
    FreePFunc(node->rel.pfunc);
    node->rel.pfunc = nullptr;
    freemem_ut(node->rel.argmap);
    node->rel.argmap = nullptr;
}

void RebindNodeEquation_bn(bnode* node) {
    if (!node) return;
    freemem_ut(node->rel.argmap);
    node->rel.argmap = nullptr;
    if (node->rel.pfunc && failed(BindEquationArgs_bn(node->rel.pfunc, node))) DropParsedEquation_bn(node);
}

rept* PrepareNodeEquation_bn(bnode* node) {
    if (!node || !node->innet) {
        ASSERT_SY(node && node->innet);
        return intfailure_sy;
    }
    FillEqnContext_bn(node->innet);
    if (stalemap(node)) DropParsedEquation_bn(node);
    rel& relation = node->rel;
    if (relation.pfunc) {
        if (relation.argmap) return nullptr;
        rept* refused = BindEquationArgs_bn(relation.pfunc, node);
        if (failed(refused)) DropParsedEquation_bn(node);
        return refused;
    }
    freemem_ut(relation.argmap);
    relation.argmap = nullptr;
    if (!relation.equation)
        return showerror_sy(ERROR_SY(miscreport::NoEquation), nameof(node));
    return parseandbind(node);
}

void ParseNetEquations_bn(bnet* net) {
    if (!net) return;
    FillEqnContext_bn(net);
    for (int32_t i = 0; i < net->nodes.num(); ++i) {
        if (abortstate_ut == USER_ABORT) return;
        bnode* node = net->nodes[i];
        if (stalemap(node)) DropParsedEquation_bn(node);
        if (node->rel.equation && !node->rel.pfunc) parseandbind(node);
    }
}

rept* ReparseNodeEquation_bn(bnode* node) {
    ASSERT_OR_RETURN_SY(node, intfailure_sy);
    DropParsedEquation_bn(node);
    if (!node->rel.equation) return noaction_sy;
    rept* report = PrepareNodeEquation_bn(node);
    return failed(report) ? report : nullptr;
}

rept* ReparseNodeEquations_bn(const bndlist& nodes) {
    rept* first = nullptr;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        rept* report = ReparseNodeEquation_bn(nodes[i]);
        if (!first && failed(report)) first = report;
    }
    return first;
}

// ---- Evaluation ----

int EvalNodeFunction_bn(bnode* node, eqncontext* context, const double* slotvalues, double* value) {
    const pfunc* parsed = node ? node->rel.pfunc : nullptr;
    if (!parsed || !parsed->fcn || !parsed->determin || stalemap(node)) {
        ASSERT_SY(parsed && parsed->fcn && parsed->determin && !stalemap(node));
        *value = UNDEF_DBL;
        return -11;
    }
    const int32_t numargs = parsed->fcn->numargs > 0 ? parsed->fcn->numargs : 0;
    // Only a map needs a buffer; without one the slot values are the arguments.
    std::vector<double> buffer(node->rel.argmap ? static_cast<size_t>(numargs) + 1 : 0);
    const double* args = MapEqnArgs_bn(slotvalues, node->rel.argmap, numargs, buffer.data());
    double result = UNDEF_DBL;
    EvalProbEqnRow_pz(parsed, context ? context : contextof(node), args, &result);
    *value = result;
    // The evaluator has shown why there is no value.
    if (result == ERROR_DBL || result == UNDEF_DBL) return -11;

    const Variable& var = node->var;
    CharBuf input;
    if (!var.IsContinuous()) {
        const int state = roundtoint_ut(result);
        if (state < 0 || state >= var.numstates) {
            PrintParentConditions_bn(slotvalues, node, &input);
            showerror_sy(ERROR_SY(miscreport::StateNumberOutOfRange),
                         nameof(node), var.numstates - 1, state, input.c_str());
            return -1;
        }
        *value = state;
        return 0;
    }
    if (var.HasReadableLevels()) {
        double lowest, highest;
        var.ValueRange(&lowest, &highest);
        if (result < lowest || result > highest) {
            PrintParentConditions_bn(slotvalues, node, &input);
            showerror_sy(ERROR_SY(miscreport::ValueOutsideRanges),
                         nameof(node), result, lowest, highest, input.c_str());
            return -1;
        }
    }
    return 0;
}

namespace {
// One double per slot in *values, the node's own slot UNDEF_DBL (a definition may name
// the output among its inputs; nothing gives it a value here).
double* slotvector(bnode* node, double** values) {
    const int32_t slots = node->preds_self.num();
    *values = static_cast<double*>(ensuremem_ut(*values, static_cast<size_t>(slots) * sizeof(double)));
    (*values)[slots - 1] = UNDEF_DBL;
    return *values;
}
}  // namespace

int GatherParentValues_bn(bnode* node, double** values) {
    double* slots = slotvector(node, values);
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        bnode* parent = node->preds[i];
        if (parent->var.IsContinuous()) {
            slots[i] = parent->curvalue;
            continue;
        }
        if (parent->state39 == UNDEF_STATE) {
            // Only a state the parent has becomes its current state.
            const intstate state = ValueToState_bn(parent->curvalue, parent, 0);
            if (state < 0) return -1;
            parent->state39 = state;
        }
        slots[i] = parent->state39;
    }
    return 0;
}

bool GatherParentCalcValues_bn(bnode* node, double** values) {
    double* slots = slotvector(node, values);
    bool all = true;
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        const bnode* parent = node->preds[i];
        if (parent->var.IsContinuous()) {
            slots[i] = parent->calcval.value;
            all = all && slots[i] != UNDEF_DBL;
        } else {
            slots[i] = parent->calcval.state;
            all = all && parent->calcval.state >= 0;
        }
    }
    return all;
}

namespace {

bool iswordchar(char c) { return cisalnum_ut(c) || c == '_'; }

// The end of the quoted text that starts at `open` (after its closing quote, or the end
// of the text when it is never closed).
const char* quotedend(const char* open) {
    const char* p = open + 1;
    while (*p && *p != *open) ++p;
    return *p ? p + 1 : p;
}

}  // namespace

char* RenameInEquationText_bn(const char* text, const char* oldname, const char* newname) {
    if (!text || !oldname || !*oldname || !newname) return nullptr;
    const size_t oldlength = std::strlen(oldname);
    std::string renamed;
    bool changed = false;
    const char* p = text;
    while (*p) {
        if (*p == '"' || *p == '\'') {
            const char* end = quotedend(p);
            renamed.append(p, end);
            p = end;
        } else if (iswordchar(*p)) {
            const char* end = p;
            while (iswordchar(*end)) ++end;
            const bool match = static_cast<size_t>(end - p) == oldlength && std::strncmp(p, oldname, oldlength) == 0;
            renamed.append(match ? newname : std::string(p, end));
            changed = changed || match;
            p = end;
        } else {
            renamed += *p++;
        }
    }
    return changed ? newstr_ut(renamed.c_str()) : nullptr;
}

void CollectEquationNodes_bn(const bndlist& nodes, bool withconstants, bndlist* result) {
    result->reserve(result->num() + nodes.num());
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes[i];
        if (!node->rel.equation && !node->rel.pfunc) continue;
        if (node->kind == CONSTANT_NODE && !withconstants) continue;
        result->add(node);
    }
}
