// Number arrays: the growth rule, makers, searches against brute force, discretisation
// intervals both ways, reductions in extended precision and the element-wise operations.

#include "Basic/ArrayNum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

// Checks the array functions against hand-worked answers and, where the cases are too many to
// list, against slow reference functions written here as plain scans. The random tests use fixed
// seeds, so a failing trial comes back on the next run. Blocks made by the makers or by reserving
// belong to the test and go back through freemem_ut. The memory reserve and abortstate_ut are
// globals, so the test that changes them sets them up before each step.
TEST(ArrayNum, ReserveGrowsToTwiceCountPlus16WhenFewerThanCountPlus32Fit) {
    int* block = newarray_ut<int>(40);
    for (int i = 0; i < 40; ++i)
        block[i] = i;
    // 8 + 32 is exactly the 40 that fit, so the same block comes back.
    EXPECT_EQ(reservearray_ut(block, 8), block);
    EXPECT_EQ(blocksize_ut(block), 40 * sizeof(int));
    // 9 + 32 is one more than fits, so the block grows to 2 * (9 + 16) = 50 elements. The block
    // may move, so the old pointer must be replaced by the result.
    block = reservearray_ut(block, 9);
    EXPECT_EQ(blocksize_ut(block), 50 * sizeof(int));
    // All 40 old elements are carried over, not just the 9 counted as used.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(block[i], i);
    freemem_ut(block);

    // A null block counts as an empty one: 2 * (0 + 16) = 32 elements.
    double* fresh = reservearray_ut(static_cast<double*>(nullptr), 0);
    EXPECT_EQ(blocksize_ut(fresh), 32 * sizeof(double));
    freemem_ut(fresh);
}

TEST(ArrayNum, TryReserveLeavesTheBlockWhenTheReserveIsGone) {
    initmemory_ut(false);
    int* block = newarray_ut<int>(10);
    abortstate_ut = 0;
    // 5 + 32 is more than the 10 that fit, so growth is needed and refused. The caller gets the
    // old block back, still valid and its own to free, and learns of the failure from
    // abortstate_ut.
    EXPECT_EQ(tryreservearray_ut(block, 5), block);
    EXPECT_EQ(blocksize_ut(block), 10 * sizeof(int));
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_EQ(trynewints_ut(4, 1), nullptr);

    initmemory_ut(true);
    // The state keeps the -2 of the failed try until someone clears it, so without this the check
    // after the next call would prove nothing.
    abortstate_ut = 0;
    block = tryreservearray_ut(block, 5);
    EXPECT_EQ(blocksize_ut(block), 42 * sizeof(int));
    EXPECT_EQ(abortstate_ut, 0);
    freemem_ut(block);
    initmemory_ut(false);
}

TEST(ArrayNum, Makers) {
    int* ints = newints_ut(5, 7);
    EXPECT_EQ(std::vector<int>(ints, ints + 5), std::vector<int>(5, 7));
    freemem_ut(ints);
    // The count is in pairs, so 3 gives a block of 6 ints.
    int* pairs = newintpairs_ut(3, 1, -2);
    EXPECT_EQ(std::vector<int>(pairs, pairs + 6), (std::vector<int>{1, -2, 1, -2, 1, -2}));
    freemem_ut(pairs);
}

TEST(ArrayNum, CompactByMaskKeepsOrderForEveryElementSize) {
    // Entries are kept where the mask equals the value passed, here 1, and not wherever it is
    // nonzero: the last entry, 2, is dropped and elements 0, 2 and 3 remain.
    const char mask[] = {1, 0, 1, 1, 0, 2};
    // Sizes 3 and 13 match no machine word, so they catch a copy that handles just the common
    // widths.
    for (size_t elsize : {1, 2, 3, 4, 8, 13}) {
        SCOPED_TRACE("elsize = " + std::to_string(elsize));
        std::vector<char> source(6 * elsize);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<char>(i);
        std::vector<char> expected;
        for (size_t e : {0, 2, 3})
            expected.insert(expected.end(), source.begin() + e * elsize,
                            source.begin() + (e + 1) * elsize);

        // The source bytes run from 0 to at most 77, so 'x' can't be mistaken for a copied byte,
        // and finding it right after the third element shows that nothing was written past the
        // result.
        std::vector<char> dest(6 * elsize, 'x');
        EXPECT_EQ(compactbymask_ut(source.data(), 6, elsize, mask, 1, dest.data()), 3u);
        EXPECT_EQ(std::vector<char>(dest.begin(), dest.begin() + 3 * elsize), expected);
        EXPECT_EQ(dest[3 * elsize], 'x');

        // Source and destination may be the same block, since kept elements only move towards the
        // front. This comes last because it overwrites the source.
        EXPECT_EQ(compactbymask_ut(source.data(), 6, elsize, mask, 1, source.data()), 3u);
        EXPECT_EQ(std::vector<char>(source.begin(), source.begin() + 3 * elsize), expected);
    }
}

TEST(ArrayNum, SearchesOverIntsAndPointers) {
    const int ints[] = {4, 2, 4, 9, 2, 4};
    EXPECT_EQ(countint_ut(ints, 6, 4), 3);
    EXPECT_EQ(countint_ut(nullptr, 0, 4), 0);
    EXPECT_TRUE(intinarray_ut(9, ints, 6));
    // The 9 stands at index 3, just outside the three elements searched.
    EXPECT_FALSE(intinarray_ut(9, ints, 3));
    EXPECT_EQ(findint_ut(2, ints, 6), 1);
    EXPECT_EQ(findint_ut(5, ints, 6), -1);

    const int pairs[] = {1, 2, 2, 1, 1, 2};
    EXPECT_EQ(findintpair_ut(2, 1, pairs, 3), 1);
    EXPECT_EQ(findintpair_ut(1, 2, pairs, 3), 0);
    // The ints at offsets 1 and 2 are both 2, but they belong to two different pairs. Pairs start
    // at even offsets, and the answer counts pairs, not ints.
    EXPECT_EQ(findintpair_ut(2, 2, pairs, 3), -1);

    int a = 0, b = 0, c = 0;
    // The closing null ends the list for ptrinlist_ut, which takes no count; findint_ut is given
    // the count 2 instead.
    int* list[] = {&a, &b, nullptr};
    EXPECT_EQ(findint_ut(&b, list, 2), 1);
    EXPECT_EQ(findint_ut(&c, list, 2), -1);
    EXPECT_TRUE(ptrinlist_ut(&b, list));
    EXPECT_FALSE(ptrinlist_ut(&c, list));
    EXPECT_FALSE(ptrinlist_ut(&c, static_cast<int**>(nullptr)));
}

// What the ascending binary searches must answer, by a linear scan.
template <typename T> int32_t expectedascending(T x, const std::vector<T>& arr) {
    // Among equal elements the first one answers: 2 in {1, 2, 2, 2, 5} is at 1.
    for (size_t i = 0; i < arr.size(); ++i)
        if (arr[i] == x) return static_cast<int32_t>(i);
    // With no equal element the answer is the last one below x, so 4 in that array gives 3, and -1
    // means x lies below everything or the array is empty.
    int32_t last = -1;
    for (size_t i = 0; i < arr.size(); ++i)
        if (arr[i] <= x) last = static_cast<int32_t>(i);
    return last;
}

// The mirror rule for falling values: the last of equal elements, or else the first element below
// x, or n when there is none. In {5, 2, 2, 1}, 2 gives 2, 3 gives 1 and 0 gives 4.
int32_t expecteddescending(double x, const std::vector<double>& arr) {
    int32_t n = static_cast<int32_t>(arr.size());
    int32_t lastequal = -1;
    for (int32_t i = 0; i < n; ++i)
        if (arr[i] == x) lastequal = i;
    if (lastequal >= 0) return lastequal;
    for (int32_t i = 0; i < n; ++i)
        if (arr[i] <= x) return i;
    return n;
}

TEST(ArrayNum, BinarySearchesAgreeWithALinearScan) {
    const int runs[] = {1, 2, 2, 2, 5};
    EXPECT_EQ(bsearchint_ut(2, runs, 5), 1);
    EXPECT_EQ(bsearchint_ut(4, runs, 5), 3);
    EXPECT_EQ(bsearchint_ut(0, runs, 5), -1);
    EXPECT_EQ(bsearchint_ut(9, runs, 5), 4);
    // Empty arrays differ by direction: the ascending search answers -1, the descending one
    // answers the count, 0.
    EXPECT_EQ(bsearchint_ut(3, nullptr, 0), -1);
    EXPECT_EQ(bsearchdbldesc_ut(3, nullptr, 0), 0);

    std::mt19937 random(5);
    for (int trial = 0; trial < 300; ++trial) {
        // Up to 11 elements drawn from nine values, so empty arrays and runs of duplicates both
        // turn up often.
        size_t n = random() % 12;
        std::vector<int> ints(n);
        for (int& v : ints)
            v = static_cast<int>(random() % 9);
        std::sort(ints.begin(), ints.end());
        std::vector<float> floats(ints.begin(), ints.end());
        std::vector<double> dbls(ints.begin(), ints.end());
        std::vector<double> desc(dbls.rbegin(), dbls.rend());
        int32_t count = static_cast<int32_t>(n);
        // Steps of a half from -1 to 10 cover hits, gaps between neighbours and both ends. Halves
        // are exact in float as well, and the int search is asked just for the whole numbers.
        for (int x2 = -2; x2 <= 20; ++x2) {
            double x = x2 / 2.0;
            SCOPED_TRACE("trial " + std::to_string(trial) + " x = " + std::to_string(x));
            if (x2 % 2 == 0) {
                ASSERT_EQ(bsearchint_ut(x2 / 2, ints.data(), count),
                          expectedascending(x2 / 2, ints));
            }
            ASSERT_EQ(bsearchfloat_ut(static_cast<float>(x), floats.data(), count),
                      expectedascending(static_cast<float>(x), floats));
            ASSERT_EQ(bsearchdbl_ut(x, dbls.data(), count), expectedascending(x, dbls));
            ASSERT_EQ(bsearchdbldesc_ut(x, desc.data(), count), expecteddescending(x, desc));
        }
    }
}

TEST(ArrayNum, FindIntervalBothWays) {
    const double up[] = {0, 1, 2};
    const double down[] = {2, 1, 0};
    // An interval takes in its lower level and not its upper one, whichever way the levels run: 1
    // gives interval 1 in up but 0 in down, where interval 0 spans 1 to 2. The highest level is
    // the exception and belongs to the interval it closes, so 2 in up gives 1. Below all levels
    // the answer is -1, above them n - 1, in both directions.
    struct Case {
        const double* levels;
        double x;
        int32_t interval;
    } cases[] = {
        {up, -1, -1}, {up, 0, 0},     {up, 0.5, 0},   {up, 1, 1},   {up, 2, 1},
        {up, 3, 2},   {down, 2, 0},   {down, 1.5, 0}, {down, 1, 0}, {down, 0.5, 1},
        {down, 0, 1}, {down, -1, -1}, {down, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findinterval_ut(c.x, c.levels, 3), c.interval)
            << (c.levels == up ? "ascending" : "descending") << " x = " << c.x;
    EXPECT_EQ(findinterval_ut(1, nullptr, 0), -1);

    // Infinite end levels leave no finite value outside, so even 1e300 falls in the last interval,
    // which starts at 10.
    const double infinite[] = {NEG_INFINITY_DBL, 0, 10, INFINITY_DBL};
    EXPECT_EQ(findinterval_ut(-1e300, infinite, 4), 0);
    EXPECT_EQ(findinterval_ut(10, infinite, 4), 2);
    EXPECT_EQ(findinterval_ut(1e300, infinite, 4), 2);
}

TEST(ArrayNum, FindIntervalAgreesWithItsDefinition) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 200; ++trial) {
        int32_t n = 2 + static_cast<int32_t>(random() % 6);
        std::vector<double> levels;
        // Level i is 2i or 2i + 1, so neighbours differ by at least 1 and the levels rise
        // strictly, as the definition below needs.
        for (int32_t i = 0; i < n; ++i)
            levels.push_back(i * 2 + static_cast<int>(random() % 2));
        bool descending = trial % 2 == 1;
        if (descending) std::reverse(levels.begin(), levels.end());
        // The highest level is at most 2n - 1 and the lowest at least 0, so x starts below the
        // levels and ends above them.
        for (double x = -1.5; x <= 2 * n + 1; x += 0.5) {
            int32_t expected = -1;
            double lowest = descending ? levels.back() : levels.front();
            double highest = descending ? levels.front() : levels.back();
            if (x > highest) {
                expected = n - 1;
            } else if (x >= lowest) {
                for (int32_t i = 0; i + 1 < n; ++i) {
                    double lower = descending ? levels[i + 1] : levels[i];
                    double upper = descending ? levels[i] : levels[i + 1];
                    // Half-open intervals give a single match for an x inside the levels; the
                    // second condition closes the top one so that x equal to the highest level
                    // isn't lost.
                    if (lower <= x && (x < upper || (x == highest && upper == highest)))
                        expected = i;
                }
            }
            ASSERT_EQ(findinterval_ut(x, levels.data(), n), expected) << "x = " << x;
        }
    }
}

TEST(ArrayNum, NearestTakesTheFirstOfTies) {
    const double arr[] = {5, 1, 3, 1, 7};
    // 1 and 3 are both at distance 1 from 2, and index 1 comes first.
    EXPECT_EQ(nearestdbl_ut(2, arr, 5), 1);
    EXPECT_EQ(nearestdbl_ut(3, arr, 5), 2);
    // 5 and 7 tie as well, at opposite ends of the array, so the first index wins and not the
    // smaller or larger distance in position.
    EXPECT_EQ(nearestdbl_ut(6, arr, 5), 0);
    EXPECT_EQ(nearestdbl_ut(100, arr, 5), 4);
    EXPECT_EQ(nearestdbl_ut(1, arr, 5), 1);
}

TEST(ArrayNum, Reductions) {
    const float arr[] = {2, -1, 5, -1, 5, 0};
    double lo = 0, hi = 0;
    minmaxfloats_ut(arr, 6, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 5);
    // Null is accepted for the result the caller doesn't want.
    minmaxfloats_ut(arr, 6, nullptr, &hi);
    ptrdiff_t imin = 0, imax = 0;
    argminmaxfloats_ut(arr, 6, &imin, &imax);
    // The extremes occur twice, -1 at 1 and 3 and 5 at 2 and 4, and the first place is the one
    // reported.
    EXPECT_EQ(imin, 1);
    EXPECT_EQ(imax, 2);
    EXPECT_EQ(argmaxfloat_ut(arr, 6), 2);
    EXPECT_EQ(maxfloat_ut(arr, 6), 5);
    EXPECT_EQ(minfloat_ut(arr, 6), -1);

    const double dbls[] = {3, 9, -4};
    minmaxdbls_ut(dbls, 3, &lo, nullptr);
    EXPECT_EQ(lo, -4);
    minmaxdbls_ut(dbls, 3, nullptr, &hi);
    EXPECT_EQ(hi, 9);
}

TEST(ArrayNum, SumsRunInExtendedPrecision) {
    // A float accumulator would drop every one of the small terms.
    std::vector<float> terms(1, 1e8f);
    // Floats near 1e8 are 8 apart, so adding 1 to a float sum would leave it unchanged ten times
    // over.
    terms.insert(terms.end(), 10, 1.0f);
    EXPECT_EQ(sumfloats_ut(terms.data(), 11), 100000010.0);
    EXPECT_EQ(sumfloats_ut(nullptr, 0), 0);

    const float halves[] = {0.5f, 0.5f, 0.5f};
    // Two halves reach the limit 1, so the limit is the answer. With 2 it isn't reached and the
    // whole sum 1.5 comes back; with 0.3 the first cell overshoots and the answer is still the
    // limit, not 0.5.
    EXPECT_EQ(sumfloatsupto_ut(halves, 3, 1), 1);
    EXPECT_EQ(sumfloatsupto_ut(halves, 3, 2), 1.5);
    EXPECT_EQ(sumfloatsupto_ut(halves, 3, 0.3), 0.3);
}

// The running sum in extended precision, cell by cell, that the limit test must answer as.
double sumuptoinorder(const std::vector<float>& cells, double limit) {
    long double sum = 0;
    for (const float cell : cells) {
        sum += cell;
        // Reaching the limit ends the sum, so a negative cell or a NaN further on no longer
        // counts. A NaN met earlier makes this comparison false from then on, and the result is
        // NaN.
        if (limit <= sum) return limit;
    }
    return static_cast<double>(sum);
}

// The small-total check passes runs of zeros (of either sign) quickly: it still answers
// the limit once the cells after them reach it, and the extended sum of all cells when
// they don't, or when a negative cell comes after the zeros.
TEST(ArrayNum, SumUpToALimitPassesRunsOfZerosAsTheExtendedSumDoes) {
    struct Case {
        size_t zeros;
        std::vector<float> tail;
        double limit;
    };
    const Case cases[] = {
        {1000, {4e-11f, 4e-11f, 4e-11f}, 1e-10},      // reaches the limit after the zeros
        {1001, {4e-11f, 1e-12f, 3e-13f}, 1e-10},      // stays below it: the whole sum
        {996, {4e-11f, -1e-11f, 9e-11f, 2e-12f}, 1e-10},  // a negative cell after them
        {4096, {}, 1e-10},                            // nothing but zeros
        {17, {1e-11f, 2e-11f, 3e-11f, 4e-11f, 5e-11f}, 1e-10},
    };
    for (const Case& c : cases) {
        std::vector<float> cells(c.zeros);
        // A negative zero equals zero but has its sign bit set, so mixing them in catches a check
        // that compares bits alone.
        for (size_t i = 0; i < c.zeros; ++i) cells[i] = i % 3 == 0 ? -0.0f : 0.0f;
        cells.insert(cells.end(), c.tail.begin(), c.tail.end());
        const double got = sumfloatsupto_ut(cells.data(), static_cast<ptrdiff_t>(cells.size()), c.limit);
        EXPECT_EQ(got, sumuptoinorder(cells, c.limit)) << c.zeros << " zeros";
    }
}

// The sum reaches the limit in a block of sixteen, in the cells after the last whole block
// or not at all, just past it or just short, and a negative cell, a NaN or an infinity
// stands before, in or after the block where it does: the answer is the in-order sum's.
TEST(ArrayNum, SumUpToALimitAnswersAsTheSumInOrderWhereverItGetsThere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {-1e-12f, -0.0f, nan, inf, -inf, 0.0f};
    std::mt19937 random(94);
    const double limit = 1e-10;
    for (int round = 0; round < 4000; ++round) {
        // From 0 to 79 cells: none at all, fewer than one block of sixteen, or up to four blocks
        // with cells left over.
        const size_t count = random() % 80;
        // Cells whose total lands near the limit: about a hundredth of it each on average
        // times a count around a hundred, scaled so that some rounds fall just short.
        const float scale = static_cast<float>(limit / 50 * (0.5 + (random() % 1000) / 1000.0) *
                                               80 / static_cast<double>(count + 1));
        std::vector<float> cells(count);
        // A quarter of the cells are zero on average and the rest are around scale, so 79 cells
        // total roughly 0.6 to 1.8 times the limit, falling on both sides of it.
        for (float& cell : cells)
            cell = random() % 4 == 0 ? 0.0f : scale * static_cast<float>(random() % 1000) / 500;
        // One round in three gets a single odd cell at a random place.
        if (count > 0 && round % 3 == 0) cells[random() % count] = odd[random() % std::size(odd)];
        // One round in five may begin with whole sixteens of zeros, which can also wipe out the
        // odd cell placed above.
        if (count >= 16 && round % 5 == 0)
            std::fill(cells.begin(),
                      cells.begin() + 16 * static_cast<ptrdiff_t>(random() % (count / 16 + 1)),
                      0.0f);
        const double got = sumfloatsupto_ut(cells.data(), static_cast<ptrdiff_t>(count), limit);
        const double want = sumuptoinorder(cells, limit);
        // NaN doesn't equal itself, so two NaNs are accepted separately; otherwise the answers
        // must match to the last bit.
        EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want)))
            << "round " << round << ": " << got << " for " << want;
    }
    // A total a rounding short of the limit never counts as reaching it.
    std::vector<float> justshort(64, static_cast<float>(limit / 64));
    // Twice the limit is out of reach, so this is the total itself. Multiples up to 64 of one
    // float fit a double, so no rounding hides in it.
    const double exact = sumuptoinorder(justshort, 2 * limit);
    // With the limit a trillionth above the total, the total must come back and not the limit.
    EXPECT_EQ(sumfloatsupto_ut(justshort.data(), 64, exact * (1 + 1e-12)), exact);
    EXPECT_EQ(sumfloatsupto_ut(justshort.data(), 64, exact), exact);
}

// Zeros found a sixteen at a time and then one by one: a zero of either sign, a NaN or the
// smallest subnormal among them, in a whole sixteen or in the cells after the last one.
TEST(ArrayNum, ZerosAreFoundAsEachCellTellsThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct zerocase {
        size_t count;
        size_t at;  // where `odd` stands (count: nowhere)
        float odd;
        bool allzero;
        ptrdiff_t leading;
    };
    // 37 cells are two sixteens and five left over, so places 33 and 35 lie in the remainder and
    // 20 in the second sixteen. The two functions part at a negative zero: the array still counts
    // as all zero, but the leading run of plus zeros stops there, giving 5 for a -0.0f at 5.
    const zerocase cases[] = {
        {0, 0, 0, true, 0},         {37, 37, 0, true, 37},      {37, 5, -0.0f, true, 5},
        {37, 33, -0.0f, true, 33},  {37, 20, nan, false, 20},   {37, 35, tiny, false, 35},
        {40, 0, 1.0f, false, 0},    {40, 16, -tiny, false, 16},
    };
    for (const zerocase& c : cases) {
        std::vector<float> cells(c.count, 0.0f);
        // When at equals count no cell is odd, and writing there would run past the end.
        if (c.at < c.count) cells[c.at] = c.odd;
        const auto n = static_cast<ptrdiff_t>(cells.size());
        EXPECT_EQ(allzerofloats_ut(cells.data(), n), c.allzero) << c.count << " cells, odd at " << c.at;
        EXPECT_EQ(leadingpluszeros_ut(cells.data(), n), c.leading) << c.count << " cells, odd at " << c.at;
    }
}

TEST(ArrayNum, ElementWiseOperationsMayWorkInPlace) {
    std::vector<float> a = {1, 2, 3};
    const float b[] = {4, 0.5f, -1};
    // The first input is also the output; the scaling after it works on these products, so the
    // order matters.
    multiplyfloats_ut(a.data(), b, a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{4, 1, -3}));
    scalefloats_ut(a.data(), 0.5, a.data(), 3);
    EXPECT_EQ(a, (std::vector<float>{2, 0.5f, -1.5f}));

    const float x[] = {1.0f, 1.0f, 10.0f, 0.0f};
    const float y[] = {1.0000001f, 0.5f, 9.99999f, 1e-30f};
    float d[4];
    // The tolerance is relative to the operands: 1 and 1.0000001 count as equal and give 0, while
    // 0 minus 1e-30 is kept although it is far smaller than 1e-5.
    subtractfloats_ut(x, y, d, 4, 1e-5);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.5f);
    EXPECT_EQ(d[2], 0.0f);
    EXPECT_EQ(d[3], -1e-30f);
}

TEST(ArrayNum, DivisionCarriesTheImpossibleMarker) {
    const float numer[] = {1, IMPOSS_FLT, IMPOSS_FLT, 3, 0, 6};
    const float denom[] = {0, 0, 2, IMPOSS_FLT, 5, 4};
    // A zero denominator gives 0 even under the marker. Otherwise the marker on either side passes
    // to the quotient, and the remaining entries divide as usual, 6 / 4 = 1.5.
    const float expected[] = {0, 0, IMPOSS_FLT, IMPOSS_FLT, 0, 1.5f};
    float quotient[6];
    dividefloats_ut(numer, denom, quotient, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(quotient[i], expected[i]) << "entry " << i;
}

TEST(ArrayNum, RoundNearSnapsOnlyWithinTolerance) {
    // -3.00001 is 0.00001 from a whole number, inside the tolerance of 0.0001, and snaps; 2.4 and
    // 4.5 are too far off. UNDEF_FLT must come through unchanged.
    std::vector<float> v = {0.9999999f, 2.4f, -3.00001f, 4.5f, UNDEF_FLT};
    roundnearfloats_ut(v.data(), 5, 1e-4);
    EXPECT_EQ(v, (std::vector<float>{1, 2.4f, -3, 4.5f, UNDEF_FLT}));
    // A null array is passed over even with a count of 3.
    roundnearfloats_ut(nullptr, 3, 1);
}

class ArrayNumChecks : public EnvFixture {};

TEST_F(ArrayNumChecks, BadArraysGiveTheNeutralAnswer) {
    // Five matches the calls after the loop, from the search of a null array with count 4 to the
    // min and max of nothing.
    ExpectInternalErrors(5);
    const int unsorted[] = {1, 9, 3, 4, 2, 8, 0, 7};
    // Binary search can't give a meaningful place in unsorted data, so the test asks just that the
    // index stays between -1 and 7 and is usable as a bound.
    for (int x = -1; x <= 10; ++x) {
        int32_t found = bsearchint_ut(x, unsorted, 8);
        EXPECT_GE(found, -1);
        EXPECT_LT(found, 8);
    }
    EXPECT_EQ(bsearchint_ut(5, nullptr, 4), -1);
    EXPECT_EQ(findinterval_ut(5, static_cast<const double*>(NADDR), 3), -1);
    EXPECT_EQ(nearestdbl_ut(5, nullptr, 0), 0);
    EXPECT_EQ(argmaxfloat_ut(nullptr, 0), -1);
    double untouched = 7;
    // With no elements there is no minimum or maximum, so the caller's variables keep what they
    // held.
    minmaxdbls_ut(nullptr, 0, &untouched, &untouched);
    EXPECT_EQ(untouched, 7);
}

} // namespace
