// Random numbers: first draws against the published algorithm's values, seeding, repeatable
// sequences, sample moments, pairs and lags of a long sequence, unbiased integers below any
// bound, masks and subsets, and draws inside intervals with their weights and tail scales.

#include "Basic/RandomNum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

using GenPtr = std::unique_ptr<randgen_ut, void (*)(randgen_ut*)>;
GenPtr makegen(int32_t seed) {
    return GenPtr(newrandgen_ut(seed), freerandgen_ut);
}

bool samerecord(const randgen_ut* a, const randgen_ut* b) {
    return std::memcmp(a, b, sizeof(randgen_ut)) == 0;
}

struct Moments {
    double mean = 0, variance = 0;
};
Moments momentsof(const std::vector<double>& xs) {
    Moments m;
    for (double x : xs)
        m.mean += x;
    m.mean /= static_cast<double>(xs.size());
    for (double x : xs)
        m.variance += (x - m.mean) * (x - m.mean);
    m.variance /= static_cast<double>(xs.size() - 1);
    return m;
}

// Sample statistics may stray this many standard errors from their expectations.
constexpr double SE_TOLERANCE = 5.0;

class RandomTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initrandom_ut(true);
    }
    void TearDown() override {
        initrandom_ut(false);
        EnvFixture::TearDown();
    }
    void seedglobal(int32_t seed) { seedrandgen_ut(seed, globalrandgen_ut); }
};

// ---- The generators ----

// The inverse of an odd number modulo 2^64, by Newton's iteration (each step doubles the
// correct low bits, from the 3 that a x a = 1 mod 8 gives).
constexpr uint64_t inverseodd(uint64_t a) {
    uint64_t y = a;
    for (int i = 0; i < 5; ++i)
        y *= 2 - a * y;
    return y;
}

// A second state word for which xoshiro256**'s next output, rotl(s1 x 5, 7) x 9, is x.
uint64_t wordgiving(uint64_t x) {
    const uint64_t r = x * inverseodd(9);
    return ((r >> 7) | (r << 57)) * inverseodd(5);
}

// Puts the generator in a state whose next two outputs are both x: the second output comes
// from s1 ^ s2 ^ s0, so s2 = s0 keeps it.
void nexttwooutputs(randgen_ut* g, uint64_t x) {
    g->state[0] = g->state[2] = 1;
    g->state[1] = wordgiving(x);
    g->state[3] = 7;
}

// From the state (1, 2, 3, 4): the first two outputs by hand, 9 rotl(2 x 5, 7) = 11520 and,
// after one step, 9 rotl(0, 7) = 0; then the reference values of the published algorithm.
// Uniforms are the top 53 bits over 2^53.
TEST_F(RandomTest, DrawsFollowThePublishedAlgorithm) {
    GenPtr g = makegen(1);
    const uint64_t start[4] = {1, 2, 3, 4};
    std::copy(start, start + 4, g->state);
    const uint64_t outputs[] = {11520u, 0u, 1509978240u, 1215971899390074240u};
    for (uint64_t x : outputs)
        EXPECT_EQ(randgenuniform_ut(g.get()), std::ldexp(static_cast<double>(x >> 11), -53)) << x;
}

// A seed and its negation start alike; distinct seeds, the lowest included (its magnitude
// needs 64 bits), start apart, and never from the all-zero state xoshiro cannot leave.
TEST_F(RandomTest, SeedsStartTheirOwnStates) {
    GenPtr minusone = makegen(-1), one = makegen(1), two = makegen(2), lowest = makegen(INT32_MIN),
           highest = makegen(INT32_MAX);
    EXPECT_TRUE(samerecord(minusone.get(), one.get()));
    EXPECT_FALSE(samerecord(one.get(), two.get()));
    EXPECT_FALSE(samerecord(lowest.get(), highest.get()));
    for (const randgen_ut* g : {one.get(), two.get(), lowest.get(), highest.get()})
        EXPECT_FALSE(g->state[0] == 0 && g->state[1] == 0 && g->state[2] == 0 && g->state[3] == 0);
}

TEST_F(RandomTest, SeedRepeatsEverySequence) {
    GenPtr a = makegen(4242), b = makegen(4242), other = makegen(4243);
    auto drawall = [](randgen_ut* g, int count) {
        std::vector<double> xs;
        for (int i = 0; i < count; ++i) {
            xs.push_back(randgenuniform_ut(g));
            xs.push_back(randgenint_ut(g));
            xs.push_back(randgennormal_ut(g));
        }
        return xs;
    };
    std::vector<double> first = drawall(a.get(), 501); // ends holding a kept deviate
    EXPECT_EQ(first, drawall(b.get(), 501));
    EXPECT_NE(first, drawall(other.get(), 501));
    // Seeding again drops the kept deviate, so the sequences start over exactly.
    seedrandgen_ut(4242, a.get());
    EXPECT_EQ(first, drawall(a.get(), 501));
}

TEST_F(RandomTest, SeedZeroTakesTheClock) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t before = std::time(nullptr);
        GenPtr g = makegen(0);
        if (std::time(nullptr) != before) continue;
        GenPtr ref = makegen(static_cast<int32_t>(before & 0x7FFFFFFF));
        EXPECT_TRUE(samerecord(g.get(), ref.get()));
        return;
    }
    GTEST_SKIP() << "the clock kept turning over";
}

TEST_F(RandomTest, LargeSamplesHaveTheirMeansAndVariances) {
    const size_t n = 200000;
    const double sqrtn = std::sqrt(static_cast<double>(n));
    GenPtr g = makegen(9876);
    std::vector<double> uniforms, ints, normals;
    for (size_t i = 0; i < n; ++i) {
        uniforms.push_back(randgenuniform_ut(g.get()));
        ints.push_back(randgenint_ut(g.get()));
        normals.push_back(randgennormal_ut(g.get()));
    }
    EXPECT_GE(*std::min_element(uniforms.begin(), uniforms.end()), 0.0);
    EXPECT_LT(*std::max_element(uniforms.begin(), uniforms.end()), 1.0);
    EXPECT_GE(*std::min_element(ints.begin(), ints.end()), 0.0);
    EXPECT_LE(*std::max_element(ints.begin(), ints.end()), RANDGEN_INT_RANGE - 1.0);

    // Uniform on [0, 1): variance 1/12, fourth central moment 1/80.
    Moments u = momentsof(uniforms);
    EXPECT_NEAR(u.mean, 0.5, SE_TOLERANCE * std::sqrt(1.0 / 12) / sqrtn);
    EXPECT_NEAR(u.variance, 1.0 / 12, SE_TOLERANCE * std::sqrt(1.0 / 80 - 1.0 / 144) / sqrtn);
    // Integers: the same shape scaled by their range.
    const double m = RANDGEN_INT_RANGE;
    Moments k = momentsof(ints);
    EXPECT_NEAR(k.mean, (m - 1) / 2, SE_TOLERANCE * m * std::sqrt(1.0 / 12) / sqrtn);
    EXPECT_NEAR(k.variance, (m * m - 1) / 12,
                SE_TOLERANCE * m * m * std::sqrt(1.0 / 80 - 1.0 / 144) / sqrtn);
    // Standard normal: variance 1, and the variance's error sqrt(2 / n).
    Moments z = momentsof(normals);
    EXPECT_NEAR(z.mean, 0.0, SE_TOLERANCE / sqrtn);
    EXPECT_NEAR(z.variance, 1.0, SE_TOLERANCE * std::sqrt(2.0) / sqrtn);
}

TEST_F(RandomTest, SecondNormalDeviateDrawsNoUniforms) {
    GenPtr g = makegen(31);
    randgennormal_ut(g.get());
    ASSERT_EQ(g->havenormal, 1);
    randgen_ut before;
    std::memcpy(&before, g.get(), sizeof before);
    EXPECT_EQ(randgennormal_ut(g.get()), before.keptnormal);
    EXPECT_EQ(g->havenormal, 0);
    g->havenormal = 1;
    EXPECT_TRUE(samerecord(g.get(), &before));
}

// Two draws of exactly 0.5 put the polar point at the centre, where the log has no value;
// the generator must draw again rather than return NaN.
TEST_F(RandomTest, NormalRedrawsAtTheCentre) {
    GenPtr g = makegen(1);
    nexttwooutputs(g.get(), uint64_t{1} << 63);
    EXPECT_TRUE(std::isfinite(randgennormal_ut(g.get())));
    EXPECT_TRUE(std::isfinite(randgennormal_ut(g.get())));
}

// The largest output is the largest double below 1, and 1 + it rounds to 2: a draw in
// [1, 2) made from it is made again.
TEST_F(RandomTest, DrawsStayBelowTheirUpperEnd) {
    GenPtr g = makegen(1);
    nexttwooutputs(g.get(), ~uint64_t{0});
    EXPECT_EQ(randgenuniform_ut(g.get()), 1.0 - 0x1.0p-53);
    nexttwooutputs(globalrandgen_ut, ~uint64_t{0});
    const double x = randuniform_ut(1.0, 2.0);
    EXPECT_TRUE(1.0 <= x && x < 2.0) << x;
    nexttwooutputs(globalrandgen_ut, ~uint64_t{0});
    const double y = randuniform_ut(2.0, 1.0);
    EXPECT_TRUE(1.0 < y && y <= 2.0) << y;
    EXPECT_EQ(randuniform_ut(3.0, 3.0), 3.0);
}

// ---- The sequence as a whole ----

// 4 million uniforms of one seeded generator. Non-overlapping consecutive pairs fall in a
// 20 x 20 grid of equal cells, whose chi-square has 399 degrees of freedom (mean 399,
// standard deviation 28.2); the correlations of draws 1 to 4 apart have standard
// deviation 1 / sqrt(n). A generator whose pairs cluster (as one of short period shuffled
// only locally does) fails the grid by thousands, and its lags by several deviations.
TEST_F(RandomTest, ConsecutiveDrawsAreIndependent) {
    constexpr size_t N = 4000000;
    constexpr int GRID = 20;
    constexpr int MAXLAG = 4;
    GenPtr g = makegen(20240901);
    std::vector<double> u(N);
    for (double& x : u)
        x = randgenuniform_ut(g.get());

    std::vector<double> cells(GRID * GRID, 0.0);
    for (size_t i = 0; i + 1 < N; i += 2)
        cells[static_cast<size_t>(static_cast<int>(u[i] * GRID) * GRID + static_cast<int>(u[i + 1] * GRID))] += 1;
    const double expected = static_cast<double>(N / 2) / (GRID * GRID);
    double chisquare = 0;
    for (double c : cells)
        chisquare += (c - expected) * (c - expected) / expected;
    // 399 + 6 standard deviations.
    EXPECT_LT(chisquare, 399 + 6 * std::sqrt(2.0 * 399)) << "pairs grid";

    for (int lag = 1; lag <= MAXLAG; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + static_cast<size_t>(lag) < N; ++i)
            sum += (u[i] - 0.5) * (u[i + static_cast<size_t>(lag)] - 0.5);
        const double n = static_cast<double>(N - static_cast<size_t>(lag));
        const double correlation = sum / n * 12; // over the variance 1/12
        EXPECT_LT(std::fabs(correlation), 4.5 / std::sqrt(n)) << "lag " << lag;
    }
}

// ---- Draws from the process-wide generator ----

TEST_F(RandomTest, ProcessGeneratorIsMadeOnceAndOnDemand) {
    randgen_ut* made = globalrandgen_ut;
    ASSERT_NE(made, nullptr);
    initrandom_ut(true);
    EXPECT_EQ(globalrandgen_ut, made);
    initrandom_ut(false);
    EXPECT_EQ(globalrandgen_ut, nullptr);
    double x = rand01_ut();
    EXPECT_NE(globalrandgen_ut, nullptr);
    EXPECT_TRUE(0.0 <= x && x < 1.0);
}

TEST_F(RandomTest, RandintIsTheBoundedDrawOfTheProcessGenerator) {
    seedglobal(55);
    GenPtr ref = makegen(55);
    for (int32_t n : {1, 2, 3, 2999, 3000, 32767, 40000, 1 << 30, INT32_MAX}) {
        SCOPED_TRACE(n);
        for (int rep = 0; rep < 50; ++rep) {
            const int32_t got = rep % 2 ? randint2_ut(n) : randint_ut(n);
            ASSERT_EQ(static_cast<uint64_t>(got), randgenbelow_ut(ref.get(), static_cast<uint64_t>(n)));
            ASSERT_TRUE(0 <= got && got < n);
        }
        ASSERT_TRUE(samerecord(globalrandgen_ut, ref.get()));
    }
    EXPECT_EQ(randint_ut(0), 0);
    EXPECT_EQ(randint_ut(-5), 0);
}

struct BoundCase {
    const char* what;
    uint64_t n;
    uint64_t below; // the draws below this bound
    double share;   // should be this share of all
};

// A draw below n must weigh every integer alike. Taking x mod n, or the high word of x n
// without rejection, makes the integers below 2^64 mod n more likely: for n = 3 x 2^62 those
// below 2^62 would get a half of the draws instead of a third. A large n must reach every
// integer: draws below 1.5 x 10^9 repeat as often as truly uniform ones (about 13 times in
// 200,000), not as a real of 24 bits times n does (about 1,200 times).
TEST_F(RandomTest, BoundedDrawsAreUniformForAnyBound) {
    const BoundCase cases[] = {
        {"3 x 2^62, lowest quarter of 2^64", uint64_t{3} << 62, uint64_t{1} << 62, 1.0 / 3},
        {"7, first three", 7, 3, 3.0 / 7},
        {"714025, first 1000", 714025, 1000, 1000.0 / 714025},
    };
    GenPtr g = makegen(314);
    const int draws = 400000;
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        int hits = 0;
        for (int i = 0; i < draws; ++i) {
            const uint64_t x = randgenbelow_ut(g.get(), c.n);
            ASSERT_LT(x, c.n);
            hits += x < c.below;
        }
        EXPECT_NEAR(hits / double(draws), c.share,
                    SE_TOLERANCE * std::sqrt(c.share * (1 - c.share) / draws));
    }

    seedglobal(2718);
    const int32_t n = 1500000000;
    std::vector<int32_t> xs;
    for (int i = 0; i < 200000; ++i)
        xs.push_back(randint_ut(n));
    std::sort(xs.begin(), xs.end());
    const auto repeats = xs.end() - std::unique(xs.begin(), xs.end());
    // Expected 200000^2 / (2 n) = 13.3, standard deviation 3.7.
    EXPECT_LT(repeats, 40);
    EXPECT_GT(xs.back(), n - n / 1000); // reaches the top of the range
}

// ---- Masks and subsets ----

TEST_F(RandomTest, MasksHoldExactlyTheirOnes) {
    seedglobal(8);
    for (int32_t len : {1, 2, 9, 10, 100}) {
        for (int32_t ones = 0; ones <= len; ones += (len > 10 ? 7 : 1)) {
            char* mask = randmask_ut(len, ones, nullptr);
            int32_t counted = 0;
            for (int32_t i = 0; i < len; ++i) {
                ASSERT_TRUE(mask[i] == 0 || mask[i] == 1);
                counted += mask[i];
            }
            EXPECT_EQ(counted, ones) << len;
            freemem_ut(mask);
        }
    }
}

TEST_F(RandomTest, FullOrEmptyMaskDrawsNothing) {
    randgen_ut before;
    std::memcpy(&before, globalrandgen_ut, sizeof before);
    char buf[10];
    randmask_ut(10, 10, buf);
    EXPECT_EQ(std::vector<char>(buf, buf + 10), std::vector<char>(10, 1));
    randmask_ut(10, 0, buf);
    EXPECT_EQ(std::vector<char>(buf, buf + 10), std::vector<char>(10, 0));
    EXPECT_TRUE(samerecord(globalrandgen_ut, &before));
}

TEST_F(RandomTest, FlipWithTooFewCandidatesReportsInsteadOfSpinning) {
    char buf[6] = {0, 1, 0, 0, 1, 0};
    ExpectInternalErrors(1);
    randflip_ut(buf, 6, 3, 1, 0);
    EXPECT_EQ(std::vector<char>(buf, buf + 6), (std::vector<char>{0, 1, 0, 0, 1, 0}));
}

TEST_F(RandomTest, SubsetsKeepSourceOrder) {
    std::vector<int> source(50);
    for (int i = 0; i < 50; ++i)
        source[static_cast<size_t>(i)] = 100 + i;
    char maskbuf[50];
    for (int32_t size : {0, 1, 20, 49, 50}) {
        for (char* scratch : {static_cast<char*>(nullptr), maskbuf}) {
            std::vector<int> dest(static_cast<size_t>(size) + 1, -1);
            randsubset_ut(source.data(), 50, sizeof(int), size, dest.data(), scratch);
            for (int32_t i = 0; i < size; ++i) {
                EXPECT_TRUE(100 <= dest[i] && dest[i] < 150);
                if (i > 0) {
                    EXPECT_LT(dest[i - 1], dest[i]);
                }
            }
            EXPECT_EQ(dest[static_cast<size_t>(size)], -1); // nothing written past the subset
        }
    }
}

// ---- Draws inside intervals ----

enum class Shape { Uniform, Above, Below, TwoSided };
struct IntervalCase {
    const char* what;
    std::vector<double> levels;
    int32_t st;
    Shape shape;
    double c;     // the finite end a tail starts from (0 for two-sided)
    double scale; // the tail's scale, or the interval's width
};
const double INF = INFINITY_DBL;
const double NINF = NEG_INFINITY_DBL;

// Every draw on its side of c; the mean distance from c is the scale (an exponential's
// mean and standard deviation), and a uniform draw's mean is the interval's middle.
void expectshape(const IntervalCase& c, const std::vector<double>& xs) {
    const double n = static_cast<double>(xs.size());
    const double lo = c.levels[static_cast<size_t>(c.st)];
    const double hi = c.levels[static_cast<size_t>(c.st) + 1];
    std::vector<double> distances;
    for (double x : xs) {
        switch (c.shape) {
        case Shape::Uniform:
            ASSERT_TRUE(lo < hi ? (lo <= x && x < hi) : (hi < x && x <= lo)) << x;
            break;
        case Shape::Above:
            ASSERT_GE(x, c.c);
            break;
        case Shape::Below:
            ASSERT_LE(x, c.c);
            break;
        case Shape::TwoSided:
            break;
        }
        distances.push_back(std::fabs(x - c.c));
    }
    if (c.shape == Shape::Uniform) {
        EXPECT_NEAR(momentsof(xs).mean, (lo + hi) / 2,
                    SE_TOLERANCE * c.scale * std::sqrt(1.0 / 12 / n));
        return;
    }
    EXPECT_NEAR(momentsof(distances).mean, c.scale, SE_TOLERANCE * c.scale / std::sqrt(n));
    if (c.shape == Shape::TwoSided) {
        Moments m = momentsof(xs);
        EXPECT_NEAR(m.mean, 0.0, SE_TOLERANCE * std::sqrt(2.0 / n));
        EXPECT_NEAR(m.variance, 2.0, 0.1); // unlike a standard normal's 1
    }
}

TEST_F(RandomTest, IntervalDrawsStayInsideWithTheirWeights) {
    const IntervalCase cases[] = {
        {"finite", {0, 1, 2}, 1, Shape::Uniform, 0, 1},
        {"finite descending", {3, 1}, 0, Shape::Uniform, 0, 2},
        {"upper tail scaled by the interval below", {0, 1, INF}, 1, Shape::Above, 1, 1},
        {"upper tail after three", {0, 2, 6, INF}, 2, Shape::Above, 6, 4},
        {"lower tail scaled by the interval above", {NINF, 0, 3}, 0, Shape::Below, 0, 3},
        {"lower tail, no neighbour", {NINF, 5}, 0, Shape::Below, 5, 1},
        {"upper tail, no neighbour", {5, INF}, 0, Shape::Above, 5, 1},
        {"descending, open first", {INF, 1, 0}, 0, Shape::Above, 1, 1},
        {"descending, open last", {4, 1, NINF}, 1, Shape::Below, 1, 3},
        {"empty neighbour, upper", {0, 0, INF}, 1, Shape::Above, 0, 1},
        {"empty neighbour, lower", {NINF, 0, 0}, 0, Shape::Below, 0, 1},
        {"both open", {NINF, INF}, 0, Shape::TwoSided, 0, 1},
    };
    seedglobal(2024);
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t numstates = static_cast<int32_t>(c.levels.size()) - 1;
        std::vector<double> xs;
        for (int i = 0; i < 40000; ++i) {
            double weight = -1;
            double x = randininterval_ut(c.levels.data(), c.st, numstates, &weight);
            xs.push_back(x);
            // The reciprocal of the density: the width, or scale / u with u = e^(-d/scale).
            double expected = c.shape == Shape::Uniform
                                  ? c.scale
                                  : c.scale * std::exp(std::fabs(x - c.c) / c.scale);
            ASSERT_NEAR(weight, expected, 1e-9 * expected);
        }
        expectshape(c, xs);
    }
}

struct LevelCase {
    const char* what;
    std::vector<double> levels;
    int32_t st;
    std::vector<float> weights; // empty: none
    Shape shape;
    double c;
    double scale;
};

TEST_F(RandomTest, LevelDrawsShapeOpenIntervalsByTheirWeights) {
    const LevelCase cases[] = {
        {"finite", {0, 1, 3, INF}, 1, {0.3f, 0.6f, 0.1f}, Shape::Uniform, 0, 2},
        // Scale = neighbour's width x own weight / neighbour's weight.
        {"lower tail", {NINF, 0, 2, 5}, 0, {0.2f, 0.5f, 0.3f}, Shape::Below, 0, 2 * 0.2 / 0.5},
        {"upper tail", {0, 1, 3, INF}, 2, {0.3f, 0.6f, 0.1f}, Shape::Above, 3, 2 * 0.1 / 0.6},
        {"no weights", {0, 1, 3, INF}, 2, {}, Shape::Above, 3, 2},
        {"neighbour weight 0", {0, 1, 3, INF}, 2, {0.3f, 0.0f, 0.1f}, Shape::Above, 3, 2},
        {"open neighbour", {NINF, 0, INF}, 0, {0.5f, 0.5f}, Shape::Below, 0, 1},
    };
    seedglobal(77);
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t numstates = static_cast<int32_t>(c.levels.size()) - 1;
        const float* bv = c.weights.empty() ? nullptr : c.weights.data();
        std::vector<double> xs;
        for (int i = 0; i < 40000; ++i)
            xs.push_back(randinlevel_ut(c.levels.data(), c.st, numstates, bv));
        const double s = c.scale;
        expectshape(IntervalCase{c.what, c.levels, c.st, c.shape, c.c, s}, xs);
    }

    // Both ends open: a standard normal here, not the two-sided exponential.
    const double open[] = {NINF, INF};
    std::vector<double> zs;
    for (int i = 0; i < 40000; ++i)
        zs.push_back(randinlevel_ut(open, 0, 1, nullptr));
    Moments z = momentsof(zs);
    EXPECT_NEAR(z.mean, 0.0, SE_TOLERANCE / 200);
    EXPECT_NEAR(z.variance, 1.0, SE_TOLERANCE * std::sqrt(2.0) / 200);
}

// Levels further apart than the largest double: every draw, and every weight, is a finite
// number inside its interval that no marker reads as.
TEST_F(RandomTest, LevelsFurtherApartThanTheLargestDoubleDrawInside) {
    const double far = 1.5e308;
    const double wide[] = {-far, far};
    const double tails[] = {NINF, -far, far, INF};
    const float weights[] = {1.0f, 2.0f, 1.0f};
    const auto expectinside = [](double x, double lo, double hi) {
        ASSERT_TRUE(std::isfinite(x)) << x;
        EXPECT_GE(x, lo == NINF ? std::nextafter(SPECIAL_LIMIT_DBL, 0.0) : lo);
        EXPECT_LE(x, hi == INF ? std::nextafter(INF, 0.0) : hi);
    };
    for (int i = 0; i < 2000; ++i) {
        expectinside(randuniform_ut(-far, far), -far, far);
        double weight = 0;
        expectinside(randininterval_ut(wide, 0, 1, &weight), -far, far);
        EXPECT_TRUE(std::isfinite(weight));
        for (int32_t st = 0; st < 3; ++st) {
            expectinside(randininterval_ut(tails, st, 3, &weight), tails[st], tails[st + 1]);
            EXPECT_TRUE(std::isfinite(weight));
            expectinside(randinlevel_ut(tails, st, 3, weights), tails[st], tails[st + 1]);
        }
    }
}

TEST_F(RandomTest, BadIntervalCallsReport) {
    const double levels[] = {NINF, 0, 1};
    const float zeroown[] = {0.0f, 0.5f};
    ExpectInternalErrors(3);
    EXPECT_EQ(randinlevel_ut(levels, 0, 2, zeroown), 0.0);
    EXPECT_THAT(CallsOf(DisplayKind_fc::InternalError).back().text,
                ::testing::HasSubstr("(bv[st] > 0)."));
    EXPECT_EQ(randininterval_ut(levels, 2, 2, nullptr), UNDEF_DBL);
    EXPECT_EQ(randinlevel_ut(levels, -1, 2, nullptr), UNDEF_DBL);
}

} // namespace
