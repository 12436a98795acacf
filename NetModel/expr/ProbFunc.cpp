// Parsed probability equations and the distribution registry. A `pfunc` owns its function
// record; the registry's records live in the root context in a fixed order, and the five
// distributions other modules test against stay in globals while the library is up.

#include "NetModel/expr/ProbFunc.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "NetModel/expr/Distributions.h"
#include "NetModel/expr/ExprReports.h"

namespace {

// How far a group's probabilities may sum past 1 before it is an internal error.
constexpr double TOL_PROB = 2e-6;
// A group whose probabilities sum below this leaves the rest to the value 0.
constexpr double GROUP_SUM_COMPLETE = 0.999998;

// The values tables read as the impossible and undefined markers.
constexpr double IMPOSSIBLE = IMPOSS_FLT;
constexpr double UNDEFINED = UNDEF_FLT;
}  // namespace

// ---------------------------------------------------------------------------------------
// Records

void InitPFunc(pfunc* pf) {
    pf->determin = false;
    pf->capitalP = true;
    pf->numoutvars = 1;
    pf->numcdfvars = 0;
    pf->fcn = nullptr;
}

void CopyPFunc(pfunc* to, const pfunc* from) {
    to->determin = from->determin;
    to->capitalP = from->capitalP;
    to->numoutvars = from->numoutvars;
    to->numcdfvars = from->numcdfvars;
    to->fcn = from->fcn ? DupEqnFcn_pz(from->fcn) : nullptr;
}

pfunc* DupPFunc(const pfunc* pf) {
    if (!pf) return nullptr;
    pfunc* copy = new (newmem_ut(sizeof(pfunc))) pfunc{};
    CopyPFunc(copy, pf);
    return copy;
}

void FreePFuncFcn(pfunc* pf) {
    if (!pf) return;
    if (pf->fcn) FreeEqnFcn_pz(pf->fcn);
    pf->fcn = nullptr;
}

void FreePFunc(pfunc* pf) {
    if (!pf) return;
    FreePFuncFcn(pf);
    freemem_ut(pf);
}

// ---------------------------------------------------------------------------------------
// Registry

eqnfcn* RegisterDistribution_pz(const char* name, int32_t numargs, eqnroutine value, eqnroutine cumulative) {
    eqnfcn* fcn = RegisterBuiltinFunc_pz(name, numargs, value, REAL_ETYPE, REAL_ETYPE, REAL_ETYPE);
    if (fcn) fcn->interval = cumulative;
    return fcn;
}

eqnfcn* RegisterDiscreteDist_pz(const char* name, int32_t numargs, eqnroutine value, eqnroutine cumulative) {
    eqnfcn* fcn = RegisterDistribution_pz(name, numargs, value, cumulative);
    if (fcn) SetArgKind_pz(fcn, 0, INTEGER_ETYPE);
    return fcn;
}

void SetArgKind_pz(eqnfcn* fcn, int32_t index, int32_t kind) {
    if (ASSERT_GIVES_UP_SY(fcn && 0 <= index && index < fcn->numdescs())) return;
    fcn->args[index].type = kind;
}

namespace {
// One registry entry; `kinds` are the argument kinds set after registration, in order
// from argument 0 (a variadic record's second is its rest descriptor), ended by -1.
struct distrow {
    const char* name;
    int32_t numargs;
    bool discrete;
    eqnroutine value;
    eqnroutine cumulative;
    int32_t kinds[5];
    eqnfcn** global;
};

constexpr int32_t INT = INTEGER_ETYPE;
constexpr int32_t END = -1;

const distrow DISTRIBUTIONS[] = {
    {"NormalDist", 3, false, NormalDist_pz, NormalDistCDF_pz, {END}, nullptr},
    {"LognormalDist", 3, false, LognormalDist_pz, LognormalDistCDF_pz, {END}, nullptr},
    {"ExponentialDist", 2, false, ExponentialDist_pz, ExponentialDistCDF_pz, {END}, nullptr},
    {"GammaDist", 3, false, GammaDist_pz, GammaDistCDF_pz, {END}, nullptr},
    {"WeibullDist", 3, false, WeibullDist_pz, WeibullDistCDF_pz, {END}, nullptr},
    {"UniformDist", 3, false, UniformDist_pz, UniformDistCDF_pz, {END}, nullptr},
    {"TriangularDist", 3, false, TriangularDist_pz, TriangularDistCDF_pz, {END}, nullptr},
    {"Triangular3Dist", 4, false, Triangular3Dist_pz, Triangular3DistCDF_pz, {END}, nullptr},
    {"BetaDist", 3, false, BetaDist_pz, BetaDistCDF_pz, {END}, nullptr},
    {"Beta4Dist", 5, false, Beta4Dist_pz, Beta4DistCDF_pz, {END}, nullptr},
    {"CauchyDist", 3, false, CauchyDist_pz, CauchyDistCDF_pz, {END}, nullptr},
    {"ExtremeValueDist", 3, false, ExtremeValueDist_pz, ExtremeValueDistCDF_pz, {END}, nullptr},
    {"SingleDist", 2, true, SingleDist_pz, SingleDistCDF_pz, {INT, INT, END}, nullptr},
    {"BernoulliDist", 2, true, BernoulliDist_pz, BernoulliDistCDF_pz, {BOOLEAN_ETYPE, END}, nullptr},
    {"_BernoulliDist", 2, true, BernoulliDist_pz, BernoulliDistCDF_pz, {BOOLEAN_ETYPE, END},
     &_BernoulliDist_eqnfunc_pz},
    {"DiscUniformDist", 3, true, DiscUniformDist_pz, DiscUniformDistCDF_pz, {INT, INT, INT, END}, nullptr},
    {"BinomialDist", 3, true, BinomialDist_pz, BinomialDistCDF_pz, {INT, INT, END}, nullptr},
    {"PoissonDist", 2, true, PoissonDist_pz, PoissonDistCDF_pz, {INT, END}, nullptr},
    {"HypergeometricDist", 4, true, HypergeometricDist_pz, eqnroutine{}, {INT, INT, INT, INT, END}, nullptr},
    {"NegBinomialDist", 3, true, NegBinomialDist_pz, NegBinomialDistCDF_pz, {INT, INT, END}, nullptr},
    {"GeometricDist", 3, true, GeometricDist_pz, GeometricDistCDF_pz, {INT, END}, nullptr},
    {"NoisyOrDist", -1, true, NoisyOrDist_pz, eqnroutine{}, {BOOLEAN_ETYPE, NONE_ETYPE, END},
     &NoisyOrDist_eqnfunc_pz},
    {"NoisyAndDist", -1, true, NoisyAndDist_pz, eqnroutine{}, {BOOLEAN_ETYPE, NONE_ETYPE, END},
     &NoisyAndDist_eqnfunc_pz},
    {"NoisyMaxTableDist", -1, true, NoisyMaxTableDist_pz, eqnroutine{}, {STATE_ETYPE, NONE_ETYPE, END},
     &NoisyMaxTableDist_eqnfunc_pz},
    {"NoisySumTableDist", -1, true, NoisySumTableDist_pz, eqnroutine{}, {REAL_ETYPE, NONE_ETYPE, END},
     &NoisySumTableDist_eqnfunc_pz},
};
}  // namespace

void RegisterDistributions_pz() {
    for (const distrow& row : DISTRIBUTIONS) {
        eqnfcn* fcn = row.discrete ? RegisterDiscreteDist_pz(row.name, row.numargs, row.value, row.cumulative)
                                   : RegisterDistribution_pz(row.name, row.numargs, row.value, row.cumulative);
        if (!fcn) return;
        for (int32_t i = 0; row.kinds[i] != END; ++i) SetArgKind_pz(fcn, i, row.kinds[i]);
        if (row.global) *row.global = fcn;
    }
}

// ---------------------------------------------------------------------------------------
// Evaluation

void EvalProbEqnRow_pz(const struct pfunc* pfunc, eqncontext* context, const double* inputs, double* result) {
    if (!pfunc || !pfunc->fcn) {
        ASSERT_SY(pfunc);
        if (pfunc) ASSERT_SY(pfunc->fcn);
        *result = UNDEFINED;
        return;
    }
    EvalExprn_pz(pfunc->fcn->defn, context, inputs, result);
    if (pfunc->determin) return;
    const double p = *result;
    if (p == ERROR_DBL || p == IMPOSS_DBL) {
        *result = IMPOSSIBLE;
    } else if (p == UNDEF_DBL) {
        // The evaluator has shown why; it is no negative probability.
        *result = UNDEFINED;
    } else if (p < 0 && p != IMPOSSIBLE) {
        showerror_sy(ERROR_SY(exprreport::NegativeProbability), p);
        *result = UNDEFINED;
    }
}

namespace {
// F(x) of the call's distribution for the argument vector with x in slot 0.
double cumulativeat(const eqnfcn* fcn, int32_t n, double* args, double x) {
    args[0] = x;
    double value = ERROR_DBL;
    if (fcn->variadic()) fcn->interval.variadic(n, args, &value);
    else fcn->interval.fixed(args, &value);
    if (std::isnan(value)) return ERROR_DBL;
    if (std::isinf(value)) return value > 0 ? INFINITY_DBL : NEG_INFINITY_DBL;
    return value;
}

// Whether the call's distribution has a cumulative routine of the call's form.
bool hascumulative(const eqnfcn* fcn, int32_t n) {
    return fcn->variadic() ? fcn->interval.variadic != nullptr
                           : fcn->interval.fixed != nullptr && n == fcn->numargs;
}

void showcallerror(const eqnfcn* fcn, int32_t n, const double* args) {
    char text[MAX_ERR_LEN];
    size_t used = 0;
    text[0] = '\0';
    for (int32_t i = 0; i < n && used + 1 < sizeof text; ++i) {
        const int written = formatc_sy(text + used, sizeof text - used, "%s%g", i ? ", " : "", args[i]);
        if (written < 0) break;
        used += static_cast<size_t>(written);
    }
    showerror_sy(ERROR_SY(exprreport::FunctionFails), fcn->name ? fcn->name : "", text);
}
}  // namespace

void CallDistribution_pz(const struct pfunc* pfunc, eqncontext* context, const double* inputs, double low, double high,
                         double* result) {
    if (!pfunc || !pfunc->fcn || !pfunc->fcn->defn || !pfunc->fcn->defn->isFunc()) {
        ASSERT_SY(pfunc);
        if (pfunc) ASSERT_SY(pfunc->fcn);
        if (pfunc && pfunc->fcn) ASSERT_SY(pfunc->fcn->defn && pfunc->fcn->defn->isFunc());
        *result = UNDEFINED;
        return;
    }
    const funcexprn* eqnf = pfunc->fcn->defn->getFunc();
    const eqnfcn* dist = eqnf->fcn;
    const int32_t n = eqnf->args.num();
    const bool noisysum = dist == NoisySumTableDist_eqnfunc_pz;
    if (!noisysum && !hascumulative(dist, n)) {
        // Callers only ask this of distributions with a cumulative routine.
        ASSERT_SY(hascumulative(dist, n));
        *result = UNDEFINED;
        return;
    }

    // An argument not evaluated yet shows as 0 in the message.
    std::vector<double> args(static_cast<size_t>(n > 0 ? n : 1), 0.0);
    double value = 0;
    bool failed = false;
    for (int32_t i = 1; i < n && !failed; ++i) {
        EvalExprn_pz(eqnf->args[i], context, inputs, &args[i]);
        failed = args[i] == ERROR_DBL;
    }
    if (failed) {
        value = ERROR_DBL;
    } else if (noisysum) {
        EvalNoisySumTable_pz(eqnf, args.data(), low, high, &value);
    } else {
        const double below = cumulativeat(dist, n, args.data(), low);
        const double upto = cumulativeat(dist, n, args.data(), high);
        value = below == ERROR_DBL || upto == ERROR_DBL ? ERROR_DBL : std::fabs(upto - below);
    }
    if (value == ERROR_DBL) {
        showcallerror(dist, n, args.data());
        value = IMPOSSIBLE;
    }
    *result = value;
}

namespace {
// The entries (probability, value) of the active groups of a NoisySumTableDist call, each
// group completed to sum 1 with the value 0.
struct sumgroups {
    std::vector<double> probs;
    std::vector<double> values;
    std::vector<int32_t> first;  // each group's first entry
    std::vector<int32_t> size;   // and its entry count
};

// False when a group is malformed: its count missing, not whole, negative, or its pairs
// running past the arguments.
bool readsumgroups(int32_t n, const double* args, sumgroups* groups) {
    int64_t pos = 2;
    while (pos < n) {
        if (pos + 1 >= n) return false;
        const double condition = args[pos], count = args[pos + 1];
        if (!(count >= 0 && std::floor(count) == count && count <= (n - pos - 2) / 2)) return false;
        const int64_t m = static_cast<int64_t>(count);
        if (condition != 0) {
            groups->first.push_back(static_cast<int32_t>(groups->probs.size()));
            double sumprob = 0;
            for (int64_t j = 0; j < m; ++j) {
                groups->probs.push_back(args[pos + 2 + 2 * j]);
                groups->values.push_back(args[pos + 3 + 2 * j]);
                sumprob += args[pos + 2 + 2 * j];
            }
            ASSERT_SY(sumprob <= 1 + TOL_PROB);
            if (sumprob < GROUP_SUM_COMPLETE) {
                groups->probs.push_back(1 - sumprob);
                groups->values.push_back(0);
            }
            groups->size.push_back(static_cast<int32_t>(groups->probs.size()) - groups->first.back());
        }
        pos += 2 + 2 * m;
    }
    return true;
}
}  // namespace

void EvalNoisySumTable_pz(const funcexprn* call, const double* args, double low, double high, double* result) {
    if (!call || call->fcn != NoisySumTableDist_eqnfunc_pz) {
        ASSERT_SY(call && call->fcn == NoisySumTableDist_eqnfunc_pz);
        *result = UNDEFINED;
        return;
    }
    sumgroups groups;
    if (!readsumgroups(call->args.num(), args, &groups)) {
        *result = ERROR_DBL;
        return;
    }
    // Every active group has at least one entry, so each counter has somewhere to turn.
    const size_t ngroups = groups.first.size();
    std::vector<int32_t> counters(ngroups);
    setall(counters, 0);
    double total = 0;
    for (;;) {
        double prob = 1, sum = 0;
        for (size_t g = 0; g < ngroups; ++g) {
            const int32_t e = groups.first[g] + counters[g];
            prob *= groups.probs[e];
            sum += groups.values[e];
        }
        if (low <= sum && sum < high) total += prob;
        // The odometer: the first group's counter turns fastest.
        size_t g = 0;
        while (g < ngroups && ++counters[g] == groups.size[g]) counters[g++] = 0;
        if (g == ngroups) break;
    }
    *result = total;
}

exprn* MakeBernoulliEqn_pz(exprn* probability, bool negate) {
    if (!_BernoulliDist_eqnfunc_pz) {
        ASSERT_FAILED_SY("_BernoulliDist_eqnfunc_pz");
        FreeExprn_pz(probability);
        return nullptr;
    }
    exprn* own = NewVarExprn_pz(0);
    if (negate) own = NotOf_pz(own);
    funcexprn* call = NewFuncExprn_pz(_BernoulliDist_eqnfunc_pz, 2);
    call->args.append(own);
    call->args.append(probability);
    return call;
}
