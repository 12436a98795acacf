// The equation library's data: value types, expression trees, function records (built-in,
// operator, distribution, defined) and equation contexts chained to parents, with the one
// root context that holds everything built in. A tree node owns its children; a function
// application and a constant only point at their function record and context entry.
#pragma once

#include <cstdint>

#include "NetModel/Variable.h"

struct units;
struct eqncontext;
struct eqnfcn;
struct eqnvar;

// ---------------------------------------------------------------------------------------
// Value types

enum EqnValueType : int32_t {
    NONE_ETYPE = 0,  // no value; also "incompatible" as a combination result
    BOOLEAN_ETYPE = 1,
    STATE_ETYPE = 2,
    INTEGER_ETYPE = 3,
    REAL_ETYPE = 4,
    NUMERIC_ETYPE = 5,  // integer or real
    ANY_ETYPE = 6,
};

// "none", "boolean", "state", "integer", "real", "numeric", "any"; "?" for other codes.
const char* EqnTypeName_pz(int32_t type);
bool IsNumericType_pz(int32_t type);
// The common type after one more argument of type `actual` where `wanted` is asked, given
// the common type of the earlier arguments (ANY_ETYPE before the first); 0 when it does
// not fit.
int32_t CombineEqnTypes_pz(int32_t actual, int32_t wanted, int32_t common);

// ---------------------------------------------------------------------------------------
// Expression trees

enum ExprnKind : int32_t { NUM_EXPRN = 0, CONST_EXPRN = 1, VAR_EXPRN = 2, FUNC_EXPRN = 3 };

// Digit count of a number that was not read from text.
constexpr int16_t NO_DIGITS_EXPRN = 0x7FFF;

struct numexprn;
struct constexprn;
struct varexprn;
struct funcexprn;

struct exprn {
    int32_t kind;

    bool isNum() const { return kind == NUM_EXPRN; }
    bool isConst() const { return kind == CONST_EXPRN; }
    bool isVar() const { return kind == VAR_EXPRN; }
    bool isFunc() const { return kind == FUNC_EXPRN; }
    // A variable node, or a variable wrapped by `_levels` or `_discretize`.
    bool repsVar() const;
    // The node as its kind; only for a node of that kind.
    numexprn* getNum();
    const numexprn* getNum() const;
    constexprn* getConst();
    const constexprn* getConst() const;
    varexprn* getVar();
    const varexprn* getVar() const;
    funcexprn* getFunc();
    const funcexprn* getFunc() const;
};

struct numexprn : exprn {
    double value;
    int16_t digits;  // significant digits of its text, or NO_DIGITS_EXPRN
    struct units* units;  // owned unless the shared default record (a state number); or none
};

struct constexprn : exprn {
    eqnvar* entry;  // not owned
};

struct varexprn : exprn {
    int32_t index;  // into the argument values of the function being defined
};

// The arguments of an application: a growable array owning its trees.
struct exprnlist {
    exprn** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    exprn*& operator[](int32_t i) { return items[i]; }
    exprn* operator[](int32_t i) const { return items[i]; }
    void append(exprn* e);
    // Makes room for `count` more entries at `at`, moving the later ones up; the new
    // slots hold NULL.
    void openslots(int32_t at, int32_t more);
    // Drops entry i (not freed), moving the later ones down.
    void remove(int32_t i);
};

struct funcexprn : exprn {
    eqnfcn* fcn;  // not owned
    exprnlist args;
};

// Node makers. A number made here has the given digits and takes over `u`.
numexprn* NewNumExprn_pz(double value, int16_t digits = NO_DIGITS_EXPRN, units* u = nullptr);
constexprn* NewConstExprn_pz(eqnvar* entry);
varexprn* NewVarExprn_pz(int32_t index);
// An application with no arguments yet, room for `capacity`.
funcexprn* NewFuncExprn_pz(eqnfcn* fcn, int32_t capacity = 0);

// Whether a number node is a state number ("#n" or a state name): its units are the
// shared default record.
bool IsStateNumber_pz(const exprn* e);

exprn* DupExprn_pz(const exprn* e);
void FreeExprn_pz(exprn* e);
bool EqualExprn_pz(const exprn* a, const exprn* b);
bool ExprnUsesArg_pz(int32_t index, const exprn* e);
// Merges nested applications of n-ary variadic functions; returns the number of merges.
int32_t FlattenExprn_pz(exprn* e);

// Tree builders of the parser. Each new application takes over its first argument.
funcexprn* NotOf_pz(exprn* e);
funcexprn* LevelsOf_pz(exprn* var, const double* levels, int32_t n);
funcexprn* DiscretizeOf_pz(exprn* var, const double* thresholds, int32_t n);
funcexprn* StateMapOf_pz(exprn* e, const int32_t* map, int32_t n);
// A slot holding `_levels` (or, for the second, `_levels` or `_discretize`) of x keeps x.
void UnwrapLevels_pz(exprn** slot);
void UnwrapVarWrapper_pz(exprn** slot);

// Arrays of link-delay and persistence equations: n entries, each a tree, NULL or the
// UNDEF_PTR marker.
bool EqualDelayEqns_pz(exprn* const* a, exprn* const* b, int32_t n);
exprn** DupDelayEqns_pz(exprn* const* a, int32_t n);
void FreeDelayEqns_pz(exprn** a, int32_t n);
// Every entry that is the number 0 is freed and set to NULL: a zero delay is no delay.
void DropZeroDelays_pz(exprn** a, int32_t n);

// ---------------------------------------------------------------------------------------
// Function records

enum EqnFcnKind : int32_t { BUILTIN_EQNFCN = 0, DEFINED_EQNFCN = 1 };

// Kinds that change how a function's arguments are parsed or evaluated.
enum EqnSpecialForm : int32_t {
    NO_FORM = 0,
    AND_FORM = 1,         // stop at the first 0
    OR_FORM = 2,          // stop at the first non-0
    IF_FORM = 3,          // condition, then only the chosen branch
    SELECT0_FORM = 4,     // index, then only the chosen option (0-based)
    SELECT1_FORM = 5,     // the same, 1-based
    NEAREST0_FORM = 6,    // markers from here on, except MEMBER_FORM
    NEAREST1_FORM = 7,
    DISCRETIZE_FORM = 8,
    MEMBER_FORM = 9,      // stop at the first later argument equal to the first
    INCREASING_FORM = 10,
    INCREASING_EQ_FORM = 11,
};

// The routine forms of a built-in: fixed argument count, or any count (numargs -1). Each
// writes one double; ERROR_DBL means the arguments were illegal.
using eqnfixedroutine = void (*)(const double* args, double* result);
using eqnvarroutine = void (*)(int32_t count, const double* args, double* result);

struct eqnroutine {
    eqnfixedroutine fixed = nullptr;
    eqnvarroutine variadic = nullptr;

    eqnroutine() = default;
    eqnroutine(eqnfixedroutine f) : fixed(f) {}
    eqnroutine(eqnvarroutine v) : variadic(v) {}
    explicit operator bool() const { return fixed || variadic; }
};

// The result or one argument of a function: name, value type and bounds. The bounds are
// owned unless they are the shared -infinity and infinity nodes.
struct eqnargdesc {
    char* name;
    int32_t type;
    exprn* lower;
    exprn* upper;
};

struct eqnfcn {
    int32_t kind;           // EqnFcnKind
    eqncontext* context;    // the context that owns the record
    char* name;             // none for the function of a probability equation
    char* symbol;           // an operator's symbol, or none
    char* symbol2;          // the second half of a two-part operator (":" of "?")
    int32_t defntype;       // the parser's type of a defined function's body
    int16_t precedence;
    uint8_t leftassoc;
    uint8_t nary;           // nested applications merge (variadic records only)
    uint8_t symmetric;      // argument order does not matter
    int32_t special;        // EqnSpecialForm
    exprn* defn;            // a defined function's body (owned)
    eqnroutine routine;     // a built-in's value routine
    eqnroutine interval;    // a distribution's cumulative routine, or none
    eqnargdesc result;
    int32_t numargs;        // -1 for any number
    eqnargdesc* args;       // numargs descriptors; two (first, every later) when variadic

    bool variadic() const { return numargs < 0; }
    int32_t numdescs() const { return numargs < 0 ? 2 : numargs; }
    // The descriptor that applies to argument i (the rest descriptor past the first of a
    // variadic record).
    eqnargdesc& argdesc(int32_t i) { return args[variadic() && i > 1 ? 1 : i]; }
    const eqnargdesc& argdesc(int32_t i) const { return args[variadic() && i > 1 ? 1 : i]; }
};

// A defined record (kind 1) with `numargs` default descriptors, in no context's list yet;
// `name` is taken over. `context` is only noted.
eqnfcn* NewEqnFcn_pz(char* name, int32_t numargs, eqncontext* context);
eqnfcn* FindEqnFcn_pz(const char* name, int32_t nargs, const eqncontext* context);
eqnfcn* FindEqnOperator_pz(const char* symbol, int32_t nargs, const eqncontext* context);
eqnfcn* DupEqnFcn_pz(const eqnfcn* fcn);
void FreeEqnFcn_pz(eqnfcn* fcn);

// Calls a built-in's routine in its form over `count` evaluated argument values. A NaN
// result becomes ERROR_DBL and a real infinity INFINITY_DBL or NEG_INFINITY_DBL, so that
// neither enters tables as an ordinary number. A record without a routine gives ERROR_DBL.
void CallEqnRoutine_pz(const eqnfcn* fcn, int32_t count, const double* args, double* result);
// The type of an application: the record's result type, except that a declared "numeric"
// becomes the arguments' common type when that is integer or state.
int32_t NarrowResultType_pz(const eqnfcn* fcn, int32_t common);

// ---------------------------------------------------------------------------------------
// Contexts

// A named value of a context: a constant of the root or a constant node of a net.
struct eqnvar {
    eqncontext* context;  // the owner
    Variable var;
    double value;
    int32_t state;  // UNDEF_STATE when none
    void* cache;    // owned; released whenever the value is set

    const char* name() const { return var.name; }
};

template <typename T> struct eqnarray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    T& operator[](int32_t i) { return items[i]; }
    T operator[](int32_t i) const { return items[i]; }
};

struct eqncontext {
    eqnarray<eqnvar*> vars;            // owned; grow to 2 x capacity + 32
    eqnarray<eqnfcn*> fcns;            // owned; grow to 2 x capacity + 32
    eqnarray<eqncontext*> parents;     // not owned; grow by one

    void addvar(eqnvar* v);
    void addfcn(eqnfcn* f);
    void addparent(eqncontext* p);
    // Takes f off the end of the record list when it is there; true when it was.
    bool droplastfcn(const eqnfcn* f);
};

eqncontext* NewEqnContext_pz(eqncontext* parent);
void FreeEqnContext_pz(eqncontext* context);
eqnvar* FindEqnVar_pz(const char* name, const eqncontext* context);

enum SetEqnVarMode : int32_t {
    NEW_IF_UNKNOWN_EQNVAR = 1,  // found anywhere: nothing done, NULL returned
    ALWAYS_NEW_EQNVAR = 2,      // shadows an older entry of the name
    REUSE_OWN_EQNVAR = 3,       // reuses an entry of this very context
    REUSE_ANY_EQNVAR = 4,       // reuses an entry found anywhere
};
eqnvar* SetEqnVar_pz(eqncontext* context, const char* name, double value, int32_t mode,
                     const Variable* var);
void FreeEqnVar_pz(eqnvar* entry);

// The process-wide context of the built-ins; NULL outside the library's start and stop.
eqncontext* RootEqnContext_pz();

// Start (true: type names, shared bounds, root context, built-ins, constants) and stop
// (false: the root context with everything in it).
void InitEquationLib_pz(bool start);

// The shared default bounds of descriptors (never freed).
exprn* NegInfinityBound_pz();
exprn* InfinityBound_pz();

// ---------------------------------------------------------------------------------------
// Built-ins

eqnfcn* RegisterBuiltinFunc_pz(const char* name, int32_t numargs, eqnroutine routine,
                               int32_t resultType, int32_t firstArgType, int32_t otherArgType);
eqnfcn* RegisterOperator_pz(const char* name, int32_t numargs, const char* symbol,
                            int16_t precedence, eqnroutine routine, int32_t resultType,
                            int32_t firstArgType, int32_t otherArgType);
// Registers every built-in operator and function in order and sets their globals.
void RegisterBuiltins_pz();
void DefineEqnConstants_pz();

// Built-in records the parser and evaluator test against; NULL while the library is down.
extern eqnfcn* _levels_eqnfunc_pz;
extern eqnfcn* _discretize_eqnfunc_pz;
extern eqnfcn* _select0_eqnfunc_pz;
extern eqnfcn* select0_eqnfunc_pz;
extern eqnfcn* select1_eqnfunc_pz;
extern eqnfcn* _not_eqnfunc_pz;
extern eqnfcn* equal_eqnfunc_pz;
extern eqnfcn* not_equal_eqnfunc_pz;
extern eqnfcn* if_eqnfunc_pz;
// Set from the distribution table when the equation library starts; NULL before.
extern eqnfcn* NoisyOrDist_eqnfunc_pz;
extern eqnfcn* NoisyAndDist_eqnfunc_pz;
extern eqnfcn* NoisyMaxTableDist_eqnfunc_pz;
extern eqnfcn* NoisySumTableDist_eqnfunc_pz;
extern eqnfcn* _BernoulliDist_eqnfunc_pz;

// ---------------------------------------------------------------------------------------
// Evaluation (the evaluator module): writes the value of the tree for the argument
// values; failures are shown and written as UNDEF_DBL or ERROR_DBL, never thrown.
// Special forms are evaluated here; built-in routines receive evaluated values only.
void EvalExprn_pz(const exprn* e, eqncontext* context, const double* args, double* result);
