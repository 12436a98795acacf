// Stand-ins for node equations: no parsed equation can exist yet, so every one met is absent.

#include "Misc/EquationServices.h"

#include "Basic/Error.h"

namespace {
const char* const SOURCE = "Misc/EquationServices";

rept* notimplemented() { return makeerror_sy(-2195, "that is not yet implemented"); }
}  // namespace

void FillEqnContext_bn(bnet*) {}

rept* ParseNodeEquation_bn(bnode*, const char*, int32_t, pfunc** parsed) {
    if (parsed) *parsed = nullptr;
    return notimplemented();
}

rept* BindEquationArgs_bn(pfunc*, bnode*) { return notimplemented(); }

