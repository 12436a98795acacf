// Bounded maximisation: maxima inside the box and on its edge, the starting simplices and
// their evaluation counts, a function that is zero almost everywhere, and the evaluation
// limit.
#include "NetModel/expr/Simplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

// Counts the real evaluations of the objective functions, which are plain function pointers with
// no other place to keep state. The tests set it against the library's own `counter`, which adds n
// for a simplex of n + 1 points. Calling an objective directly in a check raises it too.
int calls = 0;

double Bump1(const double* p) {
    ++calls;
    return 1 - (p[0] - 0.3) * (p[0] - 0.3);
}

// Peak inside the box at (0.3, 0.6).
double Inside2(const double* p) {
    ++calls;
    return 5 - (p[0] - 0.3) * (p[0] - 0.3) - 2 * (p[1] - 0.6) * (p[1] - 0.6);
}

// Peak at (1.5, 0.4) lies past the box's right edge x = 1: the maximum is at (1, 0.4).
double Edge2(const double* p) {
    ++calls;
    return 5 - (p[0] - 1.5) * (p[0] - 1.5) - (p[1] - 0.4) * (p[1] - 0.4);
}

// Nonzero only in a strip 2e-9 wide, which neither the ends of [0, 1] nor a few dozen random
// points can be expected to hit.
double ZeroAlmostEverywhere(const double* p) {
    ++calls;
    return std::fabs(p[0] - 0.51234) < 1e-9 ? 1 : 0;
}

class SimplexTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initrandom_ut(true);
        // Random starting points come from the global generator, so a fixed seed makes each run
        // repeat.
        seedrandgen_ut(7, globalrandgen_ut);
        calls = 0;
    }
    // Each test calls this once before anything else. A second call would overwrite the pointers
    // that TearDown frees, and `dim` must stay the size used for the allocation.
    void Make(int32_t n) {
        dim = n;
        simplex = NewSimplex_pz(n, &values);
    }
    void TearDown() override {
        FreeSimplex_pz(simplex, values, dim);
        initrandom_ut(false);
        EnvFixture::TearDown();
    }
    int32_t dim = 0;
    double** simplex = nullptr;
    double* values = nullptr;
};

TEST_F(SimplexTest, MaximumInsideOneDimensionConvergesAfterARestart) {
    Make(1);
    const double lo[1] = {0}, hi[1] = {1};
    int32_t counter = 0;
    ASSERT_EQ(StartSimplex_pz(lo, hi, 1, Bump1, 50, &counter, simplex, values), 0);
    EXPECT_EQ(counter, 1);  // n for n + 1 corner points
    const int32_t before = counter;
    EXPECT_EQ(MaximizeFunction_pz(simplex, values, 1, 1e-8, Bump1, lo, hi, 1000, &counter), 0);
    EXPECT_NEAR(simplex[0][0], 0.3, 1e-3);
    EXPECT_NEAR(values[0], 1.0, 1e-6);
    // The formula is written out because calling Bump1 would raise `calls` just before it is
    // compared below. Exact equality shows that the stored value belongs to the stored point.
    EXPECT_EQ(values[0], 1 - (simplex[0][0] - 0.3) * (simplex[0][0] - 0.3));
    // Each restart counts n for its n + 1 points, so the counter trails the calls made.
    EXPECT_LT(counter - before, calls);
}

TEST_F(SimplexTest, TwoDimensionalQuadraticsInsideAndOnTheEdge) {
    struct Case {
        simplexfunc_pz f;
        double x, y;
    };
    const Case cases[] = {{Inside2, 0.3, 0.6}, {Edge2, 1.0, 0.4}};
    const double lo[2] = {0, 0}, hi[2] = {1, 1};
    Make(2);
    for (const Case& c : cases) {
        int32_t counter = 0;
        // Both cases reuse one allocation, since StartSimplex_pz refills the vertices and their
        // values.
        ASSERT_EQ(StartSimplex_pz(lo, hi, 2, c.f, 50, &counter, simplex, values), 0);
        EXPECT_EQ(MaximizeFunction_pz(simplex, values, 2, 1e-10, c.f, lo, hi, 5000, &counter), 0);
        EXPECT_NEAR(simplex[0][0], c.x, 2e-3);
        EXPECT_NEAR(simplex[0][1], c.y, 2e-3);
        EXPECT_TRUE(InBox_pz(simplex[0], lo, hi, 2));
        // The best vertex must end up in slot 0, which is where callers read the maximum.
        EXPECT_GE(values[0], values[1]);
        EXPECT_GE(values[0], values[2]);
    }
}

TEST_F(SimplexTest, CornerAndAroundSimplices) {
    Make(2);
    const double lo[2] = {0, 10}, hi[2] = {3, 13};
    int32_t counter = 0;
    // False means that not every value was zero. Vertex i has coordinate i - 1 moved to its upper
    // bound, which gives (3, 10) and (0, 13).
    EXPECT_FALSE(SimplexFromCorner_pz(lo, hi, 2, Inside2, &counter, simplex, values));
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(simplex[1][0], 3);
    EXPECT_EQ(simplex[1][1], 10);
    EXPECT_EQ(simplex[2][0], 0);
    EXPECT_EQ(simplex[2][1], 13);

    // Around a vertex of the simplex itself; the upward step would leave the box in y.
    simplex[1][0] = 1;
    simplex[1][1] = 12.5;
    // The centre passed in is a row of the simplex being rewritten, so the function must take its
    // coordinates before it overwrites that row.
    SimplexAround_pz(simplex[1], lo, hi, 2, Inside2, &counter, simplex, values);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(simplex[0][0], 1);
    EXPECT_EQ(simplex[0][1], 12.5);
    EXPECT_EQ(simplex[1][0], 2);  // up by a third of 3
    EXPECT_EQ(simplex[1][1], 12.5);
    EXPECT_EQ(simplex[2][0], 1);
    EXPECT_EQ(simplex[2][1], 11.5);  // down, since 13.5 is past the top
    EXPECT_EQ(values[2], Inside2(simplex[2]));
}

TEST_F(SimplexTest, ZeroFunctionTriesRandomPointsAndGivesUp) {
    Make(1);
    const double lo[1] = {0}, hi[1] = {1};
    int32_t counter = 0;
    EXPECT_TRUE(SimplexFromCorner_pz(lo, hi, 1, ZeroAlmostEverywhere, &counter, simplex, values));
    counter = 0;
    calls = 0;
    EXPECT_EQ(StartSimplex_pz(lo, hi, 1, ZeroAlmostEverywhere, 50, &counter, simplex, values), -1);
    // The two corner points come first, then the 50 random tries. The counter ends one lower
    // because it adds just 1 for the two corners.
    EXPECT_EQ(calls, 2 + 50);
    EXPECT_EQ(counter, 1 + 50);
}

TEST_F(SimplexTest, LimitAlreadyReachedStopsAtOnceWithTheBestStartingVertex) {
    Make(2);
    const double lo[2] = {0, 0}, hi[2] = {1, 1};
    int32_t counter = 0;
    ASSERT_EQ(StartSimplex_pz(lo, hi, 2, Inside2, 50, &counter, simplex, values), 0);
    // At the corners (0, 0), (1, 0) and (0, 1) Inside2 gives 4.19, 3.79 and 4.59. The best vertex
    // need not start in slot 0, so it has to be moved there even when the limit forbids any
    // further evaluation.
    const double best = std::max({values[0], values[1], values[2]});
    calls = 0;
    counter = 200;
    EXPECT_EQ(MaximizeFunction_pz(simplex, values, 2, 0.1, Inside2, lo, hi, 200, &counter), -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(values[0], best);
    EXPECT_EQ(values[0], Inside2(simplex[0]));
}

TEST_F(SimplexTest, DegenerateBoxKeepsItsFixedCoordinate) {
    Make(2);
    // The first coordinate has zero width, so every vertex shares x = 2 and the search can improve
    // y alone, whose best value remains 0.6.
    const double lo[2] = {2, 0}, hi[2] = {2, 1};
    int32_t counter = 0;
    ASSERT_EQ(StartSimplex_pz(lo, hi, 2, Inside2, 50, &counter, simplex, values), 0);
    MaximizeFunction_pz(simplex, values, 2, 1e-8, Inside2, lo, hi, 500, &counter);
    EXPECT_EQ(simplex[0][0], 2);
    EXPECT_NEAR(simplex[0][1], 0.6, 1e-2);
}

TEST(SimplexConvergence, Cases) {
    // A value of minus infinity must not count as converged, whereas two zeros do, although a
    // relative difference between them would be 0 / 0.
    EXPECT_FALSE(SimplexConverged_pz(1, NEG_INFINITY_DBL, 0.1));
    EXPECT_TRUE(SimplexConverged_pz(0, 0, 0.1));
    EXPECT_TRUE(SimplexConverged_pz(1.0, 1.04, 0.1));
    EXPECT_FALSE(SimplexConverged_pz(1.0, 1.2, 0.1));
    const double lo[2] = {0, 0}, hi[2] = {1, 1}, p[2] = {1, 0.5}, q[2] = {1.01, 0.5};
    // Points on the boundary are inside. A null upper bound means that no upper limit is checked.
    EXPECT_TRUE(InBox_pz(p, lo, hi, 2));
    EXPECT_FALSE(InBox_pz(q, lo, hi, 2));
    EXPECT_TRUE(InBox_pz(q, lo, nullptr, 2));
}

}  // namespace
