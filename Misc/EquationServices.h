// Stand-ins for the equation library; the equations module replaces them. There is no
// library: nothing to start, no net has an equation context, parsing, binding and
// evaluating give -2195, and copying, freeing, comparing and tidying meet only absent
// equations.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct eqncontext;
struct exprn;
struct pfunc;
struct rept;

void InitEquationLib_pz(bool start);

void FillEqnContext_bn(bnet* net);
rept* EvalExprn_pz(const exprn* expr, eqncontext* context, const double* args, double* value);
rept* ParseNodeEquation_bn(bnode* node, const char* text, int32_t options, pfunc** parsed);
rept* BindEquationArgs_bn(pfunc* parsed, bnode* node);

pfunc* DupPFunc(const pfunc* parsed);
void FreePFuncFcn(pfunc* parsed);
exprn* DupExprn_pz(const exprn* expr);
void FreeExprn_pz(exprn* expr);

// Arrays of `count` delay or persistence equations, any entry absent (or UNDEF_PTR).
void FreeDelayEqns_pz(pfunc** eqns, int32_t count);
bool EqualDelayEqns_pz(pfunc* const* a, pfunc* const* b, int32_t count);
void TidyDelayEqns_pz(pfunc** eqns, int32_t count);

// Reads a node's tables: it comes with the node records.
void BuildSampleBounds_bn(bnode* node);
