// Reading and printing node equations. The probability form is read here on the parser's
// shared scan cursor and state; every report is thrown inside and caught at the entry
// point, which leaves that state as it found it.

#include "Bn/equations/ProbEqnText.h"

#include <cstring>
#include <new>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "Bn/equations/MiscReports.h"
#include "NetModel/expr/EqnEval.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

// The record is constructed in place in memory from newmem_ut, so it is released through FreePFunc
// and not with delete.
pfunc* newpfunc() {
    pfunc* pf = new (newmem_ut(sizeof(pfunc))) pfunc{};
    InitPFunc(pf);
    return pf;
}

// The comparison is exact, letter case included, and covers the names declared so far in this
// parse.
bool declared(const char* name) {
    for (int32_t i = 0; i < numvars1_mt; ++i)
        if (std::strcmp(varnames_mt[i], name) == 0) return true;
    return false;
}

bool readablenames(char* const* names) {
    return realblock_ut(names);
}

// Keeps the output-use flag as it was on every way out.
class outputallowedscope {
  public:
    outputallowedscope() : saved_(outputallowed_mt) { outputallowed_mt = true; }
    ~outputallowedscope() { outputallowed_mt = saved_; }
    outputallowedscope(const outputallowedscope&) = delete;
    outputallowedscope& operator=(const outputallowedscope&) = delete;

  private:
    bool saved_;
};

[[noreturn]] void throwpunct(const ReportDef& unexpected, int c) {
    throwrept_sy(makeerror_sy(unexpected.num, unexpected.text, static_cast<char>(c)));
}

// The variables between "(" and ")", declared in order; counts the outputs (before the
// bar) and the cumulative ones (marked "<") into pf.
void readvariables(pfunc* pf) {
    // For "(x | a, b)": x needs no comma because nothing is declared yet; the bar sets
    // justafterbar, so a needs none either; b is accepted through its comma because
    // lastwasvariable is true. The result is three names, with numoutvars 1 and numcdfvars 0.
    bool bar = false;
    bool justafterbar = false;
    bool lastwasvariable = false;
    while (!scanatend_sy()) {
        int c = scanpunct_sy();
        if (c == ')') break;
        bool cumulative = false;
        if (c == 0) {
            if (numvars1_mt > 0 && !justafterbar) throwrept_sy(makeerror_sy(ERROR_SY(miscreport::MissingComma)));
        } else if (c == ',') {
            // Rejects a comma with no variable before it in its part of the list, as in "(, a" or
            // "(x | , a".
            if (!lastwasvariable) throwpunct(miscreport::UnexpectedPunct, c);
        } else if (c == '<') {
            // Without a comma in front, "<" can mark only the first variable; later ones get their
            // mark in the look past the comma below.
            if (numvars1_mt > 0) throwpunct(miscreport::UnexpectedPunct, c);
            cumulative = true;
        } else if (c == '|') {
            if (bar) throwrept_sy(makeerror_sy(ERROR_SY(miscreport::SecondConditioningBar)));
            if (numvars1_mt == 0)
                throwrept_sy(makeerror_sy(ERROR_SY(miscreport::NoVariableBeforeBar)));
            bar = justafterbar = true;
            lastwasvariable = false;
            continue;
        } else {
            throwpunct(miscreport::UnexpectedPunct, c);
        }
        if (c == ',') {
            int next = scanpunct_sy();
            if (next == '<') {
                if (bar)
                    throwrept_sy(makeerror_sy(ERROR_SY(miscreport::CumulativeAfterBar)));
                // Cumulative outputs must form an unbroken run at the start, since only their
                // number is stored and PrintProbEquation_pz marks the first numcdfvars arguments.
                // In "(<x, y, <z" the count is 1 with 2 names declared when z's mark is met, so it
                // is refused.
                if (pf->numcdfvars < numvars1_mt)
                    throwrept_sy(makeerror_sy(ERROR_SY(miscreport::CumulativeNotFirst)));
                cumulative = true;
            } else if (next) {
                throwpunct(miscreport::UnexpectedPunctAfterComma, next);
            }
        }
        char name[EQN_WORD_LEN + 1];
        scanword_sy(name, EQN_WORD_LEN);
        if (!name[0]) break;  // the text ended where a name was due
        // This test has to come before the declaration, after which the name would find itself.
        if (declared(name)) throwrept_sy(makeerror_sy(ERROR_SY(miscreport::RepeatedVariable)));
        const int32_t index = DeclareEqnVarName_pz(name);
        if (!InputVarInfo_pz(index))
            throwrept_sy(makeerror_sy(ERROR_SY(miscreport::UnknownInputVariable), name));
        if (cumulative) ++pf->numcdfvars;
        if (!bar) ++pf->numoutvars;
        justafterbar = false;
        lastwasvariable = true;
    }
    if (numvars1_mt == 0) throwrept_sy(makeerror_sy(ERROR_SY(miscreport::MissingVariable)));
}

// A body that does not name the node's own two-state boolean variable gives the chance
// of its positive state.
void bernoulliform(eqnfcn* fcn) {
    // Index 0 is the first variable of the list, which readprobequation has already checked to be
    // the node's own. With the body 0.3 for such a variable, 0.3 becomes the chance of its
    // positive state; a body that uses argument 0 is left as it is.
    const Variable* own = InputVarInfo_pz(0);
    bool positivefirst = false;
    if (!own || own->numstates != 2 || !readablenames(own->states) ||
        !IsBooleanStates_bn(own->states, &positivefirst) || ExprnUsesArg_pz(0, fcn->defn))
        return;
    exprn* rewritten = MakeBernoulliEqn_pz(fcn->defn, positivefirst);
    fcn->defn = rewritten;
    if (!rewritten) throwrept_sy(intfailure_sy);
    fcn->defntype = REAL_ETYPE;
}

// After the word "P" or "p": the rest of a probability equation into pf.
void readprobequation(pfunc* pf, eqncontext* context) {
    scanspace_sy();
    if (scanpunct_sy() != '(')
        throwrept_sy(makeerror_sy(ERROR_SY(miscreport::MissingOpenParen)));
    readvariables(pf);
    // The variables must be read first, as their number sizes the argument list. Storing the
    // function in pf at once keeps it reachable for FreePFunc when a later step throws.
    pf->fcn = NewEqnFcn_pz(nullptr, numvars1_mt, context);
    if (scanpunct_sy() != '=') throwrept_sy(makeerror_sy(ERROR_SY(miscreport::MissingEquals)));
    // The variable the equation gives the probability of must be the node's own.
    if (VarInfos_pz.empty() || !VarInfos_pz.last().name || std::strcmp(varnames_mt[0], VarInfos_pz.last().name) != 0)
        throwrept_sy(makeerror_sy(ERROR_SY(miscreport::WrongOutputName), varnames_mt[0]));

    // Lets the body refer to the output variable; the destructor puts the flag back even when
    // reading throws.
    outputallowedscope allowed;
    int32_t curvar = 0;
    eqnoperand body = ReadExprn_pz(context, nullptr, &curvar);
    pf->fcn->defn = body.tree;
    pf->fcn->defntype = body.type;
    if (!body.tree) throwrept_sy(makeerror_sy(ERROR_SY(miscreport::MissingProbabilityEquation)));
    bernoulliform(pf->fcn);
    // The names are copied because the caller releases varnames_mt as soon as reading ends.
    for (int32_t i = 0; i < numvars1_mt; ++i) pf->fcn->args[i].name = newstr_ut(varnames_mt[i]);
    // Flattening comes after bernoulliform, so it works on the tree that is finally kept.
    FlattenExprn_pz(pf->fcn->defn);
}

// Permanent reports are left untouched; the others get the offset from the start of the text.
void setposition(rept* report, const char* text, const char* end) {
    if (report && !report->IsPermanent() && text && end) report->posn = end - text;
}

}  // namespace

rept* ParseProbEquation_pz(const char* text, eqncontext* context, pfunc** parsed, const char** end) {
    if (parsed) *parsed = nullptr;
    if (end) *end = text;
    ASSERT_OR_RETURN_SY(context, genfailure_sy);
    // The declared names are process-wide, so a parse may start only when no other one has names
    // in the table.
    if (ASSERT_GIVES_UP_SY(varnames_mt == NULL && numvars1_mt == 0)) return genfailure_sy;
    if (!text) text = "";

    pfunc* pf = newpfunc();
    rept* failure = nullptr;
    const char* stop = text;
    bool probability = false;
    {
        eqnscanscope scope(text);
        char word[EQN_WORD_LEN + 1];
        scanword_sy(word, EQN_WORD_LEN);
        // Only the single letter counts: a first word such as "Price" leads to the function form.
        probability = ctoupper_ut(word[0]) == 'P' && word[1] == '\0';
        if (probability) {
            pf->determin = false;
            pf->capitalP = word[0] == 'P';
            // Both counts start at zero because readvariables increments them.
            pf->numoutvars = 0;
            pf->numcdfvars = 0;
            try {
                readprobequation(pf, context);
            } catch (rept* report) {
                failure = report;
            }
            // Taken while the scan scope is still open, and after success and failure alike, so it
            // marks the end of the equation or the place of the error.
            stop = scancur_sy;
        }
        // Runs for both forms and after a caught report, so that the entry check on varnames_mt
        // holds for the next parse.
        FreeEqnVarNames_pz();
    }
    if (!probability) {
        pf->determin = true;
        // Starts again from the beginning of the text, as the word scanned above served only to
        // tell the forms apart.
        failure = ParseEquation_pz(text, context, &pf->fcn, &stop);
        if (!failure && (!pf->fcn || !pf->fcn->defn))
            failure = makeerror_sy(ERROR_SY(miscreport::MissingDeterministicEquation));
    }
    if (failure) {
        setposition(failure, text, stop);
        FreePFunc(pf);
        pf = nullptr;
    }
    if (end) *end = stop;
    // A caller that passes no place for the result gets just the check of the text, and the record
    // is freed here.
    if (parsed)
        *parsed = pf;
    else
        FreePFunc(pf);
    return failure;
}

int64_t PrintProbEquation_pz(const pfunc* pf, const eqncontext* context, char* buf, size_t len) {
    if (ASSERT_GIVES_UP_SY(buf || len == 0)) return -1;
    if (!pf) {
        if (len == 0) return -1;
        buf[0] = '\0';
        return 0;
    }
    const eqnfcn* fcn = pf->fcn;
    ASSERT_OR_RETURN_SY(fcn, -1);
    if (pf->determin) return PrintEqnFcnDefn_pz(fcn, context, buf, len);

    CharBuf head;
    head.push(pf->capitalP ? 'P' : 'p');
    head.append(" (");
    for (int32_t i = 0; i < fcn->numargs; ++i) {
        // The bar goes before the first argument that is not an output: with numoutvars 1, x, a
        // and b print as "x | a, b".
        if (i > 0) head.append(i == pf->numoutvars ? " | " : ", ");
        if (i < pf->numcdfvars) head.push('<');
        head.append(fcn->args[i].name ? fcn->args[i].name : "");
    }
    head.append(") = ");
    // Equality fails too, since the NUL needs a byte: the head "P (x | a) = " has 12 characters
    // and needs len of at least 13.
    if (head.failed || head.size() >= len) {
        if (len > 0) buf[0] = '\0';
        return -1;
    }
    const size_t headlen = head.size();
    std::memcpy(buf, head.begin, headlen);
    buf[headlen] = '\0';
    // The body is written over the head's NUL and gets only the space that remains.
    const int64_t bodylen = PrintExprnTree_pz(fcn->defn, fcn->args, context, nullptr, buf + headlen, len - headlen);
    if (bodylen < 0) return -1;
    return static_cast<int64_t>(headlen) + bodylen;
}

// The input names come from PredName_bn, which also names the parser's input records, so the head
// can be read back for the same node. A node without parents gives "P (x | )" or "x ()".
void WriteEqnHeader_pz(const bnode* node, char letter, CharBuf* buf) {
    ASSERT_OR_RETURN_SY(node && buf);
    const char* name = node->var.name ? node->var.name : "";
    const bool probability = letter == 'P' || letter == 'p';
    if (probability) {
        buf->push(letter);
        buf->append(" (");
        buf->append(name);
        buf->append(" | ");
    } else {
        buf->append(name);
        buf->append(" (");
    }
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        if (i > 0) buf->append(", ");
        buf->append(PredName_bn(i, node));
    }
    buf->push(')');
}
