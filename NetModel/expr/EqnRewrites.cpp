// What the parser adds on top of reading operands: the reading of a variable or state as
// a boolean, the rewrites that make a new application compare variables by state, and the
// argument syntax of the two table distributions. The rewrites only reshape trees the
// parser owns; the table syntax throws its reports, and the caller frees the application.

#include <cmath>
#include <cstring>
#include <memory>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Sort.h"
#include "NetModel/StateNames.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/ExprReports.h"

namespace {

// Works on applications the parser has just built and on the operands going into them. Boolean
// conversion and the state rewrites find the input record behind a variable node, then change the
// tree in place through the argument slot, adding or removing a wrapper application. The
// table-distribution half reads its arguments at the scan cursor: each one is held by an owning
// pointer while it is checked and passes to the application only when accepted. A report thrown
// midway therefore frees the argument in hand, and the application keeps those already stored.
struct exprnfree {
    void operator()(exprn* e) const { FreeExprn_pz(e); }
};
using exprnptr = std::unique_ptr<exprn, exprnfree>;

// Tells only that a names array exists; single entries in it may still be null, so a reader of the
// names has to test each one.
bool hasstatenames(const Variable* v) { return v && v->numstates > 0 && v->states; }

// The test on fcn makes a descriptor pointer that is null match nothing, rather than match an
// application whose own fcn is null.
bool isapplicationof(const exprn* e, const eqnfcn* fcn) {
    return e && e->isFunc() && fcn && e->getFunc()->fcn == fcn;
}

// The input record of a variable node, or of the variable a wrapper holds.
const Variable* inputofvariable(const exprn* e) {
    // Steps into the first argument of an application, which is where the `_levels` and
    // `_discretize` wrappers hold their variable. An application without arguments is left as it
    // is and then fails the isVar test, giving NULL.
    if (e->isFunc() && e->getFunc()->args.num() > 0) e = e->getFunc()->args[0];
    return e && e->isVar() ? InputVarInfo_pz(e->getVar()->index) : nullptr;
}

bool hasstatenumber(const funcexprn* app) {
    for (int32_t i = 0; i < app->args.num(); ++i)
        if (IsStateNumber_pz(app->args[i])) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Boolean conversion

rept* AsBoolean_pz(exprn** slot, int32_t curvar, const eqnfcn* fcn) {
    // Callers must pass a number, a bare variable or a variable in a `_levels` or `_discretize`
    // wrapper; other trees are a caller's error and come back unchanged.
    if (ASSERT_GIVES_UP_SY(slot && *slot && ((*slot)->isNum() || (*slot)->repsVar()))) return nullptr;
    // A level value is not a state number, so the wrapper has to go before the operand can be read
    // as state 0 or 1.
    if (isapplicationof(*slot, _levels_eqnfunc_pz)) UnwrapLevels_pz(slot);
    // A discretised variable keeps its wrapper: its interval number is the state read.
    const exprn* arg = *slot;
    // A number carries no variable of its own, so its states are looked up through curvar. With a
    // negative curvar there is no record, and the number stays as it is without a report.
    const Variable* var = arg->isNum() ? (curvar >= 0 ? InputVarInfo_pz(curvar) : nullptr) : inputofvariable(arg);
    if (!var) return nullptr;
    const char* fcnname = fcn && fcn->name ? fcn->name : "";
    if (var->numstates != 2)
        return makeerror_sy(ERROR_SY(exprreport::BooleanUseOfManyStates),
                            var->name, fcnname, var->numstates);
    bool positivefirst = false;
    // Two states whose names are not recognised as a boolean pair only give a warning; the operand
    // is left unwrapped and the caller goes on as if the conversion had succeeded.
    if (!IsBooleanStates_bn(var->states, &positivefirst)) {
        notewarning_sy(WARNING_SY(exprreport::BooleanUseOfUnnamedStates),
                       var->name, fcnname);
        return nullptr;
    }
    // State 0 counts as false when read as a boolean. With states such as (true, false) state 0 is
    // the positive one, so the value is negated; with (false, true) the number already reads
    // correctly.
    if (positivefirst) *slot = NotOf_pz(*slot);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Rewrites of a new application

void UnwrapLevelsForStates_pz(funcexprn* app) {
    // Runs only when some argument is a state number. In a comparison of a variable with state 2,
    // the variable must yield its state and not the level value of that state; without a state
    // number the level values are what is wanted.
    if (!hasstatenumber(app)) return;
    for (int32_t i = 0; i < app->args.num(); ++i)
        if (isapplicationof(app->args[i], _levels_eqnfunc_pz)) UnwrapLevels_pz(&app->args[i]);
}

// Makes `x == y` and `x != y` compare states by name when both sides are bare variables with named
// states. Anything else is left alone: another function, a wrapped operand, or a variable without
// an input record.
void MapEqualStates_pz(funcexprn* app) {
    if (!equal_eqnfunc_pz || (app->fcn != equal_eqnfunc_pz && app->fcn != not_equal_eqnfunc_pz)) return;
    if (app->args.num() != 2 || !app->args[0]->isVar() || !app->args[1]->isVar()) return;
    const Variable* first = InputVarInfo_pz(app->args[0]->getVar()->index);
    const Variable* second = InputVarInfo_pz(app->args[1]->getVar()->index);
    if (!first || !second) return;
    const bool firstnamed = hasstatenames(first);
    const bool secondnamed = hasstatenames(second);
    // With names on one side only there is nothing to match by, so the comparison stays one of
    // plain state numbers and a warning says so.
    if (firstnamed != secondnamed) {
        showwarning_sy(WARNING_SY(exprreport::EqualityOfNamedAndUnnamed),
                       first->name, second->name);
        return;
    }
    if (!firstnamed) return;
    // Only the shared leading part is compared. States (a, b) against (a, b, c) need no map, since
    // equal names already have equal numbers.
    const int32_t shorter = first->numstates < second->numstates ? first->numstates : second->numstates;
    if (equalstrs_ut(first->states, second->states, shorter, true)) return;
    auto* map = newarray_ut<int32_t>(static_cast<size_t>(second->numstates));
    // Entry i holds the position in first's states of second's state i. With first (a, b, c) and
    // second (c, a) the map is 2, 0, so second's state 1, named a, becomes 0 as in first. A null
    // name gets -1, which is no position in first.
    for (int32_t i = 0; i < second->numstates; ++i)
        map[i] = second->states[i] ? findstr_ut(second->states[i], first->states, first->numstates, 0) : -1;
    // The map's entries are turned into number nodes of the new application, so the array itself
    // can be freed straight after. The variable node moves into the wrapper and the slot now owns
    // the wrapper.
    app->args[1] = StateMapOf_pz(app->args[1], map, second->numstates);
    freemem_ut(map);
}

void DiscretizeForStates_pz(funcexprn* app) {
    if (!hasstatenumber(app)) return;
    for (int32_t i = 0; i < app->args.num(); ++i) {
        // A reference to the slot, so that the assignment below replaces the argument inside the
        // application.
        exprn*& arg = app->args[i];
        if (!arg->isVar()) continue;
        const Variable* var = InputVarInfo_pz(arg->getVar()->index);
        // Turns a continuous variable into its interval number so that it can be compared with a
        // state number. The thresholds passed start at levels[1]: with 3 states they are levels[1]
        // and levels[2], the boundaries between neighbouring intervals, and the outer bound
        // levels[0] is left out.
        if (var && var->IsContinuous() && var->numstates > 0 && var->HasReadableLevels())
            arg = DiscretizeOf_pz(arg, var->levels + 1, var->numstates - 1);
    }
}

// The order matters: the later two rewrites act on bare variables only, so `_levels` wrappers must
// come off first or a wrapped variable would be passed over. Variadic functions get the equality
// rewrite alone, and the four noisy distributions listed here get none.
void RewriteApplication_pz(funcexprn* app) {
    const eqnfcn* fcn = app->fcn;
    if (fcn == NoisyOrDist_eqnfunc_pz || fcn == NoisyAndDist_eqnfunc_pz ||
        fcn == NoisyMaxTableDist_eqnfunc_pz || fcn == NoisySumTableDist_eqnfunc_pz)
        return;
    if (!fcn->variadic()) UnwrapLevelsForStates_pz(app);
    MapEqualStates_pz(app);
    if (!fcn->variadic()) DiscretizeForStates_pz(app);
}

// ---------------------------------------------------------------------------------------
// Table-distribution syntax

namespace {

// Reads one table-distribution call argument by argument, appending each to the call once
// it has passed its checks.
class tablereader {
  public:
    // Keeps references and borrowed pointers only, so the application, the context, curvar and
    // both report definitions must outlive the reader. The application's fcn must be set, because
    // its name goes into the reports.
    tablereader(funcexprn* app, eqncontext* context, int32_t* curvar, const ReportDef& separatorerr,
                const ReportDef& missingerr)
        : app_(app), context_(context), curvar_(curvar), name_(app->fcn->name ? app->fcn->name : ""),
          separatorerr_(separatorerr), missingerr_(missingerr) {}

    const char* name() const { return name_; }
    // The 1-based ordinal of the argument being read.
    const char* ordinal() { return ordinal_sy(app_->args.num() + 1, ordinal_); }

    [[noreturn]] void missing() { throwrept_sy(makeerror_sy(missingerr_.num, missingerr_.text, name_)); }

    // "(" was read: ")" at once is refused.
    void start() {
        scanspace_sy();
        if (scancur_sy[0] == ')') missing();
    }

    // The next argument (NULL when there is none) and its type; not yet appended.
    exprnptr read(int32_t* type) {
        eqnoperand operand = ReadExprn_pz(context_, nullptr, curvar_);
        *type = operand.tree ? operand.type : NONE_ETYPE;
        return exprnptr(operand.tree);
    }
    // Ownership passes to the application here; from now on its owner frees the argument.
    void keep(exprnptr& e) { app_->args.append(e.release()); }

    // After an argument: "," goes on; ")" ends the call where `mayend`, else refused.
    bool separator(bool mayend) {
        scanspace_sy();
        const char c = scancur_sy[0];
        if (c == ',') {
            ++scancur_sy;
            return false;
        }
        if (c != ')') throwrept_sy(makeerror_sy(separatorerr_.num, separatorerr_.text, name_));
        // A ")" before the group is complete is reported as missing arguments, not as a bad
        // separator. Any other character, the end of the text included, has been refused above.
        if (!mayend) missing();
        ++scancur_sy;
        return true;
    }

    // The variable argument x: its input record (checked by the caller).
    const Variable* variable(const ReportDef& err, const char** varname) {
        int32_t type = 0;
        exprnptr x = read(&type);
        // Unwrapping frees the wrapper and changes the pointer, so the owning pointer has to let
        // go first and take the bare variable back afterwards.
        exprn* raw = x.release();
        if (raw && raw->repsVar()) UnwrapVarWrapper_pz(&raw);
        x.reset(raw);
        if (!raw || !raw->isVar()) throwrept_sy(makeerror_sy(err.num, err.text, ordinal(), name_));
        // The name comes from varnames_mt and not from the record, because the record may be NULL
        // and the caller still needs a name for its report.
        const int32_t index = raw->getVar()->index;
        *varname = index >= 0 && index < numvars1_mt ? varnames_mt[index] : "";
        keep(x);
        return InputVarInfo_pz(index);
    }

    // A number literal argument within 0..1, read as its value.
    double probability(const ReportDef& typeerr, const ReportDef& numbererr, const ReportDef& rangeerr) {
        int32_t type = 0;
        exprnptr p = read(&type);
        if (!IsNumericType_pz(type))
            throwrept_sy(makeerror_sy(typeerr.num, typeerr.text, ordinal(), name_, EqnTypeName_pz(NUMERIC_ETYPE),
                                      EqnTypeName_pz(type)));
        if (!p->isNum()) throwrept_sy(makeerror_sy(numbererr.num, numbererr.text, ordinal(), name_));
        const double value = p->getNum()->value;
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(value >= 0 && value <= 1)) throwrept_sy(makeerror_sy(rangeerr.num, rangeerr.text, ordinal(), name_, value));
        keep(p);
        return value;
    }

    void condition(const ReportDef& err) {
        int32_t type = 0;
        exprnptr cond = read(&type);
        // Numbers and variables are converted by their state names; an operand already boolean
        // skips this. curvar is read here without a null test, so the caller of the table syntax
        // has to supply it.
        if (cond && type != BOOLEAN_ETYPE && (cond->isNum() || cond->repsVar())) {
            exprn* raw = cond.release();
            rept* failure = AsBoolean_pz(&raw, *curvar_, app_->fcn);
            cond.reset(raw);
            if (failure) throwrept_sy(failure);
            type = BOOLEAN_ETYPE;
        }
        // ANY_ETYPE passes as well as BOOLEAN_ETYPE; an absent argument is refused first.
        if (!cond || !CombineEqnTypes_pz(type, BOOLEAN_ETYPE, ANY_ETYPE))
            throwrept_sy(makeerror_sy(err.num, err.text, ordinal(), name_, EqnTypeName_pz(BOOLEAN_ETYPE),
                                      EqnTypeName_pz(type)));
        keep(cond);
    }

  private:
    funcexprn* app_;
    eqncontext* context_;
    int32_t* curvar_;
    const char* name_;
    const ReportDef& separatorerr_;
    const ReportDef& missingerr_;
    char ordinal_[BUF_ordinal_to_str];
};

// NoisyMaxTableDist (x, n, p ..., condition, p ..., condition, ...): rows of x's number of
// probabilities summing to 1, each row followed by its condition.
void readnoisymax(tablereader& in) {
    in.start();
    const char* varname = "";
    const Variable* var = in.variable(exprreport::NoisyMaxNotVariable, &varname);
    if (!var || var->numstates < 1) {
        // x is already stored, so the reader's own ordinal would now say 2nd; the report needs 1st
        // and builds it in a separate buffer.
        char ordinal[BUF_ordinal_to_str];
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisyMaxContinuous),
                                  varname, ordinal_sy(1, ordinal), in.name()));
    }
    in.separator(false);
    int32_t type = 0;
    exprnptr count = in.read(&type);
    if (!count || !count->isNum())
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisyMaxCountNotInteger),
                                  in.ordinal(), in.name()));
    if (count->getNum()->value != var->numstates)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisyMaxCountNotStates),
                                  in.ordinal(), in.name(), count->getNum()->value, var->numstates));
    in.keep(count);
    in.separator(false);
    for (;;) {
        double sum = 0;
        // For x with 2 states a call reads (x, 2, 0.3, 0.7, cond, 0.1, 0.9, cond). Every
        // probability must be followed by a comma, as its row still needs a condition; only after
        // a condition may the call end.
        for (int32_t k = 0; k < var->numstates; ++k) {
            sum += in.probability(exprreport::NoisyMaxProbabilityType, exprreport::NoisyMaxProbabilityNotNumber,
                                  exprreport::NoisyMaxProbabilityRange);
            in.separator(false);
        }
        // The tolerance absorbs rounding in decimal literals: 0.1, 0.2 and 0.7 pass, while three
        // times 0.33 gives 0.99 and is refused.
        if (!nearlyequal_ut(sum, 1, 0.00001))
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisyMaxRowSum),
                                      in.name(), sum));
        in.condition(exprreport::NoisyMaxConditionType);
        if (in.separator(true)) return;
    }
}

// A group's count: a whole number literal of at least 0. A negative or fractional count
// would send the distribution's evaluation backwards or past its arguments.
int32_t readpaircount(tablereader& in) {
    int32_t type = 0;
    exprnptr count = in.read(&type);
    const bool fits = count && CombineEqnTypes_pz(type, INTEGER_ETYPE, ANY_ETYPE) && count->isNum();
    // The -1 only stands in when there is no usable literal, so that the pointer is not followed;
    // the test below refuses it either way.
    const double value = fits ? count->getNum()->value : -1;
    // The range is tested before the cast, which would be undefined for a value outside int32_t. A
    // literal 3 is accepted; 2.5 and -1 are not.
    if (!fits || !(value >= 0 && value <= INT32_MAX) || std::floor(value) != value)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisySumPairCount), in.ordinal(), in.name(), EqnTypeName_pz(INTEGER_ETYPE),
                                  EqnTypeName_pz(fits ? REAL_ETYPE : type)));
    in.keep(count);
    return static_cast<int32_t>(value);
}

// NoisySumTableDist (x, v, condition, n, p1, a1, ..., pn, an, condition, n, ...).
void readnoisysum(tablereader& in) {
    in.start();
    const char* varname = "";
    const Variable* var = in.variable(exprreport::NoisySumNotVariable, &varname);
    if (!var || !var->IsContinuous()) {
        char ordinal[BUF_ordinal_to_str];
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisySumNotContinuous),
                                  varname, ordinal_sy(1, ordinal), in.name()));
    }
    in.separator(false);
    int32_t type = 0;
    exprnptr v = in.read(&type);
    if (!v || !v->isNum()) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisySumValueNotNumber), in.ordinal(), in.name()));
    in.keep(v);
    in.separator(false);
    for (;;) {
        in.condition(exprreport::NoisySumConditionType);
        in.separator(false);
        const int32_t pairs = readpaircount(in);
        double sum = 0;
        // A count of 2 reads four more arguments, such as 0.2, 5, 0.3, 7. A count of 0 reads none,
        // and the group ends right after its count.
        for (int32_t k = 0; k < pairs; ++k) {
            in.separator(false);
            sum += in.probability(exprreport::NoisySumProbabilityType, exprreport::NoisySumProbabilityNotNumber,
                                  exprreport::NoisySumProbabilityRange);
            in.separator(false);
            exprnptr amount = in.read(&type);
            if (!IsNumericType_pz(type))
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisySumAmountType), in.ordinal(), in.name(),
                                          EqnTypeName_pz(NUMERIC_ETYPE), EqnTypeName_pz(type)));
            in.keep(amount);
        }
        // Only an excess over 1 is refused, with a little room for rounding. Unlike a
        // NoisyMaxTableDist row, a group may sum to less: 0.2 and 0.3 are accepted.
        if (sum > 1.000002)
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NoisySumRowSum),
                                      in.name(), sum));
        if (in.separator(true)) return;
    }
}

}  // namespace

// The caller must pass one of the two table distributions: whatever is not NoisyMaxTableDist is
// read with the NoisySumTableDist syntax.
void ParseTableDistArgs_pz(funcexprn* app, eqncontext* context, int32_t* curvar) {
    if (app->fcn == NoisyMaxTableDist_eqnfunc_pz) {
        tablereader in(app, context, curvar, exprreport::NoisyMaxSeparator, exprreport::NoisyMaxMissing);
        readnoisymax(in);
    } else {
        tablereader in(app, context, curvar, exprreport::NoisySumSeparator, exprreport::NoisySumMissing);
        readnoisysum(in);
    }
}
