// Stand-ins of the equation library: no equation can exist, so every equation met is absent.

#include "Misc/EquationServices.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"

namespace {
const char* const SOURCE = "Misc/EquationServices";

rept* notimplemented() { return makeerror_sy(-2195, "that is not yet implemented"); }

bool isequation(const pfunc* eqn) { return eqn && eqn != UNDEF_PTR; }
}  // namespace

void InitEquationLib_pz(bool) {}

void FillEqnContext_bn(bnet*) {}

rept* EvalExprn_pz(const exprn*, eqncontext*, const double*, double*) { return notimplemented(); }

rept* ParseNodeEquation_bn(bnode*, const char*, int32_t, pfunc** parsed) {
    if (parsed) *parsed = nullptr;
    return notimplemented();
}

rept* BindEquationArgs_bn(pfunc*, bnode*) { return notimplemented(); }

pfunc* DupPFunc(const pfunc* parsed) {
    ASSERT_SY(!parsed, SOURCE);
    return nullptr;
}

void FreePFuncFcn(pfunc* parsed) { ASSERT_SY(!parsed, SOURCE); }

exprn* DupExprn_pz(const exprn* expr) {
    ASSERT_SY(!expr, SOURCE);
    return nullptr;
}

void FreeExprn_pz(exprn* expr) { ASSERT_SY(!expr, SOURCE); }

void FreeDelayEqns_pz(pfunc** eqns, int32_t count) {
    if (!eqns) return;
    for (int32_t i = 0; i < count; ++i) ASSERT_SY(!isequation(eqns[i]), SOURCE);
    freemem_ut(eqns);
}

bool EqualDelayEqns_pz(pfunc* const* a, pfunc* const* b, int32_t count) {
    if (!a || !b) return a == b;
    for (int32_t i = 0; i < count; ++i)
        if (isequation(a[i]) != isequation(b[i])) return false;
    return true;
}

void TidyDelayEqns_pz(pfunc**, int32_t) {}
