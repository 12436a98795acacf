// Evaluation of expression trees and their printing as equation text. Evaluation never
// throws: a failure is shown once, where it happens, and travels up as ERROR_DBL or
// UNDEF_DBL. Printing writes within its buffer and reports a short buffer as -1.

#include "NetModel/expr/EqnEval.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "NetModel/StateNames.h"
#include "NetModel/Units.h"
#include "NetModel/expr/ExprReports.h"

namespace {

// Argument values of an application are kept on the stack up to this count.
constexpr int32_t STACK_ARGS = 10;

// ---------------------------------------------------------------------------------------
// Evaluation

double evalconstant(const eqnvar* entry) {
    // Undefined is not the same as failed: evalargs stops on ERROR_DBL only, so the enclosing
    // function still runs with UNDEF_DBL as this argument.
    if (entry->state < 0 && entry->value == UNDEF_DBL) {
        showerror_sy(ERROR_SY(exprreport::UndefinedValue), entry->name());
        return UNDEF_DBL;
    }
    const Variable& var = entry->var;
    bool positivefirst = false;
    // A two-state boolean yields its truth value and takes priority over a stored value. When the
    // positive state comes first, state 0 gives 1 - 0 = 1 and state 1 gives 0.
    if (entry->state >= 0 && var.numstates == 2 && IsBooleanStates_bn(var.states, &positivefirst))
        return positivefirst ? 1 - entry->state : entry->state;
    // A stored value wins over the state number: state 1 with levels 10, 20, 40 gives 20, and
    // without levels it gives 1.
    return entry->value == UNDEF_DBL ? entry->state : entry->value;
}

// The position of the one option an index selects (offset from the index argument), or 0
// when the index selects none. Checked as doubles so that no huge index is converted.
int32_t selectedoption(double index, int32_t base, int32_t numargs) {
    // Written as a negation so that NaN, which fails every comparison, also selects nothing.
    if (!(index >= base)) return 0;
    // With base 1 and 4 arguments, index 2.7 gives floor(1.7) + 1 = 2, the second option; index 4
    // gives 4, which is past the last argument, so 0 is returned.
    double position = std::floor(index - base) + 1;
    return position < numargs ? static_cast<int32_t>(position) : 0;
}

// Evaluates the arguments the function's special form asks for into vals (the others
// keep UNDEF_DBL and are marked unevaluated); false when one gave ERROR_DBL.
bool evalargs(const funcexprn* app, eqncontext* context, const double* args, double* vals,
              bool* evaluated) {
    const int32_t n = app->args.num();
    for (int32_t i = 0; i < n; ++i) {
        vals[i] = UNDEF_DBL;
        evaluated[i] = false;
    }
    // Returns false for ERROR_DBL only; an undefined argument counts as evaluated and the
    // remaining ones are still worked out.
    auto eval = [&](int32_t i) {
        EvalExprn_pz(app->args[i], context, args, &vals[i]);
        evaluated[i] = true;
        return vals[i] != ERROR_DBL;
    };
    const int32_t form = app->fcn->special;
    // The special forms below read argument 0 without checking that there is one.
    if (n == 0) return true;
    switch (form) {
    case AND_FORM:
    case OR_FORM:
        for (int32_t i = 0; i < n; ++i) {
            if (!eval(i)) return false;
            // AND stops at the first zero and OR at the first nonzero value. For AND over 1, 0, x
            // the test holds at the 0, so x is never evaluated and cannot raise an error.
            if ((vals[i] == 0) == (form == AND_FORM)) break;
        }
        return true;
    case IF_FORM:
        if (!eval(0)) return false;
        // Only the chosen branch is evaluated, so a failure in the other one never shows. With no
        // branch for the outcome, the call still succeeds and the slots keep UNDEF_DBL.
        if (vals[0] != 0 && n > 1) return eval(1);
        if (vals[0] == 0 && n > 2) return eval(2);
        return true;
    case SELECT0_FORM:
    case SELECT1_FORM: {
        if (!eval(0)) return false;
        int32_t option = selectedoption(vals[0], form == SELECT0_FORM ? 0 : 1, n);
        // An index that selects no option is not an error at this point: the function's routine is
        // called with just the index evaluated.
        return option == 0 || eval(option);
    }
    case MEMBER_FORM:
        if (!eval(0)) return false;
        for (int32_t i = 1; i < n; ++i) {
            if (!eval(i)) return false;
            // Exact comparison of doubles; candidates after the first match stay unevaluated.
            if (vals[i] == vals[0]) break;
        }
        return true;
    default:
        for (int32_t i = 0; i < n; ++i)
            if (!eval(i)) return false;
        return true;
    }
}

// "1, 0" for the message of a failed function; "?" for arguments not evaluated.
void argumentstext(const double* vals, const bool* evaluated, int32_t n, char* buf, size_t len) {
    size_t used = 0;
    buf[0] = '\0';
    for (int32_t i = 0; i < n && used + 1 < len; ++i) {
        char one[40];
        if (evaluated[i])
            std::snprintf(one, sizeof one, "%s%g", i ? ", " : "", vals[i]);
        else
            std::snprintf(one, sizeof one, "%s?", i ? ", " : "");
        int written = std::snprintf(buf + used, len - used, "%s", one);
        if (written < 0) break;
        // snprintf returns the length it wanted, so used can pass len after a cut piece. The loop
        // condition then ends the loop before len - used could wrap around.
        used += static_cast<size_t>(written);
    }
}

double evalapplication(const funcexprn* app, eqncontext* context, const double* args) {
    const eqnfcn* fcn = app->fcn;
    const int32_t n = app->args.num();
    // A negative numargs means any number of arguments; otherwise the count must match exactly,
    // since a body or routine reads vals by position.
    if (ASSERT_GIVES_UP_SY(fcn->numargs < 0 || n == fcn->numargs)) return ERROR_DBL;

    double stackvals[STACK_ARGS];
    bool stackevaluated[STACK_ARGS];
    // Above STACK_ARGS both arrays come from the heap, and the pointer comparisons at the end
    // decide what to free. A return added in between would leak them.
    double* vals = n <= STACK_ARGS ? stackvals : newarray_ut<double>(static_cast<size_t>(n));
    bool* evaluated = n <= STACK_ARGS ? stackevaluated : newarray_ut<bool>(static_cast<size_t>(n));

    double result = ERROR_DBL;
    // If an argument failed, the function is not called, and result stays ERROR_DBL with no
    // further message from this level.
    if (evalargs(app, context, args, vals, evaluated)) {
        // A defined function's body is evaluated with vals as its argument array, so variable
        // index 0 in the body reads vals[0]. A record of neither kind leaves ERROR_DBL in place
        // and is reported as failing.
        if (fcn->kind == BUILTIN_EQNFCN)
            CallEqnRoutine_pz(fcn, n, vals, &result);
        else if (fcn->kind == DEFINED_EQNFCN)
            EvalExprn_pz(fcn->defn, context, vals, &result);
        if (result == ERROR_DBL) {
            char text[MAX_ERR_LEN];
            argumentstext(vals, evaluated, n, text, sizeof text);
            showerror_sy(ERROR_SY(exprreport::FunctionFails), fcn->name ? fcn->name : "",
                         text);
        }
    }
    if (vals != stackvals) freemem_ut(vals);
    if (evaluated != stackevaluated) freemem_ut(evaluated);
    return result;
}

// ---------------------------------------------------------------------------------------
// Printing

// The text under construction: never written past len, always NUL-terminated when len
// allows, and marked short once a piece did not fit.
class textbuf {
  public:
    // A zero len is allowed and nothing is written then, so buf may be null in that case.
    textbuf(char* buf, size_t len) : buf_(buf), len_(len) {
        if (len_ > 0) buf_[0] = '\0';
    }

    void put(const char* s) {
        size_t n = std::strlen(s);
        // Once short, the text stays short: later pieces are dropped even if they would fit, so no
        // gap can appear in the middle. The + 1 is for the NUL: a len of 6 takes "hello" and
        // nothing more.
        if (short_ || used_ + n + 1 > len_) {
            short_ = true;
            return;
        }
        // The NUL is copied with each piece, and the next piece overwrites it.
        std::memcpy(buf_ + used_, s, n + 1);
        used_ += n;
    }
    bool isshort() const { return short_; }
    int64_t result() const { return short_ ? -1 : static_cast<int64_t>(used_); }

  private:
    char* buf_;
    size_t len_;
    size_t used_ = 0;
    bool short_ = false;
};

void printtree(const exprn* e, const eqnargdesc* vars, const eqnfcn* parent, bool firstofparent,
               textbuf& out);

// A literal keeps the significant digits it was written with, trailing zeros included
// ("1.50"); a number not read from text gets the default 5.
const char* numbertext(double value, int16_t digits) {
    if (digits == NO_DIGITS_EXPRN || digits < 1) return realtostr_sy(value, DEFAULT_SIGDIGITS_SY);
    // Shared by all calls: the text must be copied out before the next one, as printnumber does
    // through put.
    static char buffer[48];
    numformat_sy format;
    format.sigdigits = digits > MAX_SIGDIGITS_SY ? MAX_SIGDIGITS_SY : digits;
    format.notation = MIXED_NOTATION;
    format.keepzeros = true;
    return formatnum_sy(value, buffer, sizeof buffer, format);
}

void printnumber(const numexprn* num, textbuf& out) {
    const bool statenumber = IsStateNumber_pz(num);
    if (statenumber) out.put("#");
    // Special values are written as the words the number reader takes back.
    if (num->value == UNDEF_DBL)
        out.put("@undef");
    else if (num->value == IMPOSS_DBL)
        out.put("@imposs");
    else if (num->value == EVERY_DBL)
        out.put("@any");
    else
        out.put(numbertext(num->value, num->digits));
    // Units follow ordinary numbers only; a state number is complete with its # prefix.
    if (!statenumber) out.put(GetUnitsName_bn(num->units));
}

bool operatorform(const funcexprn* app) {
    const eqnfcn* fcn = app->fcn;
    // A single argument prints as a prefix operator only if the function is declared with exactly
    // one. A function of any arity applied to one argument prints as a call, as does one with no
    // arguments.
    return fcn->symbol && (app->args.num() > 1 || (app->args.num() == 1 && fcn->numargs == 1));
}

bool needsparens(const eqnfcn* fcn, const eqnfcn* parent, bool firstofparent) {
    // Without a parent the limit is 0, so an operator of positive precedence stands bare at the
    // top level and as a call argument.
    const int32_t parentprec = parent ? parent->precedence : 0;
    if (fcn->precedence > parentprec) return false;
    // The same n-ary operator nested in itself needs no parentheses on either side.
    if (fcn == parent && parent->nary) return false;
    // For a left-associative minus that is not n-ary, (a - b) - c prints without parentheses while
    // a - (b - c) keeps them. An operator that is not left-associative keeps them on both sides.
    if (parent && fcn->precedence == parentprec && parent->leftassoc && firstofparent) return false;
    return true;
}

void printoperator(const funcexprn* app, const eqnargdesc* vars, textbuf& out) {
    const eqnfcn* fcn = app->fcn;
    if (app->args.num() == 1) {
        out.put(fcn->symbol);
        printtree(app->args[0], vars, fcn, true, out);
        return;
    }
    for (int32_t i = 0; i < app->args.num(); ++i) {
        if (i > 0) {
            out.put(" ");
            // The second symbol takes over from the third argument on: with ? and : the result is
            // a ? b : c. Without it the first symbol repeats, as in a + b + c.
            out.put(i >= 2 && fcn->symbol2 ? fcn->symbol2 : fcn->symbol);
            out.put(" ");
        }
        printtree(app->args[i], vars, fcn, i == 0, out);
    }
}

void printcall(const funcexprn* app, const eqnargdesc* vars, textbuf& out) {
    out.put(app->fcn->name ? app->fcn->name : "");
    out.put(" (");
    for (int32_t i = 0; i < app->args.num(); ++i) {
        if (i > 0) out.put(", ");
        // Commas already separate the arguments, so each is printed as if it had no parent
        // operator.
        printtree(app->args[i], vars, nullptr, false, out);
    }
    out.put(")");
}

void printtree(const exprn* e, const eqnargdesc* vars, const eqnfcn* parent, bool firstofparent,
               textbuf& out) {
    // A null subtree prints nothing, and once the buffer is short the rest of the tree is skipped,
    // as the result is -1 anyway.
    if (!e || out.isshort()) return;
    switch (e->kind) {
    case NUM_EXPRN: printnumber(e->getNum(), out); return;
    case CONST_EXPRN: out.put(e->getConst()->entry->name()); return;
    case VAR_EXPRN:
        // Variables carry only an index, and their names come from the descriptors. A tree that
        // contains variables therefore cannot be printed without vars.
        ASSERT_OR_RETURN_SY(vars);
        out.put(vars[e->getVar()->index].name ? vars[e->getVar()->index].name : "");
        return;
    case FUNC_EXPRN: {
        const funcexprn* app = e->getFunc();
        if (!operatorform(app)) {
            printcall(app, vars, out);
            return;
        }
        const bool parens = needsparens(app->fcn, parent, firstofparent);
        if (parens) out.put("(");
        printoperator(app, vars, out);
        if (parens) out.put(")");
        return;
    }
    default: internalerror_sy(INTERNAL_SY(exprreport::UnknownExpressionKind)); return;
    }
}

// Fits PrintExprnTree_pz to the callback that retryprint_sy takes; the -1 for a short buffer
// passes through unchanged.
int64_t printwriter(void* tree, void* context, char* buf, size_t len) {
    return PrintExprnTree_pz(static_cast<const exprn*>(tree), nullptr,
                             static_cast<const eqncontext*>(context), nullptr, buf, len);
}

}  // namespace

// ---------------------------------------------------------------------------------------

void EvalExprn_pz(const exprn* e, eqncontext* context, const double* args, double* result) {
    ASSERT_OR_RETURN_SY(result);
    if (!(e && e != UNDEF_PTR)) {
        ASSERT_FAILED_SY("e && e != UNDEF_PTR");
        *result = ERROR_DBL;
        return;
    }
    switch (e->kind) {
    case NUM_EXPRN: *result = e->getNum()->value; return;
    case CONST_EXPRN: *result = evalconstant(e->getConst()->entry); return;
    case VAR_EXPRN:
        // Null args are fine for a tree without variables. The index is not checked against a
        // length, so args must cover the highest index used in the tree.
        if (!args) {
            ASSERT_FAILED_SY("args");
            *result = ERROR_DBL;
            return;
        }
        *result = args[e->getVar()->index];
        return;
    case FUNC_EXPRN: *result = evalapplication(e->getFunc(), context, args); return;
    default:
        ASSERT_SY(false);
        *result = ERROR_DBL;
        return;
    }
}

int64_t PrintExprnTree_pz(const exprn* e, const eqnargdesc* vars, const eqncontext* context,
                          const eqnfcn* parent, char* buf, size_t len) {
    (void)context;  // names come from the entries and records themselves
    if (ASSERT_GIVES_UP_SY(buf || len == 0)) return -1;
    textbuf out(buf, len);
    if (!e) {
        // Putting an empty string still needs room for the NUL, so a null tree returns 0 normally
        // but -1 for a zero-length buffer.
        out.put("");
        return out.result();
    }
    // Given a parent, the text is parenthesized as a later operand of it, so equal precedence gets
    // parentheses unless both are the same n-ary function.
    printtree(e, vars, parent, false, out);
    return out.result();
}

int64_t PrintEqnFcnDefn_pz(const eqnfcn* fcn, const eqncontext* context, char* buf, size_t len) {
    ASSERT_OR_RETURN_SY(fcn, -1);
    if (ASSERT_GIVES_UP_SY(buf || len == 0)) return -1;
    (void)context;
    textbuf out(buf, len);
    out.put(fcn->name ? fcn->name : "");
    out.put(" (");
    // With numargs -1 the loop does not run and the parameter list prints empty.
    for (int32_t i = 0; i < fcn->numargs; ++i) {
        if (i > 0) out.put(", ");
        out.put(fcn->args[i].name ? fcn->args[i].name : "");
    }
    out.put(") = ");
    // The same descriptors name the parameters in the header and the variables in the body, so the
    // two always agree. The defn must be an expression tree here, as it is for a defined function.
    if (!out.isshort()) printtree(fcn->defn, fcn->args, nullptr, false, out);
    return out.result();
}

// No descriptors are passed on, so this suits trees without variables. The casts only fit the
// untyped callback arguments; printwriter restores the const.
char* PrintExprn_pz(const exprn* e, const eqncontext* context) {
    return retryprint_sy(printwriter, const_cast<exprn*>(e), const_cast<eqncontext*>(context));
}
