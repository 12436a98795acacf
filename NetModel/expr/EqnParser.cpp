// The equation parser's core: expressions (operands, prefix and infix operators, calls)
// and function definitions. Reports are thrown inside and caught at the two entry points;
// a partial tree is owned by a guard so that a throw frees it. Operand nesting and tree
// depth are both capped, since texts come from files and every level costs stack here and
// in the evaluator and printer.

#include "NetModel/expr/EqnParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Basic/ArrayNum.h"
#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "NetModel/StateNames.h"
#include "NetModel/Units.h"
#include "NetModel/expr/ExprReports.h"

// Equation text becomes a tree through mutual recursion: ReadExprn_pz reads one operand, then
// folds infix operators into it, and the operand and call readers come back to it for their parts.
// All of them share the scan cursor and the state below. VarInfos_pz must be filled first, with
// the output's record last. Reading a definition declares the inputs in varnames_mt and then the
// output, and a name's position there is the index stored in variable nodes.
varinfolist VarInfos_pz;
char** varnames_mt = nullptr;
// Counts the declared inputs and, once its name is declared, the output as well; numinputs_mt
// counts the inputs alone.
int32_t numvars1_mt = 0;
int32_t numinputs_mt = 0;
// While this is false, the last declared name is taken to be the output and may not be read as a
// variable in the body.
bool outputallowed_mt = true;
// When set, a name that nothing else explains is added to the context as a new constant holding
// ERROR_DBL instead of being reported.
bool declareunknown_mt = false;

namespace {

// Depth of operand reading under way.
int32_t nesting = 0;

struct exprnfree {
    void operator()(exprn* e) const { FreeExprn_pz(e); }
};
using exprnptr = std::unique_ptr<exprn, exprnfree>;

[[noreturn]] void throwtoodeep() {
    throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NestedTooDeeply),
                              MAX_EQN_NESTING));
}

// Counts one level of ReadExprn_pz. The constructor throws before it increments, so a refused
// level, whose destructor never runs, leaves the count balanced.
class nestingguard {
  public:
    nestingguard() {
        if (nesting >= MAX_EQN_NESTING) throwtoodeep();
        ++nesting;
    }
    ~nestingguard() { --nesting; }
    nestingguard(const nestingguard&) = delete;
    nestingguard& operator=(const nestingguard&) = delete;
};

// Restores both flags on every way out of an entry point.
class flagsguard {
  public:
    flagsguard() : outputallowed_(outputallowed_mt), declareunknown_(declareunknown_mt) {}
    ~flagsguard() {
        outputallowed_mt = outputallowed_;
        declareunknown_mt = declareunknown_;
    }
    flagsguard(const flagsguard&) = delete;
    flagsguard& operator=(const flagsguard&) = delete;

  private:
    bool outputallowed_;
    bool declareunknown_;
};

// The cast keeps bytes above 127 positive, so that none of them can be mistaken for the -1 that
// marks the end of the text.
int peek() { return scancur_sy && *scancur_sy ? static_cast<unsigned char>(*scancur_sy) : -1; }
// Never steps over the final NUL, so calling it at the end of the text changes nothing.
void advance() {
    if (scancur_sy && *scancur_sy) ++scancur_sy;
}
bool ispunct(int c) { return c >= 0 && punctchars_sy && punctchars_sy[c]; }
bool isletter(int c) { return c >= 0 && cisalpha_ut(static_cast<char>(c)); }
bool isdigitchar(int c) { return c >= 0 && cisdigit_ut(static_cast<char>(c)); }

int32_t declaredindex(const char* name) {
    for (int32_t i = 0; i < numvars1_mt; ++i)
        if (std::strcmp(varnames_mt[i], name) == 0) return i;
    return -1;
}

// Finds a record by exact name, passing over records without one. The pointer leads into the
// list's own block, so it holds only until the list grows or is cleared.
Variable* varinfonamed(const char* name) {
    for (int32_t i = 0; i < VarInfos_pz.num(); ++i)
        if (VarInfos_pz[i].name && std::strcmp(VarInfos_pz[i].name, name) == 0) return &VarInfos_pz[i];
    return nullptr;
}

bool hasstatenames(const Variable* v) {
    return v && v->numstates > 0 && realblock_ut(v->states);
}

numexprn* statenumber(double state) { return NewNumExprn_pz(state, NO_DIGITS_EXPRN, DefaultUnits_bn()); }

// Judges the value, not the spelling: 3.0 is whole and 2.5 is not.
bool iswhole(double x) { return std::floor(x) == x; }

// Reads an operator token and finds its record for one of the two argument counts. When
// the whole token names none, shorter leading parts are tried ("!!x" is "!" before "!x").
// The characters not used are given back; without a record the cursor stays put.
eqnfcn* readoperator(const eqncontext* context, int32_t nargs1, int32_t nargs2) {
    scanspace_sy();
    // Taken after the spaces are skipped, so giving characters back returns to the operator itself
    // and not to the space before it.
    const char* start = scancur_sy;
    char token[EQN_WORD_LEN + 1];
    int32_t length = scanoperator_sy(token, EQN_WORD_LEN);
    // The token is cut in place from its end, so the longest known operator wins, and at each
    // length nargs1 is tried before nargs2.
    for (; length > 0; --length) {
        token[length] = '\0';
        eqnfcn* fcn = FindEqnOperator_pz(token, nargs1, context);
        if (!fcn && nargs2 != nargs1) fcn = FindEqnOperator_pz(token, nargs2, context);
        if (fcn) {
            scancur_sy = start + length;
            return fcn;
        }
    }
    scancur_sy = start;
    return nullptr;
}

const char* symbolof(const eqnfcn* fcn) { return fcn->symbol ? fcn->symbol : fcn->name; }

// Converts operand i of app where a boolean is wanted (by its descriptor, or because the
// arguments so far are boolean); returns its type after. The conversion's failure counts
// only when the descriptor wants the boolean.
int32_t convertoperand(funcexprn* app, int32_t i, int32_t type, int32_t wanted, int32_t common,
                       int32_t curvar) {
    // A reference, because the conversion is handed the address of the slot and may put another
    // tree there.
    exprn*& slot = app->args[i];
    const bool wantsboolean = wanted == BOOLEAN_ETYPE || common == BOOLEAN_ETYPE;
    // A boolean word or expression is a boolean already; only a state, a number or a
    // variable is read by its variable's state names.
    if (!wantsboolean || type == BOOLEAN_ETYPE || !(slot->isNum() || slot->repsVar())) return type;
    rept* failure = AsBoolean_pz(&slot, curvar, app->fcn);
    if (!failure) return BOOLEAN_ETYPE;
    // The report is either thrown on to the entry point or deleted here, so it has one owner on
    // both paths.
    if (wanted == BOOLEAN_ETYPE) throwrept_sy(failure);
    deleterept_sy(failure);
    return type;
}

// ---- Operands ----

eqnoperand readnumber(bool mark) {
    double value = 0;
    int digits = NO_DIGITS_EXPRN;
    const char* end = scancur_sy;
    if (strtonumdigits_sy(scancur_sy, &value, &digits, &end) != 0 || end == scancur_sy)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedCharacter), charstr_sy(peek())));
    scancur_sy = end;
    units* u = nullptr;
    int32_t unitslength = ParseUnits_bn(scancur_sy, &u);
    // The cursor moves over the units only when some were recognized; otherwise the text after the
    // number is left for the operator loop.
    if (u && unitslength > 0) scancur_sy += unitslength;
    const bool whole = iswhole(value);
    if (!mark) {
        numexprn* num = NewNumExprn_pz(value, static_cast<int16_t>(digits), u);
        // A whole value counts as an integer however it was written, so 2.0 gives INTEGER_ETYPE
        // and 2.5 gives REAL_ETYPE.
        return {num, whole ? INTEGER_ETYPE : REAL_ETYPE};
    }
    if (!whole) {
        // No guard holds the units, so they have to be freed before the throw.
        FreeUnits_bn(u);
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::StateIndicatorNotInteger),
                                  value));
    }
    if (u) {
        char name[UNITS_NAME_LEN + 1];
        // The name is copied out first, because the report needs it after the units are freed.
        strncpyend_ut(name, GetUnitsName_bn(u), UNITS_NAME_LEN);
        FreeUnits_bn(u);
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::StateIndicatorWithUnits),
                                  value, name));
    }
    return {statenumber(value), STATE_ETYPE};
}

// Accepts forms such as 5, @, -5, .5 and -.5. A minus before anything else, as in "-x", is left to
// the prefix operators. Each further character is looked at only when the one before it matched,
// so the test does not read past the NUL.
bool atnumber() {
    const char* p = scancur_sy;
    if (isdigitchar(p[0]) || p[0] == '@') return true;
    if ((p[0] == '-' || p[0] == '.') && isdigitchar(static_cast<unsigned char>(p[1]))) return true;
    return p[0] == '-' && p[1] == '.' && isdigitchar(static_cast<unsigned char>(p[2]));
}

// "state--variable": the state's number, with the variable made current.
eqnoperand readstateofvariable(const char* state, int32_t* curvar) {
    scancur_sy += 2;
    char varname[EQN_WORD_LEN + 1];
    scanword_sy(varname, EQN_WORD_LEN);
    int32_t index = declaredindex(varname);
    Variable* var = index >= 0 ? InputVarInfo_pz(index) : nullptr;
    if (!var)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::StateOfUnknownVariable), state, varname,
                                  varname));
    *curvar = index;
    int found = hasstatenames(var) ? findstr_ut(state, var->states, var->numstates, 0) : -1;
    if (found < 0)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::NotAStateOf), state,
                                  varname, state, varname));
    return {statenumber(found), STATE_ETYPE};
}

// Wraps the variable according to how it is to be read: a discrete one with levels yields its
// level unless '#' asks for the state, and a continuous one yields its value unless '#' asks for
// the interval it falls in.
eqnoperand readdeclaredvariable(const char* name, int32_t index, bool mark, int32_t* curvar) {
    // The output is declared after the inputs, so the last index is the output's while a body is
    // being read.
    if (index == numvars1_mt - 1 && !outputallowed_mt)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::OutputAsVariable),
                                  name));
    // The guard frees the node if the check for a missing discretization throws.
    exprnptr node(NewVarExprn_pz(index));
    *curvar = index;
    const Variable* var = InputVarInfo_pz(index);
    if (var && var->discrete == DISCRETE && var->HasReadableLevels() && !mark) {
        return {LevelsOf_pz(node.release(), var->levels, var->numstates), ANY_ETYPE};
    }
    if (var && var->IsContinuous() && mark) {
        if (!var->HasReadableLevels() || var->numstates < 1)
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::StateIndicatorUndiscretized),
                                      name));
        // Only the inner thresholds are passed, since the outer ends do not separate states. With
        // numstates 3 these are the two values levels[1] and levels[2].
        return {DiscretizeOf_pz(node.release(), var->levels + 1, var->numstates - 1), ANY_ETYPE};
    }
    return {node.release(), ANY_ETYPE};
}

// Finds the narrowest type the constant's present value allows. One without a usable value is only
// NUMERIC_ETYPE, since nothing shows whether it is whole.
int32_t constanttype(const eqnvar* entry) {
    const Variable& var = entry->var;
    bool positivefirst = false;
    if (var.numstates == 2 && IsBooleanStates_bn(var.states, &positivefirst)) return BOOLEAN_ETYPE;
    if (!var.IsContinuous()) return entry->state < 0 ? NUMERIC_ETYPE : INTEGER_ETYPE;
    if (entry->value == ERROR_DBL || entry->value == UNDEF_DBL) return NUMERIC_ETYPE;
    return iswhole(entry->value) ? INTEGER_ETYPE : REAL_ETYPE;
}

// The order of the tests decides what an ambiguous word means: a call, then "state--variable", a
// declared variable, a state of the current variable, a boolean word and last a constant of the
// context. A variable therefore hides a state of the same name.
eqnoperand readname(eqncontext* context, bool mark, int32_t* curvar) {
    char word[EQN_WORD_LEN + 1];
    scanword_sy(word, EQN_WORD_LEN);
    scanspace_sy();
    if (peek() == '(') {
        if (mark)
            throwrept_sy(makeerror_sy(
                ERROR_SY(exprreport::StateIndicatorBeforeParen),
                word));
        // ParseCall_pz expects the cursor just behind the parenthesis.
        advance();
        return ParseCall_pz(word, context, curvar);
    }
    // This comes before any operator is read, so "a--b" names state a of variable b and is not a
    // subtraction of -b.
    if (scancur_sy[0] == '-' && scancur_sy[1] == '-') return readstateofvariable(word, curvar);

    int32_t index = declaredindex(word);
    if (index >= 0) return readdeclaredvariable(word, index, mark, curvar);

    // A bare state name has meaning only through the current variable. In "color == red", reading
    // color makes it current, and red then becomes the number of that state.
    const Variable* current = *curvar >= 0 ? InputVarInfo_pz(*curvar) : nullptr;
    int state = hasstatenames(current) ? findstr_ut(word, current->states, current->numstates, 0) : -1;
    if (state >= 0) return {statenumber(state), STATE_ETYPE};

    int code = BooleanWordCode_bn(word);
    // The sign of the code gives the truth value: positive becomes 1 and negative becomes 0, while
    // 0 means the word is not boolean.
    if (code != 0) return {statenumber(code > 0 ? 1 : 0), BOOLEAN_ETYPE};

    eqnvar* entry = FindEqnVar_pz(word, context);
    if (!entry && declareunknown_mt && context)
        entry = SetEqnVar_pz(context, word, ERROR_DBL, ALWAYS_NEW_EQNVAR, nullptr);
    if (entry) return {NewConstExprn_pz(entry), constanttype(entry)};

    throwrept_sy(makeerror_sy(
        ERROR_SY(exprreport::UnknownName), word,
        mark ? " (was trying to interpret it as a state name, since it is preceeded by #)" : ""));
}

// The operand at the cursor: a number, a prefix operation or a name.
eqnoperand readoperand(eqncontext* context, int32_t* curvar) {
    bool mark = false;
    if (peek() == '#') {
        advance();
        mark = true;
    }
    if (atnumber()) return readnumber(mark);
    int c = peek();
    if (isletter(c)) return readname(context, mark, curvar);
    if (mark) {
        --scancur_sy;  // the '#' is given back, to be named in the error
        c = '#';
    }
    if (ispunct(c)) {
        if (eqnfcn* fcn = readoperator(context, 1, 1)) return ParsePrefixOp_pz(fcn, context, curvar);
    }
    if (c == -1) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingEnd)));
    throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedCharacter), charstr_sy(c)));
}

// A leaf, a missing tree and a call without arguments all have depth 1. For a + b * c the product
// has depth 2 and the sum 3.
int32_t depthof(const exprn* e) {
    if (!e || !e->isFunc()) return 1;
    int32_t deepest = 0;
    const funcexprn* app = e->getFunc();
    for (int32_t i = 0; i < app->args.num(); ++i) {
        int32_t d = depthof(app->args[i]);
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

// The depth of an application whose last argument was just added.
int32_t depthoflast(const exprn* e) {
    const funcexprn* app = e->getFunc();
    return 1 + depthof(app->args[app->args.num() - 1]);
}

// The depth of a new application whose first argument may be the tree of known depth
// built so far, so that a long chain is not walked again at every step.
int32_t depthoverprevious(const exprn* e, const exprn* previous, int32_t previousdepth) {
    const funcexprn* app = e->getFunc();
    int32_t deepest = 0;
    for (int32_t i = 0; i < app->args.num(); ++i) {
        // The earlier tree is recognized by its address and is not read through previous, since
        // the conversion or rewriting of the operand may have replaced it. In that case the
        // argument is simply walked.
        int32_t d = app->args[i] == previous ? previousdepth : depthof(app->args[i]);
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

bool ismember(const eqnfcn* fcn, const eqnfcn* a, const eqnfcn* b) { return fcn && (fcn == a || fcn == b); }

// The type of a call's or operator's argument i after checking it against its descriptor;
// `failure` gets -1 when the argument alone would not fit, 1 when it clashes with the
// others, 0 when it fits.
int32_t combineargument(int32_t type, int32_t wanted, int32_t common, int* failure) {
    // When the three types do not combine, the second try leaves out the other arguments. If that
    // succeeds, the clash is with them; if not, the argument misses its own descriptor.
    int32_t combined = CombineEqnTypes_pz(type, wanted, common);
    *failure = combined ? 0 : CombineEqnTypes_pz(type, wanted, ANY_ETYPE) ? 1 : -1;
    return combined;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Parse state

void varinfolist::append(const Variable& v) {
    if (count >= capacity) {
        // Capacity goes 0, 8, 24, 56, so repeated appends seldom copy the list.
        const int32_t grown = 2 * capacity + 8;
        auto* more = newarray_ut<Variable>(static_cast<size_t>(grown));
        if (count > 0) std::memcpy(static_cast<void*>(more), items, static_cast<size_t>(count) * sizeof(Variable));
        // Only the old block is freed; the parts its records point to now belong to the copies.
        freemem_ut(items);
        items = more;
        capacity = grown;
    }
    std::memcpy(static_cast<void*>(&items[count++]), &v, sizeof(Variable));
}

// Leaves the list empty but usable, so that append can start again from capacity 0.
void varinfolist::clear() {
    for (int32_t i = 0; i < count; ++i) items[i].FreeVariable();
    freemem_ut(items);
    items = nullptr;
    count = capacity = 0;
}

// Goes from index to name to record, because the order of declaration need not be that of
// VarInfos_pz. If the records are a, b, y and the text says f(b, a), index 0 is b, the second
// record.
Variable* InputVarInfo_pz(int32_t index) {
    // Having no current variable is an ordinary state and gives NULL quietly, unlike an index out
    // of range.
    if (index == NO_CURVAR) return nullptr;
    if (index < 0 || index >= numvars1_mt) {
        ASSERT_FAILED_SY("0 <= curvar && curvar < numvars1_mt");
        return nullptr;
    }
    return varinfonamed(varnames_mt[index]);
}

// Keeps its own copy of the name and returns the index it got, which is the count before the call.
int32_t DeclareEqnVarName_pz(const char* name) {
    varnames_mt = reservearray_ut(varnames_mt, static_cast<size_t>(numvars1_mt) + 1);
    varnames_mt[numvars1_mt] = newstr_ut(name);
    return numvars1_mt++;
}

// Returns the state to what ParseEquation_pz demands on entry: no array and a count of zero.
void FreeEqnVarNames_pz() {
    for (int32_t i = 0; i < numvars1_mt; ++i) freemem_ut(varnames_mt[i]);
    freemem_ut(varnames_mt);
    varnames_mt = nullptr;
    numvars1_mt = 0;
    numinputs_mt = 0;
}

// Redirects the shared scanner to this text for as long as the object lives. A NULL text is
// scanned as an empty one.
eqnscanscope::eqnscanscope(const char* text)
    : cursor_(scancur_sy), punct_(punctchars_sy), comment_(commentchar_sy) {
    ASSERT_SY(defaultpunct_sy);
    scancur_sy = text ? text : "";
    if (defaultpunct_sy) punctchars_sy = defaultpunct_sy;
    // '/' is division here: "x/#2" and "a/*b" are no comments.
    commentchar_sy = 0;
}

// Puts back the cursor too, so a position in the scanned text must be taken from scancur_sy before
// the scope ends.
eqnscanscope::~eqnscanscope() {
    scancur_sy = cursor_;
    punctchars_sy = punct_;
    commentchar_sy = comment_;
}

// ---------------------------------------------------------------------------------------
// Expressions

void CheckExprnDepth_pz(const exprn* e) {
    if (depthof(e) > MAX_EQN_NESTING) throwtoodeep();
}

// Reads by precedence: the loop accepts operators that bind tighter than op and leaves the rest to
// the caller that is reading op. A missing operand gives a NULL tree without an error, since only
// the caller knows whether one was required.
eqnoperand ReadExprn_pz(eqncontext* context, const eqnfcn* op, int32_t* curvar) {
    nestingguard guard;
    // Kept apart from present, so that later operands can return to the variable that was current
    // on entry.
    const int32_t entrycurvar = curvar ? *curvar : NO_CURVAR;
    int32_t present = entrycurvar;

    scanspace_sy();
    int c = peek();
    if (c == -1 || c == ')' || c == ',' || c == ';') return {nullptr, ANY_ETYPE};

    const int32_t entryfloor = op ? op->precedence : 0;
    int32_t floor = entryfloor;
    int32_t open = 0;
    // Leading parentheses are counted, not recursed into, and inside them the floor drops to 0 so
    // that looser operators are accepted. In "((a + b) * c)" the first ')' leaves one open, the
    // product is then built over the sum, and the second ')' restores the floor.
    while (peek() == '(') {
        advance();
        ++open;
        floor = 0;
        scanspace_sy();
    }
    if (peek() == ')') throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedCloseParen)));

    eqnoperand first = readoperand(context, &present);
    exprnptr tree(first.tree);
    int32_t type = first.type;
    const exprn* loopapp = nullptr;  // the application the last infix step of this loop made
    int32_t treedepth = depthof(tree.get());

    for (;;) {
        scanspace_sy();
        c = peek();
        if (c == ')') {
            // With none open here, the ')' belongs to the caller and is left unread.
            if (open == 0) break;
            advance();
            if (--open == 0) floor = entryfloor;
            continue;
        }
        if (c == -1) {
            if (open > 0) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingCloseParen)));
            break;
        }
        const char* before = scancur_sy;
        eqnfcn* fcn = readoperator(context, 2, 3);
        // An equal precedence normally stops the loop, so a - b - c becomes (a - b) - c when the
        // operator is left-associative. One that is not may go on inside its own right operand,
        // which gives a ^ (b ^ c).
        const bool continuesright = fcn && fcn == op && !fcn->leftassoc;
        if (!fcn || (fcn->precedence <= floor && !continuesright)) {
            // The operator is given back so that the caller's loop can read it again.
            scancur_sy = before;
            if (open > 0) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingCloseParen)));
            break;
        }
        const bool application = tree->isFunc() && !tree->repsVar();
        // The variable just read is passed on only when the left side is that variable or a plain
        // value. After "x == red" the left side is an application, so the next operand gets the
        // entry variable again, which at the top of a definition's body is the output.
        int32_t handed = application || fcn == if_eqnfunc_pz ? entrycurvar : present;
        // A chain of one n-ary operator grows one application instead of nesting, so
        // that a long sum stays shallow.
        const bool extend = fcn->nary && fcn->variadic() && tree.get() == loopapp &&
                            tree->getFunc()->fcn == fcn;
        // Saved before the release and used afterwards only as an address to compare with.
        const exprn* previous = tree.get();
        // Ownership of the left side passes to the called method, whose guard frees it if reading
        // the right side throws.
        eqnoperand result = ParseInfixOp_pz(fcn, {tree.release(), type}, context, &handed, extend);
        tree.reset(result.tree);
        type = result.type;
        present = handed;
        loopapp = tree.get();
        // An extended chain gains only one argument, so measuring that argument is enough. A new
        // application sits one level above its deepest argument.
        treedepth = extend ? std::max(treedepth, depthoflast(tree.get()))
                           : depthoverprevious(tree.get(), previous, treedepth);
        if (treedepth > MAX_EQN_NESTING) throwtoodeep();
    }

    // Only a lone variable or state changes the caller's current variable. Variables met inside an
    // application do not leak out, so in if(x == red, low, high) the word low is not looked up
    // among the states of x.
    if (curvar && (tree->repsVar() || IsStateNumber_pz(tree.get()))) *curvar = present;
    return {tree.release(), type};
}

// The operand is read with fcn as its operator, so it takes in only what binds tighter than fcn.
eqnoperand ParsePrefixOp_pz(eqnfcn* fcn, eqncontext* context, int32_t* curvar) {
    exprnptr app(NewFuncExprn_pz(fcn, 1));
    funcexprn* call = app->getFunc();
    eqnoperand operand = ReadExprn_pz(context, fcn, curvar);
    if (!operand.tree)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingOperand), symbolof(fcn)));
    call->args.append(operand.tree);
    const int32_t wanted = fcn->argdesc(0).type;
    // By now *curvar is the operand's own variable, if it is one, so its state names decide what
    // counts as true.
    int32_t type = convertoperand(call, 0, operand.type, wanted, ANY_ETYPE, *curvar);
    int32_t common = CombineEqnTypes_pz(type, wanted, ANY_ETYPE);
    if (!common)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::OperandType),
                                  symbolof(fcn), EqnTypeName_pz(wanted), EqnTypeName_pz(type)));
    CheckExprnDepth_pz(app.get());
    return {app.release(), NarrowResultType_pz(fcn, common)};
}

eqnoperand ParseInfixOp_pz(eqnfcn* fcn, eqnoperand first, eqncontext* context, int32_t* curvar,
                           bool extend) {
    exprnptr owner;
    funcexprn* app = nullptr;
    // A variadic operator takes two operands at a time; a longer chain comes from repeated calls
    // with extend set.
    const int32_t numoperands = fcn->numargs < 0 ? 2 : fcn->numargs;
    const int32_t wanted0 = fcn->argdesc(0).type;
    int32_t type0 = first.type;
    if (extend) {
        // When extending, the application already holds its earlier operands, and first.type, the
        // type of the chain so far, stands for them in the checks below.
        owner.reset(first.tree);
        app = first.tree->getFunc();
    } else {
        owner.reset(NewFuncExprn_pz(fcn, numoperands));
        app = owner->getFunc();
        app->args.append(first.tree);
        type0 = convertoperand(app, 0, first.type, wanted0, ANY_ETYPE, *curvar);
    }
    int32_t common = CombineEqnTypes_pz(type0, wanted0, ANY_ETYPE);
    if (!common)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::FirstOperandType),
                                  symbolof(fcn), EqnTypeName_pz(wanted0), EqnTypeName_pz(type0)));
    // The condition's type must not restrict the branches, which only have to agree with each
    // other.
    if (fcn == if_eqnfunc_pz) common = ANY_ETYPE;

    char ordinal[BUF_ordinal_to_str];
    for (int32_t i = 1; i < numoperands; ++i) {
        // From the third operand on, the operator's second symbol has to stand between the
        // operands.
        if (i >= 2) {
            const char* second = fcn->symbol2 ? fcn->symbol2 : "";
            scanspace_sy();
            size_t length = std::strlen(second);
            if (length == 0 || std::strncmp(scancur_sy, second, length) != 0)
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingOperatorPart), second, symbolof(fcn)));
            scancur_sy += length;
        }
        // For the c in a + b + c, i is 1 but the position is 2. The descriptor and the conversion
        // need the position; the messages count within this step.
        const int32_t position = extend ? app->args.num() : i;
        eqnoperand operand = ReadExprn_pz(context, fcn, curvar);
        if (!operand.tree)
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingOperatorArgument), ordinalof_sy(i, ordinal),
                                      symbolof(fcn)));
        app->args.append(operand.tree);
        const int32_t wanted = fcn->argdesc(position).type;
        int32_t type = convertoperand(app, position, operand.type, wanted, common, *curvar);
        int failure = 0;
        int32_t combined = combineargument(type, wanted, common, &failure);
        if (failure > 0)
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::OperandTypesDisagree),
                                      ordinalof_sy(i, ordinal), symbolof(fcn), EqnTypeName_pz(type),
                                      EqnTypeName_pz(common)));
        if (failure < 0)
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::OperatorArgumentType),
                                      ordinalof_sy(i, ordinal), symbolof(fcn), EqnTypeName_pz(wanted),
                                      EqnTypeName_pz(type)));
        common = combined;
    }
    RewriteApplication_pz(app);
    // The result of an if is the type its branches share; other operators derive theirs from the
    // combined operand type.
    const int32_t type = fcn == if_eqnfunc_pz ? common : NarrowResultType_pz(fcn, common);
    return {owner.release(), type};
}

// Entered behind the "(" and, for ordinary functions, left behind the matching ")". The argument
// count is checked twice: too many before each argument is read, too few after the list ends.
eqnoperand ParseCall_pz(const char* name, eqncontext* context, int32_t* curvar) {
    eqnfcn* fcn = FindEqnFcn_pz(name, -1, context);
    // A name beginning with '_' is refused even if a function of that name exists.
    if (!fcn || name[0] == '_') throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnknownFunction), name));
    exprnptr owner(NewFuncExprn_pz(fcn, fcn->numargs > 0 ? fcn->numargs : 4));
    funcexprn* app = owner->getFunc();
    // These functions have an argument reader of their own, so the loop below and its type
    // agreement do not apply to them.
    if (ismember(fcn, NoisyMaxTableDist_eqnfunc_pz, NoisySumTableDist_eqnfunc_pz)) {
        ParseTableDistArgs_pz(app, context, curvar);
        CheckExprnDepth_pz(app);
        return {owner.release(), NarrowResultType_pz(fcn, ANY_ETYPE)};
    }

    // Arguments alternate between a boolean and a real, as in (a, 0.8, b, 0.5). Each is checked
    // only against its own kind, so common is reset every time.
    const bool alternating = ismember(fcn, NoisyOrDist_eqnfunc_pz, NoisyAndDist_eqnfunc_pz);
    // The first argument only chooses among the others, so type agreement starts afresh at the
    // second.
    const bool restartsafterfirst =
        fcn == if_eqnfunc_pz || ismember(fcn, select0_eqnfunc_pz, select1_eqnfunc_pz);
    int32_t common = ANY_ETYPE;
    char ordinal[BUF_ordinal_to_str];
    scanspace_sy();
    if (peek() == ')') {
        advance();
    } else {
        for (;;) {
            const int32_t i = app->args.num();
            if (fcn->numargs >= 0 && i >= fcn->numargs)
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::TooManyArguments), name,
                                          fcn->numargs));
            int32_t wanted = fcn->argdesc(i).type;
            if (alternating) {
                wanted = i % 2 == 0 ? BOOLEAN_ETYPE : REAL_ETYPE;
                common = ANY_ETYPE;
            }
            if (restartsafterfirst && i == 1) common = ANY_ETYPE;
            // No operator is passed, so the argument may hold operators of any positive
            // precedence. It ends at a ',' or ')' that is not its own.
            eqnoperand operand = ReadExprn_pz(context, nullptr, curvar);
            // This catches an empty place in the list, as in f(a,) or f(,a).
            if (!operand.tree)
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingFunctionArgument), ordinal_sy(i + 1, ordinal),
                                          name));
            app->args.append(operand.tree);
            int32_t type = convertoperand(app, i, operand.type, wanted, common, *curvar);
            int failure = 0;
            int32_t combined = combineargument(type, wanted, common, &failure);
            if (failure > 0)
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::ArgumentTypesDisagree),
                                          ordinal_sy(i + 1, ordinal), name, EqnTypeName_pz(type),
                                          EqnTypeName_pz(common)));
            if (failure < 0)
                throwrept_sy(makeerror_sy(ERROR_SY(exprreport::ArgumentType),
                                          ordinal_sy(i + 1, ordinal), name, EqnTypeName_pz(wanted),
                                          EqnTypeName_pz(type)));
            common = combined;
            scanspace_sy();
            int c = peek();
            if (c == ',' || c == ')') advance();
            if (c == ')') break;
            if (c != ',')
                throwrept_sy(makeerror_sy(
                    ERROR_SY(exprreport::MalformedArguments), name));
        }
    }
    if (fcn->numargs >= 0 && app->args.num() < fcn->numargs)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::TooFewArguments),
                                  name, fcn->numargs, app->args.num()));
    RewriteApplication_pz(app);
    CheckExprnDepth_pz(app);
    return {owner.release(), NarrowResultType_pz(fcn, common)};
}

// ---------------------------------------------------------------------------------------
// Entry points

rept* ParseExprn_pz(const char* text, eqncontext* context, const eqnfcn* op, exprn** tree,
                    const char** end, int32_t* type, int32_t* curvar) {
    if (tree) *tree = nullptr;
    if (type) *type = ANY_ETYPE;
    flagsguard flags;
    eqnscanscope scope(text);
    // Works on a copy, so the caller's current variable stays as it was when parsing fails.
    int32_t current = curvar ? *curvar : NO_CURVAR;
    rept* failure = nullptr;
    try {
        eqnoperand result = ReadExprn_pz(context, op, &current);
        if (tree)
            *tree = result.tree;
        else
            FreeExprn_pz(result.tree);
        if (type) *type = result.type;
        if (curvar) *curvar = current;
    } catch (rept* report) {
        failure = report;
    }
    // Taken while the scope still holds the cursor. After a success it marks where the expression
    // stopped, so any text left over is for the caller to judge; after a failure it marks where
    // reading gave up.
    if (end) *end = scancur_sy;
    return failure;
}

namespace {

// The input list of a definition, after its "(": names of VarInfos_pz records, declared
// in order, up to ")" or the end of the text.
void readinputs() {
    // Each round reads an optional separator and one name. A comma is refused before the first
    // name and required before the later ones, and f(a,,b) and f(a,) both fail at the punctuation
    // after the comma.
    for (;;) {
        if (scanatend_sy()) return;
        int c = scanpunct_sy();
        if (c == ')') return;
        if (c == ',') {
            if (numinputs_mt == 0) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedPunct), c));
        } else if (c) {
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedPunct), c));
        } else if (numinputs_mt > 0) {
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingComma)));
        }
        c = scanpunct_sy();
        if (c) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnexpectedPunctAfterComma), c));
        char name[EQN_WORD_LEN + 1];
        scanword_sy(name, EQN_WORD_LEN);
        if (declaredindex(name) >= 0) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::RepeatedVariable)));
        if (!varinfonamed(name))
            throwrept_sy(makeerror_sy(ERROR_SY(exprreport::UnknownInputVariable), name));
        DeclareEqnVarName_pz(name);
        // Counted separately because the output joins numvars1_mt later but is no input.
        ++numinputs_mt;
    }
}

// A boolean body selects the output's positive state by its 1.
void fitbooleanbody(eqnfcn* rec, const Variable& output) {
    // A boolean yields only 0 or 1, so the output needs exactly two states.
    if (output.numstates != 2)
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::BooleanToManyStates),
                                  output.name, output.numstates));
    bool positivefirst = false;
    if (!IsBooleanStates_bn(output.states, &positivefirst)) {
        showwarning_sy(WARNING_SY(exprreport::BooleanToUnnamedStates),
                       output.name);
        return;
    }
    // When the positive state comes first, its number is 0, so the body is negated. With states
    // {true, false}, a body of 1 becomes 0, which selects true.
    if (positivefirst) rec->defn = NotOf_pz(rec->defn);
}

// Hands the record out through made as soon as it exists, so that the caller can free it if a
// later step throws.
eqnfcn* readdefinition(eqncontext* context, eqnfcn** made) {
    char word[EQN_WORD_LEN + 1];
    scanword_sy(word, EQN_WORD_LEN);
    // The output may be called by its own name or simply f.
    if (VarInfos_pz.empty() || (std::strcmp(word, "f") != 0 && (!VarInfos_pz.last().name ||
                                                               std::strcmp(word, VarInfos_pz.last().name) != 0)))
        throwrept_sy(makeerror_sy(ERROR_SY(exprreport::WrongOutputName), word));
    const Variable& output = VarInfos_pz.last();
    scanspace_sy();
    if (peek() != '(') throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingOpenParen)));
    advance();
    readinputs();
    if (scanpunct_sy() != '=') throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingEquals)));

    // Must follow readinputs, which supplies the number of arguments.
    eqnfcn* rec = NewEqnFcn_pz(newstr_ut(output.name), numinputs_mt, context);
    *made = rec;
    // Declared after the inputs: with a and b as inputs, the output gets index 2. It is also the
    // first current variable, so a bare state name in the body is looked up among the output's
    // states.
    int32_t current = DeclareEqnVarName_pz(output.name);
    outputallowed_mt = false;
    eqnoperand body = ReadExprn_pz(context, nullptr, &current);
    // Stored before the checks below, so that a throw from them leaves the tree to be freed with
    // the record.
    rec->defn = body.tree;
    rec->defntype = body.type;
    if (!body.tree) throwrept_sy(makeerror_sy(ERROR_SY(exprreport::MissingDefinition)));
    if (body.type == BOOLEAN_ETYPE) fitbooleanbody(rec, output);
    // The names are copied, since the declared ones are freed when the parse ends.
    for (int32_t i = 0; i < numinputs_mt; ++i) rec->args[i].name = newstr_ut(varnames_mt[i]);
    // Comes last so that it also covers a negation added by fitbooleanbody.
    FlattenExprn_pz(rec->defn);
    return rec;
}

}  // namespace

// The record is in the context only while its body is being read. On success the caller receives
// it, and on failure *fcn is NULL and the report is returned.
rept* ParseEquation_pz(const char* text, eqncontext* context, eqnfcn** fcn, const char** end) {
    if (fcn) *fcn = nullptr;
    if (end) *end = text;
    ASSERT_OR_RETURN_SY(context, genfailure_sy);
    // The declared names are shared state, so one definition cannot be parsed while another is in
    // progress, and names left from elsewhere would shift the indexes.
    if (ASSERT_GIVES_UP_SY(varnames_mt == NULL && numvars1_mt == 0)) return genfailure_sy;
    flagsguard flags;
    eqnscanscope scope(text);
    eqnfcn* made = nullptr;
    rept* failure = nullptr;
    try {
        readdefinition(context, &made);
    } catch (rept* report) {
        failure = report;
    }
    // Done on success and failure alike, and before the record can be freed, so that the context
    // keeps no pointer to it.
    if (made) context->droplastfcn(made);
    if (failure) {
        FreeEqnFcn_pz(made);
        made = nullptr;
    }
    // Runs after failures too, since the next call requires an empty name list.
    FreeEqnVarNames_pz();
    // Has to be read before the scope's destructor puts the earlier cursor back.
    if (end) *end = scancur_sy;
    if (fcn)
        *fcn = made;
    else
        FreeEqnFcn_pz(made);
    return failure;
}
