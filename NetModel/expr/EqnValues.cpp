// Value types and expression trees: making, copying, comparing, freeing and flattening
// trees, the wrappers the parser puts around variables, and arrays of delay equations.
// A tree owns its children and a number its units (unless the shared default record);
// the shared descriptor bounds are never freed.

#include <new>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Units.h"
#include "NetModel/expr/Equation.h"

namespace {

// Combines operand value types and manages the nodes of expression trees. Nodes are built in
// memory from the program's own allocator and taken apart by one recursive release, so a node
// handed to a parent, a wrapper or an array of delay equations must not be freed separately.
// Function descriptors, context entries and variable indexes are only referred to: copies share
// them and release leaves them alone. Slots may also hold NULL or the marker UNDEF_PTR, which the
// release, comparison and search routines accept without following it.
const char* const TYPE_NAMES[] = {"none", "boolean", "state", "integer", "real", "numeric", "any"};

// The node is constructed in memory from newmem_ut, so it is given back with freemem_ut and no
// destructor runs. Whatever a node owns must be released by hand first, as FreeExprn_pz does.
template <typename T> T* newnode(T value) { return new (newmem_ut(sizeof(T))) T(value); }

bool isbound(const exprn* e) { return e == NegInfinityBound_pz() || e == InfinityBound_pz(); }

// Types that a whole-number slot accepts as they are.
bool iswholetype(int32_t type) {
    return type == STATE_ETYPE || type == INTEGER_ETYPE || type == NUMERIC_ETYPE || type == ANY_ETYPE;
}

// Used when a function accepts any type but its operands must agree: common is the type so far,
// and the result is the new common type. Integer after real gives real, real after integer also
// gives real, integer after boolean gives NONE_ETYPE, a refusal.
int32_t combineforany(int32_t actual, int32_t common) {
    switch (common) {
    case ANY_ETYPE: return actual;
    case BOOLEAN_ETYPE:
    case STATE_ETYPE: return actual == common || actual == ANY_ETYPE ? actual : NONE_ETYPE;
    case REAL_ETYPE: return IsNumericType_pz(actual) ? REAL_ETYPE : NONE_ETYPE;
    case INTEGER_ETYPE:
    case NUMERIC_ETYPE: return IsNumericType_pz(actual) ? actual : NONE_ETYPE;
    default: return NONE_ETYPE;
    }
}

bool isapplicationof(const exprn* e, const eqnfcn* fcn) {
    return e && e != UNDEF_PTR && e->isFunc() && fcn && e->getFunc()->fcn == fcn;
}

// A new application of fcn to `first` followed by n number nodes.
template <typename Num>
funcexprn* wrapwithnumbers(eqnfcn* fcn, exprn* first, const Num* numbers, int32_t n) {
    ASSERT_SY(fcn);
    funcexprn* app = NewFuncExprn_pz(fcn, n + 1);
    app->args.append(first);
    for (int32_t i = 0; i < n; ++i) app->args.append(NewNumExprn_pz(static_cast<double>(numbers[i])));
    return app;
}

// Replaces a wrapper in the slot by its first argument, freeing the rest.
void unwrap(exprn** slot) {
    funcexprn* app = (*slot)->getFunc();
    exprn* inner = app->args.num() > 0 ? app->args[0] : nullptr;
    // Emptying the slot detaches the inner tree, so that freeing the wrapper releases its number
    // nodes but not the tree that is kept.
    if (app->args.num() > 0) app->args[0] = nullptr;
    FreeExprn_pz(app);
    *slot = inner;
}

bool isexprn(const exprn* e) { return e && e != UNDEF_PTR; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Value types

const char* EqnTypeName_pz(int32_t type) {
    // The names are indexed by the type's value, so the table must keep the order of the type
    // constants.
    return type >= NONE_ETYPE && type <= ANY_ETYPE ? TYPE_NAMES[type] : "?";
}

bool IsNumericType_pz(int32_t type) { return type >= INTEGER_ETYPE && type <= ANY_ETYPE; }

// Returns the type the operand takes on in the slot, or NONE_ETYPE when it does not fit. A state
// is accepted where an integer is wanted, a real is not. For a numeric slot, an integer gives
// INTEGER_ETYPE, but REAL_ETYPE once the common type is real.
int32_t CombineEqnTypes_pz(int32_t actual, int32_t wanted, int32_t common) {
    switch (wanted) {
    case BOOLEAN_ETYPE:
        return actual == BOOLEAN_ETYPE || actual == ANY_ETYPE ? BOOLEAN_ETYPE : NONE_ETYPE;
    case STATE_ETYPE: return actual == STATE_ETYPE || actual == ANY_ETYPE ? STATE_ETYPE : NONE_ETYPE;
    case INTEGER_ETYPE: return iswholetype(actual) ? INTEGER_ETYPE : NONE_ETYPE;
    case REAL_ETYPE: return IsNumericType_pz(actual) ? REAL_ETYPE : NONE_ETYPE;
    case NUMERIC_ETYPE:
        if (actual == REAL_ETYPE || common == REAL_ETYPE) return REAL_ETYPE;
        return iswholetype(actual) ? INTEGER_ETYPE : NONE_ETYPE;
    case ANY_ETYPE: return combineforany(actual, common);
    default: return NONE_ETYPE;
    }
}

// ---------------------------------------------------------------------------------------
// Nodes

bool exprn::repsVar() const {
    if (isVar()) return true;
    if (!isFunc()) return false;
    const eqnfcn* fcn = getFunc()->fcn;
    return fcn && (fcn == _levels_eqnfunc_pz || fcn == _discretize_eqnfunc_pz);
}

// These casts check nothing: test the kind with isNum, isVar or isFunc before using the result.
numexprn* exprn::getNum() { return static_cast<numexprn*>(this); }
const numexprn* exprn::getNum() const { return static_cast<const numexprn*>(this); }
constexprn* exprn::getConst() { return static_cast<constexprn*>(this); }
const constexprn* exprn::getConst() const { return static_cast<const constexprn*>(this); }
varexprn* exprn::getVar() { return static_cast<varexprn*>(this); }
const varexprn* exprn::getVar() const { return static_cast<const varexprn*>(this); }
funcexprn* exprn::getFunc() { return static_cast<funcexprn*>(this); }
const funcexprn* exprn::getFunc() const { return static_cast<const funcexprn*>(this); }

void exprnlist::append(exprn* e) {
    if (count == capacity) {
        // Capacity grows 0, 4, 12, 28, so a run of appends seldom has to move the array.
        const int32_t newcap = capacity * 2 + 4;
        items = static_cast<exprn**>(renewmem_ut(items, static_cast<size_t>(newcap) * sizeof(exprn*)));
        capacity = newcap;
    }
    items[count++] = e;
}

// Opens a gap of empty slots before position `at` and leaves them NULL for the caller to fill: two
// slots at 1 turn (a, b, c) into (a, NULL, NULL, b, c).
void exprnlist::openslots(int32_t at, int32_t more) {
    if (more <= 0) return;
    if (count + more > capacity) {
        const int32_t newcap = (count + more) * 2 + 4;
        items = static_cast<exprn**>(renewmem_ut(items, static_cast<size_t>(newcap) * sizeof(exprn*)));
        capacity = newcap;
    }
    // Moves from the back, since source and target overlap and a forward pass would overwrite
    // entries not yet moved.
    for (int32_t i = count - 1; i >= at; --i) items[i + more] = items[i];
    for (int32_t i = at; i < at + more; ++i) items[i] = nullptr;
    count += more;
}

// Closes the gap and keeps the order. The node taken out is not freed, so the caller must still
// hold it.
void exprnlist::remove(int32_t i) {
    for (int32_t j = i + 1; j < count; ++j) items[j - 1] = items[j];
    --count;
}

numexprn* NewNumExprn_pz(double value, int16_t digits, units* u) {
    return newnode(numexprn{{NUM_EXPRN}, value, digits, u});
}

constexprn* NewConstExprn_pz(eqnvar* entry) { return newnode(constexprn{{CONST_EXPRN}, entry}); }

varexprn* NewVarExprn_pz(int32_t index) { return newnode(varexprn{{VAR_EXPRN}, index}); }

funcexprn* NewFuncExprn_pz(eqnfcn* fcn, int32_t capacity) {
    funcexprn* app = newnode(funcexprn{{FUNC_EXPRN}, fcn, exprnlist{}});
    if (capacity > 0) {
        app->args.items = newarray_ut<exprn*>(static_cast<size_t>(capacity));
        app->args.capacity = capacity;
    }
    return app;
}

// A state number is marked by pointing at the shared default units record itself; the pointer is
// compared, not the contents. The null test keeps a number without units from counting as one.
bool IsStateNumber_pz(const exprn* e) {
    return isexprn(e) && e->isNum() && e->getNum()->units && e->getNum()->units == DefaultUnits_bn();
}

// ---------------------------------------------------------------------------------------
// Copy, release, comparison

exprn* DupExprn_pz(const exprn* e) {
    // Only NULL is handled here. UNDEF_PTR must be filtered out by the caller, as DupDelayEqns_pz
    // does, because the kind is read next.
    if (!e) return nullptr;
    switch (e->kind) {
    case NUM_EXPRN: {
        const numexprn* num = e->getNum();
        // A state number keeps the shared record, so that it still prints as one.
        units* u = IsStateNumber_pz(e) ? num->units : CopyUnits_bn(num->units);
        return NewNumExprn_pz(num->value, num->digits, u);
    }
    case CONST_EXPRN: return NewConstExprn_pz(e->getConst()->entry);
    case VAR_EXPRN: return NewVarExprn_pz(e->getVar()->index);
    case FUNC_EXPRN: {
        const funcexprn* app = e->getFunc();
        funcexprn* copy = NewFuncExprn_pz(app->fcn, app->args.num());
        for (int32_t i = 0; i < app->args.num(); ++i) copy->args.append(DupExprn_pz(app->args[i]));
        return copy;
    }
    default: ASSERT_SY(false); return nullptr;
    }
}

void FreeExprn_pz(exprn* e) {
    // NULL, UNDEF_PTR and the shared bounds are ignored, so callers can pass slots as they find
    // them and argument lists may have gaps.
    if (!isexprn(e) || isbound(e)) return;
    if (e->isNum()) {
        FreeUnits_bn(e->getNum()->units);
    } else if (e->isFunc()) {
        funcexprn* app = e->getFunc();
        for (int32_t i = 0; i < app->args.num(); ++i) FreeExprn_pz(app->args[i]);
        freemem_ut(app->args.items);
    }
    freemem_ut(e);
}

bool EqualExprn_pz(const exprn* a, const exprn* b) {
    if (a == b) return true;
    if (!isexprn(a) || !isexprn(b) || a->kind != b->kind) return false;
    switch (a->kind) {
    // Units and digits are not compared, so a state number 1 equals a plain 1.
    case NUM_EXPRN: return a->getNum()->value == b->getNum()->value;
    case CONST_EXPRN: return a->getConst()->entry == b->getConst()->entry;
    case VAR_EXPRN: return a->getVar()->index == b->getVar()->index;
    case FUNC_EXPRN: {
        const funcexprn* fa = a->getFunc();
        const funcexprn* fb = b->getFunc();
        if (fa->fcn != fb->fcn || fa->args.num() != fb->args.num()) return false;
        // Arguments are compared position by position: a + b and b + a are different trees.
        for (int32_t i = 0; i < fa->args.num(); ++i)
            if (!EqualExprn_pz(fa->args[i], fb->args[i])) return false;
        return true;
    }
    default: return false;
    }
}

bool ExprnUsesArg_pz(int32_t index, const exprn* e) {
    if (!isexprn(e)) return false;
    if (e->isVar()) return e->getVar()->index == index;
    if (!e->isFunc()) return false;
    const funcexprn* app = e->getFunc();
    for (int32_t i = 0; i < app->args.num(); ++i)
        if (ExprnUsesArg_pz(index, app->args[i])) return true;
    return false;
}

// Merges nested applications of the same n-ary variadic function in place and returns how many
// were merged: plus(plus(a, b), c) becomes plus(a, b, c) and gives 1. The root node stays the
// same, so pointers to it remain valid; pointers to merged inner nodes do not.
int32_t FlattenExprn_pz(exprn* e) {
    if (!isexprn(e) || !e->isFunc()) return 0;
    funcexprn* app = e->getFunc();
    int32_t merges = 0;
    // Children go first, so an inner node is already flat when its arguments move up and one pass
    // over this list is enough.
    for (int32_t i = 0; i < app->args.num(); ++i) merges += FlattenExprn_pz(app->args[i]);
    const eqnfcn* fcn = app->fcn;
    if (!fcn || !fcn->nary || !fcn->variadic()) return merges;
    for (int32_t i = 0; i < app->args.num();) {
        if (!isapplicationof(app->args[i], fcn)) {
            ++i;
            continue;
        }
        funcexprn* inner = app->args[i]->getFunc();
        const int32_t moved = inner->args.num();
        app->args.remove(i);
        // This may move the outer array, which is harmless to the inner node's own list. An inner
        // node without arguments opens no slot and simply disappears.
        app->args.openslots(i, moved);
        for (int32_t j = 0; j < moved; ++j) app->args[i + j] = inner->args[j];
        // Only the shell is released. FreeExprn_pz would also free the arguments, which now belong
        // to the outer application.
        freemem_ut(inner->args.items);
        freemem_ut(inner);
        ++merges;
        i += moved;  // the inner node was flattened already
    }
    return merges;
}

// ---------------------------------------------------------------------------------------
// Wrappers

funcexprn* NotOf_pz(exprn* e) {
    ASSERT_SY(_not_eqnfunc_pz);
    funcexprn* app = NewFuncExprn_pz(_not_eqnfunc_pz, 1);
    app->args.append(e);
    return app;
}

// Takes over the variable node but only reads the levels, whose values go into number nodes; the
// array stays the caller's. DiscretizeOf_pz works the same way.
funcexprn* LevelsOf_pz(exprn* eqn, const double* levels, int32_t n) {
    ASSERT_SY(eqn && eqn->isVar());
    return wrapwithnumbers(_levels_eqnfunc_pz, eqn, levels, n);
}

funcexprn* DiscretizeOf_pz(exprn* eqn, const double* thresholds, int32_t n) {
    ASSERT_SY(eqn && eqn->isVar());
    return wrapwithnumbers(_discretize_eqnfunc_pz, eqn, thresholds, n);
}

// Builds `_select0` of e followed by the map: the map 2, 0 gives _select0(e, 2, 0). Here e may be
// any expression, not just a variable.
funcexprn* StateMapOf_pz(exprn* e, const int32_t* map, int32_t n) {
    return wrapwithnumbers(_select0_eqnfunc_pz, e, map, n);
}

void UnwrapLevels_pz(exprn** slot) {
    if (slot && isapplicationof(*slot, _levels_eqnfunc_pz)) unwrap(slot);
}

void UnwrapVarWrapper_pz(exprn** slot) {
    if (slot && (isapplicationof(*slot, _levels_eqnfunc_pz) || isapplicationof(*slot, _discretize_eqnfunc_pz)))
        unwrap(slot);
}

// ---------------------------------------------------------------------------------------
// Delay-equation arrays

bool EqualDelayEqns_pz(exprn* const* a, exprn* const* b, int32_t n) {
    if (a == b) return true;
    if (!a || !b) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!EqualExprn_pz(a[i], b[i])) return false;
    return true;
}

exprn** DupDelayEqns_pz(exprn* const* a, int32_t n) {
    if (!a) return nullptr;
    // Room for at least one entry is requested even when n is 0, so an empty array is not
    // requested with size zero.
    exprn** copy = newarray_ut<exprn*>(n > 0 ? static_cast<size_t>(n) : 1);
    // The marker is carried over as it is, since DupExprn_pz would try to follow it.
    for (int32_t i = 0; i < n; ++i)
        copy[i] = a[i] == UNDEF_PTR ? static_cast<exprn*>(UNDEF_PTR) : DupExprn_pz(a[i]);
    return copy;
}

void FreeDelayEqns_pz(exprn** a, int32_t n) {
    if (!a) return;
    for (int32_t i = 0; i < n; ++i) FreeExprn_pz(a[i]);
    freemem_ut(a);
}

void DropZeroDelays_pz(exprn** a, int32_t n) {
    if (!a) return;
    for (int32_t i = 0; i < n; ++i) {
        // Only a literal zero is dropped; an expression that would work out to zero stays. The
        // slot becomes NULL and the others keep their positions.
        if (isexprn(a[i]) && a[i]->isNum() && a[i]->getNum()->value == 0) {
            FreeExprn_pz(a[i]);
            a[i] = nullptr;
        }
    }
}
