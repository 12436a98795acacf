// Function records and equation contexts: scopes of named entries and function records,
// searched newest first and then through the parents, last added first. A context owns
// its entries and records, never its parents. The root context lives between the
// library's start and stop and holds the built-ins.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/expr/Equation.h"
#include "NetModel/expr/ProbFunc.h"

// Creates, searches, copies and frees the entries and function records that equations are resolved
// against. Lookups walk a context from its newest item back and then its parents, so a later
// addition hides an earlier one of the same name. SetEqnVar_pz builds on that lookup to decide
// between reusing an entry and adding one, and then brings the entry's value and state into step.
// InitEquationLib_pz creates the root context before the registration steps run; on stop it frees
// that context and clears the global pointers below, so that none of them outlives it.
eqnfcn* _levels_eqnfunc_pz = nullptr;
eqnfcn* _discretize_eqnfunc_pz = nullptr;
eqnfcn* _select0_eqnfunc_pz = nullptr;
eqnfcn* select0_eqnfunc_pz = nullptr;
eqnfcn* select1_eqnfunc_pz = nullptr;
eqnfcn* _not_eqnfunc_pz = nullptr;
eqnfcn* equal_eqnfunc_pz = nullptr;
eqnfcn* not_equal_eqnfunc_pz = nullptr;
eqnfcn* if_eqnfunc_pz = nullptr;
eqnfcn* NoisyOrDist_eqnfunc_pz = nullptr;
eqnfcn* NoisyAndDist_eqnfunc_pz = nullptr;
eqnfcn* NoisyMaxTableDist_eqnfunc_pz = nullptr;
eqnfcn* NoisySumTableDist_eqnfunc_pz = nullptr;
eqnfcn* _BernoulliDist_eqnfunc_pz = nullptr;

namespace {

// Null before start and after stop. It is set before the registration calls, so they can already
// reach it through RootEqnContext_pz.
eqncontext* rootcontext = nullptr;

// The default bounds of every descriptor; constants, so never freed.
numexprn neginfinitybound{{NUM_EXPRN}, NEG_INFINITY_DBL, NO_DIGITS_EXPRN, nullptr};
numexprn infinitybound{{NUM_EXPRN}, INFINITY_DBL, NO_DIGITS_EXPRN, nullptr};

// Capacity grows 0, 32, 96, 224 with doubling, and by one item without it. Growth may move the
// block, so a pointer to items taken before an append must not be used after it.
template <typename T> void appendto(eqnarray<T>& array, T item, bool doubling) {
    if (array.count == array.capacity) {
        const int32_t newcap = doubling ? array.capacity * 2 + 32 : array.capacity + 1;
        array.items = static_cast<T*>(renewmem_ut(array.items, static_cast<size_t>(newcap) * sizeof(T)));
        array.capacity = newcap;
    }
    array.items[array.count++] = item;
}

// Compares addresses, not values: a separate literal that happens to be infinite is an ordinary
// expression and is still freed by freebound.
bool isbound(const exprn* e) { return e == &neginfinitybound || e == &infinitybound; }

exprn* copybound(const exprn* e) { return DupExprn_pz(e); }

void freebound(exprn* e) {
    if (!isbound(e)) FreeExprn_pz(e);
}

eqnargdesc defaultdesc() { return eqnargdesc{nullptr, REAL_ETYPE, &neginfinitybound, &infinitybound}; }

eqnargdesc copydesc(const eqnargdesc& d) {
    return eqnargdesc{d.name ? newstr_ut(d.name) : nullptr, d.type, copybound(d.lower), copybound(d.upper)};
}

// Frees what the descriptor holds, not the descriptor, which lies inside a record or its args
// array. The pointers are left as they were, so the caller must discard or overwrite it.
void freedesc(eqnargdesc& d) {
    freemem_ut(d.name);
    freebound(d.lower);
    freebound(d.upper);
}

char* copyornull(const char* s) { return s ? newstr_ut(s) : nullptr; }

// A -1 on either side is a wildcard: the caller accepts any arity, or the record takes any number
// of arguments. A record with numargs 2 fits 2 and -1 but not 3.
bool arityfits(const eqnfcn* fcn, int32_t nargs) {
    return nargs == -1 || fcn->numargs == -1 || fcn->numargs == nargs;
}

// The newest record of the context chain whose `field` equals key and whose arity fits.
eqnfcn* findfcn(const char* key, char* eqnfcn::*field, int32_t nargs, const eqncontext* context) {
    if (!context || !key) return nullptr;
    for (int32_t i = context->fcns.num() - 1; i >= 0; --i) {
        eqnfcn* fcn = context->fcns[i];
        const char* value = fcn->*field;
        // A record with the right name but the wrong arity does not end the search, so functions
        // of one name can coexist with different argument counts.
        if (value && std::strcmp(value, key) == 0 && arityfits(fcn, nargs)) return fcn;
    }
    // Depth first: all ancestors of one parent are searched before the next older parent. Parent
    // links must not form a cycle, since visited contexts are not marked.
    for (int32_t i = context->parents.num() - 1; i >= 0; --i)
        if (eqnfcn* found = findfcn(key, field, nargs, context->parents[i])) return found;
    return nullptr;
}

// Without var the entry becomes a plain continuous quantity. Value and state start undefined, and
// the entry is listed in the context at once, which then owns it.
eqnvar* newentry(eqncontext* context, const char* name, const Variable* var) {
    eqnvar* entry = new (newmem_ut(sizeof(eqnvar))) eqnvar{context, Variable{}, UNDEF_DBL, UNDEF_STATE, nullptr};
    if (var) {
        entry->var.CopyVariable(*var, newstr_ut(name), 0);
    } else {
        entry->var.name = newstr_ut(name);
        entry->var.discrete = CONTINUOUS;
        entry->var.measure = RATIO;
    }
    context->addvar(entry);
    return entry;
}

// A state number given for a discrete entry: its truncation, when that is a state or
// UNDEF_STATE; anything else (also beyond the int range) is an assertion and no state.
int32_t statefromvalue(double value, int32_t numstates) {
    if (value == UNDEF_DBL) return UNDEF_STATE;
    const double state = std::trunc(value);
    // The range is tested on the double because converting one that does not fit an int is
    // undefined. With 3 states, 2.9 gives 2, 3.0 asserts, and -0.5 truncates to zero and so gives
    // state 0.
    if (ASSERT_GIVES_UP_SY(state == UNDEF_STATE || (state >= 0 && state < numstates)))
        return UNDEF_STATE;
    return static_cast<int32_t>(state);
}

void setentryvalue(eqnvar* entry, double value) {
    Variable& var = entry->var;
    if (var.discrete == CONTINUOUS) {
        entry->value = value;
        // Levels of a continuous entry are interval bounds, hence one more than the states: 3
        // states need 4 levels.
        entry->state = value != UNDEF_DBL && var.HasReadableLevels()
                           ? findinterval_ut(value, var.levels, var.numstates + 1)
                           : UNDEF_STATE;
    } else {
        entry->state = statefromvalue(value, var.numstates);
        // Levels of a discrete entry are one number per state. With levels 10, 20, 40, a given
        // value of 1 sets state 1 and stores 20.
        entry->value = var.discrete == DISCRETE && var.HasReadableLevels() && entry->state >= 0
                           ? var.levels[entry->state]
                           : UNDEF_DBL;
    }
    // What was cached under the previous value must not survive the change; the null also keeps
    // FreeEqnVar_pz from freeing the block again.
    freemem_ut(entry->cache);
    entry->cache = nullptr;
}
}  // namespace

exprn* NegInfinityBound_pz() { return &neginfinitybound; }
exprn* InfinityBound_pz() { return &infinitybound; }

// ---------------------------------------------------------------------------------------
// Contexts

void eqncontext::addvar(eqnvar* v) { appendto(vars, v, true); }
void eqncontext::addfcn(eqnfcn* f) { appendto(fcns, f, true); }
void eqncontext::addparent(eqncontext* p) { appendto(parents, p, false); }

// Removes f only if it is the newest record, and does not free it: ownership goes back to the
// caller.
bool eqncontext::droplastfcn(const eqnfcn* f) {
    if (fcns.num() == 0 || fcns[fcns.num() - 1] != f) return false;
    --fcns.count;
    return true;
}

eqncontext* NewEqnContext_pz(eqncontext* parent) {
    eqncontext* context = new (newmem_ut(sizeof(eqncontext))) eqncontext{};
    if (parent) context->addparent(parent);
    return context;
}

void FreeEqnVar_pz(eqnvar* entry) {
    if (!entry) return;
    entry->var.FreeVariable();
    freemem_ut(entry->cache);
    freemem_ut(entry);
}

void FreeEqnContext_pz(eqncontext* context) {
    if (!context) return;
    for (int32_t i = 0; i < context->vars.num(); ++i) FreeEqnVar_pz(context->vars[i]);
    freemem_ut(context->vars.items);
    for (int32_t i = 0; i < context->fcns.num(); ++i) FreeEqnFcn_pz(context->fcns[i]);
    freemem_ut(context->fcns.items);
    freemem_ut(context->parents.items);
    freemem_ut(context);
}

eqnvar* FindEqnVar_pz(const char* name, const eqncontext* context) {
    // An empty name never matches, so SetEqnVar_pz finds nothing to reuse for one.
    if (!context || !name || !*name) return nullptr;
    for (int32_t i = context->vars.num() - 1; i >= 0; --i) {
        eqnvar* entry = context->vars[i];
        if (entry->var.name && std::strcmp(entry->var.name, name) == 0) return entry;
    }
    for (int32_t i = context->parents.num() - 1; i >= 0; --i)
        if (eqnvar* found = FindEqnVar_pz(name, context->parents[i])) return found;
    return nullptr;
}

// Returns null both on a bad call and, under NEW_IF_UNKNOWN_EQNVAR, when the name is already known
// anywhere up the chain. REUSE_ANY_EQNVAR may change an entry that belongs to a parent.
eqnvar* SetEqnVar_pz(eqncontext* context, const char* name, double value, int32_t mode,
                     const Variable* var) {
    if (ASSERT_GIVES_UP_SY(context)) return nullptr;
    if (ASSERT_GIVES_UP_SY(mode >= NEW_IF_UNKNOWN_EQNVAR && mode <= REUSE_ANY_EQNVAR)) return nullptr;
    eqnvar* found = mode == ALWAYS_NEW_EQNVAR ? nullptr : FindEqnVar_pz(name, context);
    if (mode == NEW_IF_UNKNOWN_EQNVAR && found) return nullptr;
    // The context's own entries are searched first, so a hit from elsewhere means it has none of
    // that name; a new entry is then added that hides the parent's.
    if (mode == REUSE_OWN_EQNVAR && found && found->context != context) found = nullptr;
    eqnvar* entry = found;
    if (entry) {
        if (var && !entry->var.SameVariable(*var)) entry->var.AssignVariable(*var, newstr_ut(name));
    } else {
        entry = newentry(context, name, var);
    }
    // Must come last: the state is worked out from the levels and state count that the lines above
    // may have just replaced.
    setentryvalue(entry, value);
    return entry;
}

eqncontext* RootEqnContext_pz() { return rootcontext; }

// ---------------------------------------------------------------------------------------
// Function records

eqnfcn* NewEqnFcn_pz(char* name, int32_t numargs, eqncontext* context) {
    if (numargs < -1) {
        ASSERT_SY(numargs >= -1);
        numargs = -1;
    }
    eqnfcn* fcn = new (newmem_ut(sizeof(eqnfcn))) eqnfcn{};
    fcn->kind = DEFINED_EQNFCN;
    fcn->context = context;
    // The record takes over this string and FreeEqnFcn_pz frees it, so it must come from the
    // library's allocator. The record itself is not added to context; that takes a call to addfcn.
    fcn->name = name;
    fcn->defntype = NONE_ETYPE;
    fcn->leftassoc = 1;
    fcn->special = NO_FORM;
    fcn->result = defaultdesc();
    fcn->numargs = numargs;
    const int32_t ndescs = fcn->numdescs();
    // At least one element is allocated, so args is a real block even when there are no
    // descriptors.
    fcn->args = newarray_ut<eqnargdesc>(ndescs > 0 ? static_cast<size_t>(ndescs) : 1);
    for (int32_t i = 0; i < ndescs; ++i) fcn->args[i] = defaultdesc();
    return fcn;
}

eqnfcn* FindEqnFcn_pz(const char* name, int32_t nargs, const eqncontext* context) {
    return findfcn(name, &eqnfcn::name, nargs, context);
}

eqnfcn* FindEqnOperator_pz(const char* symbol, int32_t nargs, const eqncontext* context) {
    // Only the first symbol is searched; symbol2 never identifies an operator.
    return findfcn(symbol, &eqnfcn::symbol, nargs, context);
}

eqnfcn* DupEqnFcn_pz(const eqnfcn* fcn) {
    if (!fcn) return nullptr;
    // The plain copy shares each pointer with the source until the lines below replace the owned
    // ones. A new owned field needs its own copy here, or both records would free it.
    eqnfcn* copy = new (newmem_ut(sizeof(eqnfcn))) eqnfcn(*fcn);
    copy->name = copyornull(fcn->name);
    copy->symbol = copyornull(fcn->symbol);
    copy->symbol2 = copyornull(fcn->symbol2);
    // The defn of a built-in is not handled as an expression tree: the copy shares it, and
    // FreeEqnFcn_pz leaves it alone for the same reason.
    if (fcn->kind != BUILTIN_EQNFCN) copy->defn = DupExprn_pz(fcn->defn);
    copy->result = copydesc(fcn->result);
    const int32_t ndescs = fcn->numdescs();
    copy->args = newarray_ut<eqnargdesc>(ndescs > 0 ? static_cast<size_t>(ndescs) : 1);
    for (int32_t i = 0; i < ndescs; ++i) copy->args[i] = copydesc(fcn->args[i]);
    return copy;
}

void FreeEqnFcn_pz(eqnfcn* fcn) {
    if (!fcn) return;
    freemem_ut(fcn->name);
    freemem_ut(fcn->symbol);
    freemem_ut(fcn->symbol2);
    if (fcn->kind != BUILTIN_EQNFCN) FreeExprn_pz(fcn->defn);
    freedesc(fcn->result);
    if (fcn->args) {
        for (int32_t i = 0; i < fcn->numdescs(); ++i) freedesc(fcn->args[i]);
        freemem_ut(fcn->args);
    }
    freemem_ut(fcn);
}

// ---------------------------------------------------------------------------------------
// Start and stop

void InitEquationLib_pz(bool start) {
    if (start) {
        // A second start without a stop between them asserts and keeps the running root context.
        if (ASSERT_GIVES_UP_SY(!rootcontext)) return;
        rootcontext = NewEqnContext_pz(nullptr);
        RegisterBuiltins_pz();
        DefineEqnConstants_pz();
        RegisterDistributions_pz();
        return;
    }
    FreeEqnContext_pz(rootcontext);
    rootcontext = nullptr;
    // A new global function pointer has to be added to this list, or it would keep its old value
    // after the stop.
    for (eqnfcn** global : {&_levels_eqnfunc_pz, &_discretize_eqnfunc_pz, &_select0_eqnfunc_pz,
                            &select0_eqnfunc_pz, &select1_eqnfunc_pz, &_not_eqnfunc_pz,
                            &equal_eqnfunc_pz, &not_equal_eqnfunc_pz, &if_eqnfunc_pz,
                            &NoisyOrDist_eqnfunc_pz, &NoisyAndDist_eqnfunc_pz,
                            &NoisyMaxTableDist_eqnfunc_pz, &NoisySumTableDist_eqnfunc_pz,
                            &_BernoulliDist_eqnfunc_pz})
        *global = nullptr;
}
