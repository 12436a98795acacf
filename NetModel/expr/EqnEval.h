// Evaluation of expression trees to one double (EvalExprn_pz, declared with the trees in
// NetModel/expr/Equation.h) and printing of trees and defined functions back to equation text.
// Printing never writes past the buffer it is given and always leaves it NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NetModel/expr/Equation.h"

// Writes the tree's text into buf and returns its length, or -1 when the text and its NUL
// do not fit in len bytes. vars names variable nodes (the descriptors of the function
// whose body is printed); parent is the operator whose operand is printed, NULL at the
// top. A NULL tree writes "" and returns 0.
int64_t PrintExprnTree_pz(const exprn* e, const eqnargdesc* vars, const eqncontext* context,
                          const eqnfcn* parent, char* buf, size_t len);
// "name (in1, in2) = body"; -1 when it does not fit.
int64_t PrintEqnFcnDefn_pz(const eqnfcn* fcn, const eqncontext* context, char* buf, size_t len);
// The tree's text (no argument names) as a new string the caller frees.
char* PrintExprn_pz(const exprn* e, const eqncontext* context);
