// Noisy-Or and NoisyMaxTable equation texts and parameters. The texts are built whole in a
// growable buffer; they read back through the equation parser under any locale, since
// the buffer writes numbers in the "C" locale.

#include "Bn/edit/NoisyEqnText.h"

#include <cstring>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/TableEdits.h"
#include "NetModel/expr/Equation.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

// Width of one probability column of a NoisyMaxTable row, and the most blanks one pad
// adds.
constexpr size_t COLUMN_WIDTH = 7;
constexpr size_t MAX_PAD = 80;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

size_t statecount(const bnode* node) { return node->var.numstates > 0 ? static_cast<size_t>(node->var.numstates) : 0; }

// Drops the white space that ends the text.
void trimright(CharBuf* buf) {
    while (!buf->empty() && cisspace_ut(buf->end[-1])) --buf->end;
}

// "   0.2,   0.8,  " : each probability and its comma padded to the next column.
void writerow(const double* row, size_t numstates, CharBuf* buf) {
    buf->append("   ");
    const size_t start = buf->size();
    for (size_t j = 0; j < numstates; ++j) {
        buf->appendf("%g, ", row[j]);
        const size_t column = buf->size() - start;
        const size_t target = COLUMN_WIDTH * (j + 1);
        if (column < target) {
            size_t pad = target - column;
            if (pad > MAX_PAD) pad = MAX_PAD;
            while (pad-- > 0) buf->push(' ');
        }
    }
}

// The slot of preds_self whose value feeds argument `arg` of the node's equation; -1 when
// none does.
int32_t slotofargument(const bnode* node, int32_t arg) {
    const int32_t numslots = node->preds_self.num();
    const int32_t* map = node->rel.argmap;
    if (!map || static_cast<const void*>(map) == NADDR || static_cast<const void*>(map) == UNDEF_PTR)
        return arg >= 0 && arg < numslots ? arg : -1;
    // A map holds one entry per slot; one of another length is not read past its end.
    const size_t entries = blocksize_ut(map) / sizeof(int32_t);
    for (int32_t slot = 0; slot < numslots && static_cast<size_t>(slot) < entries; ++slot)
        if (map[slot] == arg) return slot;
    return -1;
}

// The argument index of a condition that is a variable, plain or under `_not`; -1 else.
int32_t conditionargument(const exprn* e) {
    if (e && e->isFunc() && e->getFunc()->fcn == _not_eqnfunc_pz) {
        const funcexprn* app = e->getFunc();
        if (app->args.num() != 1) {
            ASSERT_FAILED_SY("eqnf->args.num() == 1");
            return -1;
        }
        e = app->args[0];
    }
    return e && e->isVar() ? e->getVar()->index : -1;
}

// Sets the text as the node's equation, then removes its tables.
rept* setequation(bnode* node, CharBuf* buf) {
    char* text = buf->takestr();
    if (!text) return outofmem_sy;
    eqncontext* context = node->innet ? node->innet->eqncontext : nullptr;
    rept* result = ChangeNodeEquation_bn(node, text, context, false);
    if (result && result->severity > WARNING_SEV) return result;
    rept* tables = DeleteNodeTables_bn(node);
    if (tables && tables != noaction_sy && tables->severity > WARNING_SEV) return tables;
    return result;
}

}  // namespace

void FormatNoisyOrEqn_pz(const bnode* node, const double* params, CharBuf* buf) {
    ASSERT_OR_RETURN_SY(node && params && buf);
    WriteEqnHeader_pz(node, 'P', buf);
    buf->append(" = \n");
    buf->appendf("NoisyOrDist (%s, %g,\n", nameof(node), params[0]);
    for (int32_t i = 0; i < node->preds.num(); ++i) buf->appendf("   %s, %g,\n", PredName_bn(i, node), params[i + 1]);
    if (buf->size() < 2 || buf->end[-2] != ',') {
        ASSERT_FAILED_SY("bp[-2] == ','");
        return;
    }
    buf->end[-2] = ')';
}

void FormatNoisyMaxTableEqn_pz(const bnode* node, const double* table, CharBuf* buf, bool withhead,
                               bool skipdefaults) {
    ASSERT_OR_RETURN_SY(node && table && buf);
    const size_t numstates = statecount(node);
    if (withhead) {
        WriteEqnHeader_pz(node, 'P', buf);
        buf->append(" = \n");
    }
    buf->appendf("NoisyMaxTableDist (%s,  %d,\n", nameof(node), node->var.numstates);
    const double* row = table + numstates;  // row 0 is the leak, written last
    char statebuf[STATE_NUM_BUF_bn];
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        const bnode* parent = node->preds[i];
        buf->push('\n');
        for (int32_t s = 0; s < parent->var.numstates; ++s, row += numstates) {
            if (skipdefaults && numstates > 0 && row[0] == 1) continue;
            writerow(row, numstates, buf);
            buf->appendf("     %s == %s,\n", PredName_bn(i, node), StateNumText_bn(s, parent->var.states, statebuf));
        }
    }
    buf->push('\n');
    writerow(table, numstates, buf);
    buf->append("     true,\n");
    trimright(buf);
    if (buf->empty() || buf->end[-1] != ',') {
        ASSERT_FAILED_SY("bp[-1] == ','");
        return;
    }
    buf->end[-1] = ')';
}

rept* SetNoisyOrEqn_pz(bnode* node, const double* params) {
    ASSERT_OR_RETURN_SY(node && params, intfailure_sy);
    CharBuf buf;
    buf.reserve(static_cast<size_t>(node->preds_self.num()) * 99 + 16);
    FormatNoisyOrEqn_pz(node, params, &buf);
    return setequation(node, &buf);
}

rept* SetNoisyMaxTableEqn_pz(bnode* node, const double* table, bool skipdefaults) {
    ASSERT_OR_RETURN_SY(node && table, intfailure_sy);
    CharBuf buf;
    buf.reserve(NoisyMaxTextSize_pz(node) + 1);
    FormatNoisyMaxTableEqn_pz(node, table, &buf, true, skipdefaults);
    return setequation(node, &buf);
}

size_t NoisyMaxTextSize_pz(const bnode* node) {
    ASSERT_OR_RETURN_SY(node, 0);
    const size_t numstates = statecount(node);
    const size_t rows = numstates > 0 ? NumCIParams_pz(node) / numstates : 0;
    return rows * (numstates * 31 + 74) + static_cast<size_t>(node->preds.num()) * 32 + 100;
}

size_t NumCIParams_pz(const bnode* node) {
    ASSERT_OR_RETURN_SY(node, 0);
    size_t rows = 1;
    for (int32_t i = 0; i < node->preds.num(); ++i) rows += statecount(node->preds[i]);
    return rows * statecount(node);
}

void SetDefaultCIParams_pz(const bnode* node, double* table) {
    ASSERT_OR_RETURN_SY(node && table);
    const size_t numstates = statecount(node);
    const size_t count = NumCIParams_pz(node);
    for (size_t j = 0; j < count; ++j) table[j] = j % numstates == 0 ? 1.0 : 0.0;
}

bool ExtractNoisyOrParams_pz(const bnode* node, double* params) {
    ASSERT_OR_RETURN_SY(node && params, false);
    const pfunc* pf = node->rel.pfunc;
    if (!pf || pf->determin || !pf->fcn || !pf->fcn->defn || !NoisyOrDist_eqnfunc_pz) return false;
    const exprn* body = pf->fcn->defn;
    if (!body->isFunc() || body->getFunc()->fcn != NoisyOrDist_eqnfunc_pz) return false;
    const funcexprn* call = body->getFunc();
    const int32_t numargs = call->args.num();
    if (numargs < 2 || numargs % 2 != 0) return false;

    const int32_t numslots = node->preds_self.num();
    const int32_t ownslot = numslots - 1;
    for (int32_t i = 0; i < numslots; ++i) params[i] = 0;
    for (int32_t k = 0; k < numargs; k += 2) {
        const int32_t arg = conditionargument(call->args[k]);
        const exprn* number = call->args[k + 1];
        if (arg < 0 || !number->isNum()) return false;
        const int32_t slot = slotofargument(node, arg);
        if (slot < 0) return false;
        const double p = number->getNum()->value;
        // The first pair is the node's own with the leak; every later one a parent's.
        if (k == 0) {
            if (slot != ownslot) return false;
            params[0] = p;
            continue;
        }
        if (slot == ownslot) return false;
        const int32_t pn = slot + 1;
        if (pn >= numslots) {
            ASSERT_FAILED_SY("pn < bnd.preds_self.num()");
            return false;
        }
        params[pn] = 1 - (1 - params[pn]) * (1 - p);
    }
    return true;
}
