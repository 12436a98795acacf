/*
 * Checks the functions that flag, word, repair, fill, normalise, compare and sample vectors of
 * float probabilities. Most tests run a table of small vectors through one function and compare
 * the returned flags or code and the vector left behind. The functions work in place, so table
 * rows are copied before each call. The fixture starts the library's tables and the random
 * generator before each test and stops them afterwards. Tests that provoke an internal error
 * announce the number of reports first, and script the answers where the outcome depends on them.
 */
#include "NetModel/ProbUtils.h"
#include "Bn/env/ApiChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Value.h"
#include "support/EnvFixture.h"

namespace {

using Floats = std::vector<float>;

// The base fixture comes up first and goes down last, so the environment exists whenever the two
// library parts are started or stopped.
class ProbUtilsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitProbUtils_bn(true);
        initrandom_ut(true);
        // The fixed seed gives the drawing tests the same sequence on each run, so their count
        // limits cannot fail at random. Seeding needs the global generator, hence the order after
        // initrandom_ut.
        seedrandgen_ut(20240611, globalrandgen_ut);
    }
    void TearDown() override {
        initrandom_ut(false);
        InitProbUtils_bn(false);
        EnvFixture::TearDown();
    }

    static std::string FlagsText(int32_t flags, bool firstonly) {
        char buf[PROB_FLAGS_TEXT_LEN];
        // The std::string is built from the returned text before buf goes out of scope, so callers
        // never hold a pointer into this frame.
        return ProbFlagsText_bn(flags, firstonly, buf, sizeof buf);
    }
};

// Short names keep the case tables readable: U marks a missing entry and X an impossible
// condition. Both count as markers, not as ordinary negative probabilities.
constexpr float U = UNDEF_FLT;
constexpr float X = IMPOSS_FLT;

// ---- Flags and their phrases ----

struct FlagsCase {
    Floats vec;
    int32_t flags;
    // Serves both as the expected phrase and as the label of a failing case.
    const char* text;
};

TEST_F(ProbUtilsTest, FlagsOfVectorsAndTheirPhrases) {
    const FlagsCase cases[] = {
        {{0.3f, 0.7f}, 0, "okay"},
        {{0.5f, 0.4999995f}, 0, "okay"},  // within the tolerance of 1
        {{0.3f, 0.3f}, 0x10, "sum of probabilities isn't 1 (100%)"},
        {{0, 0}, 0x100, "sum of probabilities is 0 (and none are empty)"},
        {{X, 0.5f}, 0x202, "some probabilities indicate an impossible condition and some don't"},
        {{X, X}, 2, "indicates an impossible condition"},
        {{U, 0.5f}, 8, "has a missing probability"},
        {{U, U}, 8, "has a missing probability"},  // a zero sum is not flagged with a missing entry
        {{U, 0.3f, 0.8f}, 0x18, "sum of probabilities isn't 1 (100%), has a missing probability"},
        {{1.5f, -0.5f},
         0x490,
         "has a negative probability, has a probability greater than 1, sum of probabilities isn't 1 (100%)"},
    };
    for (const FlagsCase& c : cases) {
        int32_t flags = ProbVectorFlags_bn(c.vec.data(), static_cast<int32_t>(c.vec.size()));
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(FlagsText(flags, false), c.text);
    }
}

// The order of phrases is that of the function's table, not of the bit values: 0x80 is worded
// before 0x10, yet 0x10 before 8. Some flags silence others: with 0x110 only the zero sum is
// worded, and with 0x202 only the mixture.
TEST_F(ProbUtilsTest, PhrasesInTableOrderAndFirstOnly) {
    EXPECT_EQ(FlagsText(0x90, false), "has a probability greater than 1, sum of probabilities isn't 1 (100%)");
    EXPECT_EQ(FlagsText(0x90, true), "has a probability greater than 1");
    EXPECT_EQ(FlagsText(0x3000, false), "has too few probabilities, has too many probabilities");
    EXPECT_EQ(FlagsText(0x110, false), "sum of probabilities is 0 (and none are empty)");
    EXPECT_EQ(FlagsText(0x202, true), "some probabilities indicate an impossible condition and some don't");
    // Sets nine flags at once, 0x3000 + 0x700 + 0x80 + 0x10 + 8 + 2, to check that the longest
    // kind of text still fits the length callers reserve. The substring lengths 27 and 25 are
    // those of the first phrase with its separator and of the last phrase.
    std::string all = FlagsText(0x379a, false);
    EXPECT_EQ(all.substr(0, 27), "has too few probabilities, ");
    EXPECT_EQ(all.substr(all.size() - 25), "has a missing probability");
    EXPECT_LT(all.size(), PROB_FLAGS_TEXT_LEN);
}

TEST_F(ProbUtilsTest, PhrasesAreCutToTheBuffer) {
    char buf[12];
    std::memset(buf, '#', sizeof buf);
    // The size passed is 10 although buf has 12 bytes: nine characters and the terminator fit, and
    // the '#' at index 10 shows that nothing was written past the limit.
    ProbFlagsText_bn(0x90, false, buf, 10);
    EXPECT_STREQ(buf, "has a pro");
    EXPECT_EQ(buf[10], '#');
    // With size 0 the empty result cannot lie in buf, whose first character is still the 'h' of
    // the call before.
    EXPECT_STREQ(ProbFlagsText_bn(0x90, false, buf, 0), "");
    EXPECT_EQ(buf[0], 'h');  // nothing written without room
}

// ---- Repair ----

struct FixCase {
    Floats vec;
    // Matters only for sums within the tolerance of 1; a sum far off is divided even when this is
    // 0.
    int32_t renormalise;
    Floats expected;
    int32_t flags;
};

TEST_F(ProbUtilsTest, FixProbVectorBands) {
    // Added in double so that the expected quotients are not spoiled by rounding the sum to float
    // first.
    const double above = 0.5 + double(0.5000005f);  // within 2e-6 above 1
    const double below = 0.5 + double(0.4999995f);  // within 2e-6 below 1
    const FixCase cases[] = {
        // Above 1 within the tolerance: divided only when asked.
        {{0.5f, 0.5000005f}, 0, {0.5f, 0.5000005f}, 0},
        {{0.5f, 0.5000005f}, 1, {float(0.5 / above), float(0.5000005f / above)}, 0},
        // Below 1 within the tolerance: the same.
        {{0.5f, 0.4999995f}, 0, {0.5f, 0.4999995f}, 0},
        {{0.5f, 0.4999995f}, 1, {float(0.5 / below), float(0.4999995f / below)}, 0},
        // Within a float's epsilon: only an entry above 1 makes it divide.
        {{1.00000012f, 0}, 0, {1, 0}, 0x80},
        // Far off 1: divided and flagged, markers and zeros untouched.
        {{0.2f, 0.2f}, 0, {0.5f, 0.5f}, 0x10},
        {{0.25f, 1.0f, 0}, 0, {0.2f, 0.8f, 0}, 0x10},
        {{0.75f, U, 0.5f}, 0, {0.6f, U, 0.4f}, 0x18},
        // A missing entry explains a short sum; a zero sum cannot be divided.
        {{U, 0.3f}, 1, {U, 0.3f}, 8},
        {{0, 0}, 1, {0, 0}, 0x100},
        // Other negatives become missing; an impossible condition makes the row zeros.
        {{1.5f, -0.5f}, 0, {1, U}, 0x490},
        {{X, 0.5f}, 0, {0, 0}, 0x202},
        {{X, U}, 0, {0, 0}, 0x0a},
    };
    for (const FixCase& c : cases) {
        Floats vec = c.vec;
        int32_t flags = FixProbVector_bn(vec.data(), static_cast<int32_t>(vec.size()), c.renormalise);
        // The reference points into the array, so the pointer difference is the index of the case.
        EXPECT_EQ(flags, c.flags) << "case " << &c - cases;
        for (size_t i = 0; i < vec.size(); ++i)
            EXPECT_FLOAT_EQ(vec[i], c.expected[i]) << "case " << &c - cases << " entry " << i;
    }
}

// ---- Fills ----

struct CodeCase {
    // Shared by the filling and the normalising tests; the meaning of a code depends on the
    // function called.
    Floats vec;
    int32_t code;
    Floats expected;
};

// Code 0 means that no missing entry is left. One gap takes the remainder, and several can be
// filled only when the rest already reach 1, so that each gets 0. Otherwise the vector stays as it
// was: -16 for an impossible condition, -18 for several gaps with a remainder to share (0.5 here),
// -19 for a sum clearly above 1 (0.7 + 0.5).
TEST_F(ProbUtilsTest, FillMissingProbCodes) {
    const CodeCase cases[] = {
        {{0.3f, U}, 0, {0.3f, 0.7f}},
        {{0.5f, 0.5f}, 0, {0.5f, 0.5f}},
        {{U, U, 1.0f}, 0, {0, 0, 1}},
        {{U, U, 0.9999995f}, 0, {0, 0, 0.9999995f}},
        {{X, U}, -16, {X, U}},
        {{U, U, 0.5f}, -18, {U, U, 0.5f}},
        {{0.7f, 0.5f, U}, -19, {0.7f, 0.5f, U}},
        // A sum a hair above 1 leaves the missing entry 0, never negative.
        {{0.6f, 0.400001f, U}, 0, {0.6f, 0.400001f, 0}},
    };
    for (const CodeCase& c : cases) {
        Floats vec = c.vec;
        EXPECT_EQ(FillMissingProb_bn(vec.data(), static_cast<int32_t>(vec.size())), c.code)
            << "case " << &c - cases;
        // Compared exactly, markers included, so a refused vector must come back unchanged.
        EXPECT_EQ(vec, c.expected) << "case " << &c - cases;
    }
}

TEST_F(ProbUtilsTest, FillMissingProbGivesUpAtAnotherNegative) {
    ExpectInternalErrors(1);
    // -0.5 is neither of the markers, so the function reports an internal error, returns -1 and
    // leaves the gap unfilled.
    Floats vec = {-0.5f, U};
    EXPECT_EQ(FillMissingProb_bn(vec.data(), 2), -1);
    EXPECT_EQ(vec[1], U);
}

// Unlike FillMissingProb_bn, this shares a remainder among several gaps: (1 - 0.2) / 2 = 0.4 each.
// When the sum is already 1.2 the gap gets 0 rather than -0.2, and a count of 0 is an internal
// error.
TEST_F(ProbUtilsTest, FillUndefProbsSharesTheRest) {
    Floats vec = {0.2f, U, U};
    FillUndefProbs_bn(vec.data(), 3);
    EXPECT_FLOAT_EQ(vec[1], 0.4f);
    EXPECT_FLOAT_EQ(vec[2], 0.4f);
    vec = {0.7f, 0.5f, U};
    FillUndefProbs_bn(vec.data(), 3);
    EXPECT_EQ(vec[2], 0.0f);
    ExpectInternalErrors(1);
    FillUndefProbs_bn(vec.data(), 0);
}

TEST_F(ProbUtilsTest, UnitAndAllButOneFills) {
    // Starting from 7 shows that the functions overwrite each entry and do not rely on a zeroed
    // vector.
    Floats vec(4, 7.0f);
    SetUnitVector_bn(vec.data(), 2, 4);
    EXPECT_EQ(vec, (Floats{0, 0, 1, 0}));
    AllButOneVector_bn(vec.data(), 0, 4);
    EXPECT_EQ(vec, (Floats{0, 1, 1, 1}));
}

TEST_F(ProbUtilsTest, FillsWithStateOutOfRangeTouchNothingWhateverTheAnswer) {
    ExpectInternalErrors(4);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed});
    Floats vec(3, 7.0f);
    // For three states the valid range is 0 to 2, so 3 and -1 are the nearest values outside it. A
    // write there would fall beyond the vector.
    SetUnitVector_bn(vec.data(), 3, 3);
    AllButOneVector_bn(vec.data(), -1, 3);
    SetUnitVector_bn(vec.data(), -1, 3);
    AllButOneVector_bn(vec.data(), 5, 3);
    EXPECT_EQ(vec, Floats(3, 7.0f));
}

TEST_F(ProbUtilsTest, RandomProbVectorSumsToOne) {
    Floats vec(6);
    for (int round = 0; round < 50; ++round) {
        RandomProbVector_bn(vec.data(), 6);
        // Summed in double so that the check measures the vector's own rounding and not that of
        // the addition.
        double sum = 0;
        for (float v : vec) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1);
            sum += v;
        }
        EXPECT_NEAR(sum, 1, 1e-6);
    }
}

TEST_F(ProbUtilsTest, NewUniformVector) {
    float* vec = NewUniformVector_bn(4);
    EXPECT_EQ(Floats(vec, vec + 4), Floats(4, 0.25f));
    // The caller owns the new vector and frees it with freemem_ut; a count of 0 gives null, which
    // leaves nothing to free.
    freemem_ut(vec);
    EXPECT_EQ(NewUniformVector_bn(0), nullptr);
}

// ---- Shared vectors ----

TEST_F(ProbUtilsTest, UnitVectorsStayValidAsThePoolGrows) {
    // The returned vector belongs to the shared pool and is not freed by the caller. This pointer
    // is read again at the end, after longer requests, to show that growth neither moves nor
    // changes what was handed out earlier.
    const float* small = UnitVector_bn(2, 5);
    EXPECT_EQ(Floats(small, small + 5), (Floats{0, 0, 1, 0, 0}));
    const float* large = UnitVector_bn(0, 100);
    Floats expected(100, 0.0f);
    expected[0] = 1;
    EXPECT_EQ(Floats(large, large + 100), expected);
    const float* last = UnitVector_bn(99, 100);
    EXPECT_EQ(last[99], 1.0f);
    EXPECT_EQ(last[0], 0.0f);
    EXPECT_EQ(Floats(small, small + 5), (Floats{0, 0, 1, 0, 0}));
}

TEST_F(ProbUtilsTest, UnitVectorOfABadStateIsStillReadable) {
    ExpectInternalErrors(2);
    ScriptAnswers({DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Proceed});
    // A negative state has no place for the 1, so the caller who proceeds gets zeros of the length
    // asked for.
    const float* negative = UnitVector_bn(-1, 3);
    EXPECT_EQ(Floats(negative, negative + 3), Floats(3, 0.0f));
    const float* beyond = UnitVector_bn(40, 3);  // the count is lengthened to reach the 1
    EXPECT_EQ(Floats(beyond, beyond + 3), Floats(3, 0.0f));
    EXPECT_EQ(beyond[40], 1.0f);
}

TEST_F(ProbUtilsTest, OnesAndZerosAreAtLeastAsLongAsAsked) {
    const float* ones5 = OnesVector_bn(5);
    const float* zeros10 = zerofloats_bn(10);
    const float* ones300 = OnesVector_bn(300);
    const float* zeros5000 = zerofloats_bn(5000);
    EXPECT_EQ(Floats(ones300, ones300 + 300), Floats(300, 1.0f));
    EXPECT_EQ(Floats(zeros5000, zeros5000 + 5000), Floats(5000, 0.0f));
    // Earlier vectors stay readable after growth.
    EXPECT_EQ(Floats(ones5, ones5 + 5), Floats(5, 1.0f));
    EXPECT_EQ(Floats(zeros10, zeros10 + 10), Floats(10, 0.0f));
    // A shorter request is served from the longest vector so far, so the very same pointer comes
    // back.
    EXPECT_EQ(zerofloats_bn(200), zeros5000);
}

// ---- Normalising ----

TEST_F(ProbUtilsTest, NormalizeProbsCheckedCodes) {
    // Code 0 means divided; -17 reports a missing entry, -16 an impossible one and -20 a zero sum.
    // The entries stay unchanged on each refusal. {U, X} gives -16 and not -17 because X, the last
    // entry, is met first.
    const CodeCase cases[] = {
        {{1, 3}, 0, {0.25f, 0.75f}},
        {{0.2f, U}, -17, {0.2f, U}},
        {{X, 0.2f}, -16, {X, 0.2f}},
        {{U, X}, -16, {U, X}},  // summed from the last entry
        {{0, 0}, -20, {0, 0}},
    };
    // Runs parallel to the cases, so a new case needs its sum here too. A marker makes the
    // reported sum 1, while a zero sum is reported as 0.
    const double sums[] = {4, 1, 1, 1, 0};
    for (const CodeCase& c : cases) {
        Floats vec = c.vec;
        // A start value that no case expects shows whether the function really wrote the sum.
        double sum = -1;
        EXPECT_EQ(NormalizeProbsChecked_bn(vec.data(), 2, &sum), c.code) << "case " << &c - cases;
        EXPECT_EQ(sum, sums[&c - cases]);
        EXPECT_EQ(vec, c.expected);
    }
}

TEST_F(ProbUtilsTest, NormalizeProbsCheckedAtAnotherNegative) {
    ExpectInternalErrors(2);
    Floats vec = {-0.5f, 0.5f};
    double sum = 0;
    EXPECT_EQ(NormalizeProbsChecked_bn(vec.data(), 2, &sum), -1);
    EXPECT_EQ(sum, 1);
    // After the answer Proceed the negative entry is left out of the sum but still divided by it:
    // the sum is 0.5, so -0.5 becomes -1 and 0.5 becomes 1. These results also show that the
    // first, refused call left the vector alone.
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    EXPECT_EQ(NormalizeProbsChecked_bn(vec.data(), 2, &sum), 0);
    EXPECT_EQ(sum, 0.5);
    EXPECT_EQ(vec, (Floats{-1, 1}));
}

TEST_F(ProbUtilsTest, NormalizeBySumAndByMax) {
    Floats vec = {1, 3};
    double out = 0;
    NormalizeBySum_bn(vec.data(), 2, &out);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(vec, (Floats{0.25f, 0.75f}));
    vec = {1, 4, 2};
    NormalizeByMax_bn(vec.data(), 3, &out);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(vec, (Floats{0.25f, 1, 0.5f}));
    // The maximum never falls below 0, so a vector of negatives reports 0 and is not divided.
    vec = {-1, -2};
    NormalizeByMax_bn(vec.data(), 2, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(vec, (Floats{-1, -2}));
}

// A single nonzero entry must be the maximum and becomes 1. Among several, only a value a rounding
// step above 1 is cut to 1; 1.2 is too far off and stays.
TEST_F(ProbUtilsTest, FixMaxBeliefs) {
    Floats lone = {0, 0.7f, 0};
    FixMaxBeliefs_bn(lone.data(), 3);
    EXPECT_EQ(lone, (Floats{0, 1, 0}));
    Floats over = {1.2f, 0.5f, 1.0000001f, 0};
    FixMaxBeliefs_bn(over.data(), 4);
    EXPECT_EQ(over, (Floats{1.2f, 0.5f, 1, 0}));
}

// ---- Tests ----

TEST_F(ProbUtilsTest, VectorTests) {
    Floats a = {0.5f, 0.5f};
    Floats b = {0.5f, 0.5000005f};  // 1e-6 apart
    Floats c = {0.5f, 0.500002f};  // 4e-6 apart
    EXPECT_TRUE(SameProbVector_bn(a.data(), b.data(), 2));
    EXPECT_FALSE(SameProbVector_bn(a.data(), c.data(), 2));
    EXPECT_TRUE(SameProbVector_bn(nullptr, nullptr, 2));
    EXPECT_FALSE(SameProbVector_bn(a.data(), nullptr, 2));

    // Supports are the positions of nonzero entries: 0 and 2 here, 2 for single, 1 for other. Only
    // sets without a common position are disjoint.
    Floats onezero = {0.3f, 0, 0.7f};
    Floats single = {0, 0, 0.4f};
    Floats other = {0, 0.9f, 0};
    EXPECT_TRUE(HasNoZero_bn(a.data(), 2));
    EXPECT_FALSE(HasNoZero_bn(onezero.data(), 3));
    EXPECT_TRUE(HasOneNonzero_bn(single.data(), 3));
    EXPECT_FALSE(HasOneNonzero_bn(onezero.data(), 3));
    EXPECT_TRUE(SupportsDisjoint_bn(single.data(), other.data(), 3));
    EXPECT_FALSE(SupportsDisjoint_bn(onezero.data(), single.data(), 3));
    EXPECT_EQ(FirstNonzero_bn(single.data(), 3), 2);

    ExpectInternalErrors(1);
    Floats zeros(3, 0.0f);
    // The 0 returned for an all-zero vector is also a valid state, so the internal error is the
    // only sign that nothing was found.
    EXPECT_EQ(FirstNonzero_bn(zeros.data(), 3), 0);
}

TEST_F(ProbUtilsTest, CertainState) {
    struct Case {
        Floats vec;
        int32_t state;
        // What the call adds to the caller's counter: 1 when more than one state is certain,
        // however many there are.
        int32_t extra;
    };
    const Case cases[] = {
        {{0, 1, 0}, 1, 0},
        {{1, 1}, 0, 1},
        {{0.5f, 0.5f}, UNDEF_STATE, 0},
        {{0.99999904632568359f, 0}, 0, 0},  // exactly 1 - 2^-20
        {{0.999999f, 0}, UNDEF_STATE, 0},
        {{1, 1, 1}, 0, 1},  // a second certain state counts once
    };
    for (const Case& c : cases) {
        // Starting at 10 shows that the function adds to the counter and does not reset it.
        int32_t count = 10;
        EXPECT_EQ(CertainState_bn(c.vec.data(), static_cast<int32_t>(c.vec.size()), &count), c.state);
        EXPECT_EQ(count, 10 + c.extra);
    }
}

// ---- Drawing ----

TEST_F(ProbUtilsTest, SampleCumulativeNeverLandsOnAnEmptyStep) {
    // In a cumulative vector a state's probability is its rise over the entry before. States 0 and
    // 1 have no rise here and must never be drawn.
    Floats vec = {0, 0, 1};
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(SampleCumulative_bn(vec.data(), 3), 2);

    // Long enough for the halving search: steps only at 10 and 20.
    Floats longvec(25, 1.0f);
    // Gives ten entries of 0, ten of 0.5 and five of 1. The rises of 0.5 at 10 and 20 share the
    // draws equally, and the flat states 21 to 24 must never come up.
    std::fill(longvec.begin(), longvec.begin() + 10, 0.0f);
    std::fill(longvec.begin() + 10, longvec.begin() + 20, 0.5f);
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        int32_t st = SampleCumulative_bn(longvec.data(), 25);
        ASSERT_TRUE(st == 10 || st == 20) << st;
        ++counts[st == 20];
    }
    // The allowance of 200 is over six standard deviations, about 32 for 4000 even draws.
    EXPECT_NEAR(counts[0], 2000, 200);

    // A vector that never rises has no state to give, which is reported as -1.
    Floats none = {0, 0};
    EXPECT_EQ(SampleCumulative_bn(none.data(), 2), -1);
}

TEST_F(ProbUtilsTest, SampleStateFollowsTheProbabilities) {
    // These are plain probabilities, not cumulative ones. The 0.8 left over goes to state 2
    // although its own entry is 0, which makes about 4000 of the 5000 draws.
    Floats vec = {0.1f, 0.1f, 0};  // sums short: the rest falls to the last state
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 5000; ++i)
        ++counts[SampleState_bn(vec.data(), 3)];
    EXPECT_NEAR(counts[0], 500, 100);
    EXPECT_NEAR(counts[1], 500, 100);
    EXPECT_NEAR(counts[2], 4000, 150);
}

// ---- Argument check ----

TEST_F(ProbUtilsTest, CheckProbVectorArg) {
    // A row of zeros is accepted as an argument, although ProbVectorFlags_bn flags a zero sum.
    Floats zeros(3, 0.0f);
    EXPECT_TRUE(CheckProbVectorArg_bn(zeros.data(), 3));
    Floats good = {0.25f, 0.75f};
    EXPECT_TRUE(CheckProbVectorArg_bn(good.data(), 2));
    // Has to stand before the failing check, which leaves a report behind.
    EXPECT_EQ(lasterror_sy(env), nullptr);

    Floats negative = {1.5f, -0.5f};
    EXPECT_FALSE(CheckProbVectorArg_bn(negative.data(), 2));
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5133);
    // The message is a fixed opening followed by the same phrases that ProbFlagsText_bn gives for
    // 0x490.
    EXPECT_STREQ(report->text,
                 "passed probability vector has a negative probability, has a probability greater "
                 "than 1, sum of probabilities isn't 1 (100%)");
}

}  // namespace
