// Bounded maximisation by the downhill simplex method. The column sums (the sum over the
// vertices of each coordinate) stay in step with the vertices; a trial outside the box is
// worth NEG_INFINITY_DBL, so a degenerate box keeps its fixed coordinates fixed.

#include "NetModel/expr/Simplex.h"

#include <cmath>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"

namespace {

// A search starts from a simplex that StartSimplex_pz, SimplexFromCorner_pz or SimplexAround_pz
// has laid out and evaluated, since MaximizeFunction_pz trusts the values handed to it. Each round
// ranks the vertices, tries to move the worst one with SimplexTry_pz and falls back to shrink when
// no trial helps. Vertices, values and column sums are one shared state: SimplexTry_pz updates all
// three together, while shrink and SimplexAround_pz leave the sums stale, so columnsums must
// follow them.
size_t count(int32_t n) { return static_cast<size_t>(n > 0 ? n : 1); }

void columnsums(double* const* simplex, int32_t n, double* sums) {
    for (int32_t j = 0; j < n; ++j) {
        double sum = 0;
        for (int32_t i = 0; i <= n; ++i) sum += simplex[i][j];
        sums[j] = sum;
    }
}

void evaluateall(double* const* simplex, double* values, int32_t n, simplexfunc_pz f, int32_t* counter) {
    for (int32_t i = 0; i <= n; ++i) values[i] = f(simplex[i]);
    *counter += n;
}

// The best (largest, the first of equals), the worst and the second-worst vertex.
struct ranking {
    int32_t best = 0;
    int32_t worst = 0;
    int32_t second = 1;
};

// Reads values[1], so n must be at least 1. Values {3, 1, 2} start with worst 1 and second 0;
// vertex 2 then beats 3 as second-worst, giving best 0, worst 1, second 2.
ranking rank(const double* values, int32_t n) {
    ranking r;
    if (values[0] < values[1]) {
        r.worst = 0;
        r.second = 1;
    } else {
        r.worst = 1;
        r.second = 0;
    }
    for (int32_t i = 0; i <= n; ++i) {
        if (values[i] > values[r.best]) r.best = i;
        if (values[i] < values[r.worst]) {
            // The old worst becomes the second-worst before it is overwritten; the other order
            // would lose it.
            r.second = r.worst;
            r.worst = i;
        } else if (values[i] < values[r.second] && i != r.worst) {
            r.second = i;
        }
    }
    return r;
}

// Every vertex but the best moves halfway towards it and is evaluated.
void shrink(double** simplex, double* values, int32_t n, simplexfunc_pz f, const double* lower,
            const double* upper, int32_t best, int32_t* counter) {
    // p points into the simplex itself; it stays constant during the loop only because the best
    // vertex is skipped.
    const double* p = simplex[best];
    for (int32_t i = 0; i <= n; ++i) {
        if (i == best) continue;
        for (int32_t j = 0; j < n; ++j) simplex[i][j] = 0.5 * (simplex[i][j] + p[j]);
        // Both ends of each halving lie in the box and a box is convex, so the midpoint needs no
        // bounds test beyond this assertion.
        ASSERT_SY(InBox_pz(simplex[i], lower, upper, n));
        values[i] = f(simplex[i]);
        ++*counter;
    }
}

}  // namespace

double** NewSimplex_pz(int32_t n, double** values) {
    const size_t vertices = count(n) + 1;
    double** simplex = newarray_ut<double*>(vertices);
    for (size_t i = 0; i < vertices; ++i) simplex[i] = newarray_ut<double>(count(n));
    *values = newarray_ut<double>(vertices);
    return simplex;
}

void FreeSimplex_pz(double** simplex, double* values, int32_t n) {
    // Frees count(n) + 1 rows, the number NewSimplex_pz made, so n must be the same in both calls.
    if (simplex)
        for (size_t i = 0; i <= count(n); ++i) freemem_ut(simplex[i]);
    freemem_ut(simplex);
    freemem_ut(values);
}

// The difference is relative to the mean magnitude: 10 and 9.99 give 2 * 0.01 / 19.99, about
// 0.001. Two zeros count as converged, which also avoids dividing 0 by 0.
bool SimplexConverged_pz(double a, double b, double ftol) {
    if (b == NEG_INFINITY_DBL) return false;
    const double scale = std::fabs(a) + std::fabs(b);
    return scale == 0 || 2 * std::fabs(a - b) / scale < ftol;
}

bool InBox_pz(const double* point, const double* lower, const double* upper, int32_t n) {
    for (int32_t j = 0; j < n; ++j) {
        if (lower && point[j] < lower[j]) return false;
        if (upper && point[j] > upper[j]) return false;
    }
    return true;
}

double SimplexTry_pz(double** simplex, double* values, double* colsums, int32_t n, simplexfunc_pz f,
                     const double* lower, const double* upper, int32_t worst, int32_t* counter, double* scratch,
                     double factor) {
    // Since a - b equals factor, the trial is (1 - factor) * centroid + factor * w, with w's own
    // share taken out of the column sums. For n = 2 and factor -1, a is 1 and b is 2: coordinates
    // 4 and 6 with w at 1 give 11 - 2 = 9, the mirror of 1 about 5.
    const double a = (1 - factor) / n;
    const double b = a - factor;
    double* w = simplex[worst];
    for (int32_t j = 0; j < n; ++j) scratch[j] = a * colsums[j] - b * w[j];
    double value = NEG_INFINITY_DBL;
    if (InBox_pz(scratch, lower, upper, n)) {
        value = f(scratch);
        ++*counter;
    }
    if (value > values[worst]) {
        values[worst] = value;
        for (int32_t j = 0; j < n; ++j) {
            // The sum takes the difference while w still holds its old coordinate, so this must
            // come before the overwrite.
            colsums[j] += scratch[j] - w[j];
            w[j] = scratch[j];
        }
    }
    return value;
}

bool SimplexFromCorner_pz(const double* lower, const double* upper, int32_t n, simplexfunc_pz f,
                          int32_t* counter, double** simplex, double* values) {
    for (int32_t i = 0; i <= n; ++i) {
        for (int32_t j = 0; j < n; ++j) simplex[i][j] = lower[j];
        if (i > 0) {
            ASSERT_SY(lower[i - 1] <= upper[i - 1]);
            simplex[i][i - 1] = upper[i - 1];
        }
    }
    evaluateall(simplex, values, n, f, counter);
    for (int32_t i = 0; i <= n; ++i)
        if (values[i] != 0) return false;
    return true;
}

void SimplexAround_pz(const double* point, const double* lower, const double* upper, int32_t n,
                      simplexfunc_pz f, int32_t* counter, double** simplex, double* values) {
    // The point may be one of the vertices: it is copied into the others, then moved to 0.
    int32_t own = -1;
    for (int32_t i = 0; i <= n; ++i) {
        if (simplex[i] == point) {
            own = i;
            continue;
        }
        for (int32_t j = 0; j < n; ++j) simplex[i][j] = point[j];
    }
    // Only the row pointers are exchanged; the values need no swap because evaluateall computes
    // them afresh below.
    if (own > 0) std::swap(simplex[0], simplex[own]);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = i - 1;
        const double step = (upper[j] - lower[j]) / 3;
        double& x = simplex[i][j];
        // With bounds 0 and 9 the step is 3: 2 moves to 5, while 7 would reach 10 and moves to 4
        // instead.
        x = x + step > upper[j] ? x - step : x + step;
    }
    evaluateall(simplex, values, n, f, counter);
}

int32_t StartSimplex_pz(const double* lower, const double* upper, int32_t n, simplexfunc_pz f, int32_t tries,
                        int32_t* counter, double** simplex, double* values) {
    if (!SimplexFromCorner_pz(lower, upper, n, f, counter, simplex, values)) return 0;
    for (int32_t k = 0; k < tries; ++k) {
        // Vertex 0 serves as the buffer for the random points, so SimplexAround_pz is called with
        // a point that is already its own first row.
        double* p = simplex[0];
        for (int32_t j = 0; j < n; ++j) p[j] = randuniform_ut(lower[j], upper[j]);
        if (f(p) > 0) {
            SimplexAround_pz(p, lower, upper, n, f, counter, simplex, values);
            return 0;
        }
        ++*counter;
    }
    return -1;
}

int32_t MaximizeFunction_pz(double** simplex, double* values, int32_t n, double ftol, simplexfunc_pz f,
                            const double* lower, const double* upper, int32_t maxevals, int32_t* counter) {
    if (ASSERT_GIVES_UP_SY(simplex && values && n >= 1 && f && counter)) return -1;
    // The two scratch rows are the only allocation; the loop below makes none.
    double* colsums = newarray_ut<double>(count(n));
    double* trial = newarray_ut<double>(count(n));
    columnsums(simplex, n, colsums);
    // SimplexConverged_pz refuses this value as its second argument, so the first convergence
    // leads to a restart and not to a result.
    double previous = NEG_INFINITY_DBL;
    int32_t result = -1;
    ranking r;
    for (;;) {
        r = rank(values, n);
        if (SimplexConverged_pz(values[r.best], values[r.worst], ftol)) {
            if (SimplexConverged_pz(values[r.best], previous, ftol)) {
                result = 0;
                break;
            }
            previous = values[r.best];
            SimplexAround_pz(simplex[r.best], lower, upper, n, f, counter, simplex, values);
            columnsums(simplex, n, colsums);
            continue;
        }
        // Tested after convergence, so a simplex that has converged is recognised even at the
        // limit. One round can overshoot the limit, as a shrink alone makes n evaluations.
        if (*counter >= maxevals) break;
        const double y = SimplexTry_pz(simplex, values, colsums, n, f, lower, upper, r.worst, counter, trial, -1.0);
        if (y >= values[r.best]) {
            // The reflected point has already replaced the worst vertex, so factor 2 goes on in
            // the same direction to twice the distance from the centroid.
            SimplexTry_pz(simplex, values, colsums, n, f, lower, upper, r.worst, counter, trial, 2.0);
        } else if (y <= values[r.second]) {
            // If the reflection improved on the worst vertex it is already stored there, so held
            // is the better of the two and the contraction must beat that.
            const double held = values[r.worst];
            const double z =
                SimplexTry_pz(simplex, values, colsums, n, f, nullptr, nullptr, r.worst, counter, trial, 0.5);
            if (z <= held) {
                shrink(simplex, values, n, f, lower, upper, r.best, counter);
                columnsums(simplex, n, colsums);
            }
        }
    }
    // Both ways out of the loop come after rank with no change to the simplex since, so r.best is
    // still right.
    std::swap(simplex[0], simplex[r.best]);
    std::swap(values[0], values[r.best]);
    freemem_ut(colsums);
    freemem_ut(trial);
    return result;
}
