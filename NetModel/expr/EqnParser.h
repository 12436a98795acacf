// The equation parser: expression text to trees and function definitions to defined
// records, with every operand's value type checked as it is read. Its state is
// process-wide (one parse at a time): the input-variable records the caller fills, the
// names a definition declares and two flags. Every entry point leaves that state, the scan
// cursor, the punctuation set and the comment character as it found them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NetModel/expr/Equation.h"

struct rept;

// ---------------------------------------------------------------------------------------
// Parse state

// The input-variable records of the parse: the inputs, then the output last. The caller
// fills it before a parse and empties it afterwards; records are usually borrowed views
// (a view's name and arrays belong to someone else), and `clear` frees only what a record
// owns.
struct varinfolist {
    Variable* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    bool empty() const { return count == 0; }
    Variable& operator[](int32_t i) { return items[i]; }
    Variable& last() { return items[count - 1]; }
    // Stores the record as it is (a shallow copy of its fields).
    void append(const Variable& v);
    void clear();
};
extern varinfolist VarInfos_pz;

// Names the definition being parsed declares: the inputs, then the output.
extern char** varnames_mt;
extern int32_t numvars1_mt;
extern int32_t numinputs_mt;
// Off while naming the output inside its own equation is refused.
extern bool outputallowed_mt;
// On while an unknown name becomes a new context entry holding ERROR_DBL.
extern bool declareunknown_mt;

// No current variable: plain names are not read as state names.
constexpr int32_t NO_CURVAR = -1;
// Longest name or operator token read; longer ones are cut.
constexpr int32_t EQN_WORD_LEN = 30;
// Deepest nesting of operands, and of the trees built, that the parser accepts.
constexpr int32_t MAX_EQN_NESTING = 500;

// The record of VarInfos_pz named varnames_mt[index]; NULL for NO_CURVAR or no such record.
Variable* InputVarInfo_pz(int32_t index);
// Appends a copy of name to varnames_mt and returns its index.
int32_t DeclareEqnVarName_pz(const char* name);
// Frees varnames_mt and zeroes its count and numinputs_mt.
void FreeEqnVarNames_pz();

// Points the scan cursor at text with the parser's punctuation set (every ASCII
// punctuation character but '_') and no comments, and restores cursor, punctuation and
// comment character when it goes out of scope.
class eqnscanscope {
  public:
    explicit eqnscanscope(const char* text);
    ~eqnscanscope();
    eqnscanscope(const eqnscanscope&) = delete;
    eqnscanscope& operator=(const eqnscanscope&) = delete;

  private:
    const char* cursor_;
    char* punct_;
    char comment_;
};

// ---------------------------------------------------------------------------------------
// Entry points: each returns NULL or the first report of severity above 4, which is not
// shown; a failure leaves every out-parameter empty and the parse state as it was.

// Reads one expression, stopping before a ")", "," or ";" it did not open or at the end.
// op is the operator whose right operand is read (NULL at the top). *curvar is read on
// entry and set on return when the result stands for a variable or is a state number.
// *tree is NULL for an empty text, *type then ANY_ETYPE; *end is always written. Any of
// tree, end, type and curvar may be NULL.
rept* ParseExprn_pz(const char* text, eqncontext* context, const eqnfcn* op, exprn** tree,
                    const char** end, int32_t* type, int32_t* curvar);
// Reads a definition "out (in1, in2) = expression" into a new defined record that is in
// no context's list.
rept* ParseEquation_pz(const char* text, eqncontext* context, eqnfcn** fcn, const char** end);

// ---------------------------------------------------------------------------------------
// Pieces shared by the parser's modules. They read at the scan cursor and throw their
// reports; the caller owns the scan scope.

// An operand and its value type.
struct eqnoperand {
    exprn* tree;
    int32_t type;
};

// Reads one expression at the cursor (see ParseExprn_pz); a NULL tree when none is there.
eqnoperand ReadExprn_pz(eqncontext* context, const eqnfcn* op, int32_t* curvar);
eqnoperand ParsePrefixOp_pz(eqnfcn* fcn, eqncontext* context, int32_t* curvar);
// Takes over `first` (freed when it throws). With `extend`, first is an application of fcn
// that takes the next operand as one more argument instead of being nested.
eqnoperand ParseInfixOp_pz(eqnfcn* fcn, eqnoperand first, eqncontext* context, int32_t* curvar,
                           bool extend = false);
// After "name (": the call up to and with its ")".
eqnoperand ParseCall_pz(const char* name, eqncontext* context, int32_t* curvar);
// Throws -2493 when the tree is nested more than MAX_EQN_NESTING deep.
void CheckExprnDepth_pz(const exprn* e);

// Conversions, rewrites and the table-distribution syntax (NetModel/expr/EqnRewrites.cpp).

// For an operand used where a boolean is wanted (a number or a stand-in for a variable):
// wraps it in `_not` when its variable's first state is the positive word. Returns NULL
// or the unshown report -2465, which the caller raises when the boolean was required.
rept* AsBoolean_pz(exprn** slot, int32_t curvar, const eqnfcn* fcn);
// The three rewrites of a new application; none of them fails.
void UnwrapLevelsForStates_pz(funcexprn* app);
void MapEqualStates_pz(funcexprn* app);
void DiscretizeForStates_pz(funcexprn* app);
// Runs the rewrites that apply to app's function.
void RewriteApplication_pz(funcexprn* app);
// Reads the arguments of NoisyMaxTableDist or NoisySumTableDist, after "(", into app up to
// and with the ")".
void ParseTableDistArgs_pz(funcexprn* app, eqncontext* context, int32_t* curvar);
