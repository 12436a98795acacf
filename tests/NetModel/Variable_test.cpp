// Variables: the standard state-name lists and their sharing, boolean words, units, the
// copy, assignment, comparison and freeing of the record (leaks and double frees fail
// under the sanitizers), value ranges, values in states and the merge into a Value.
#include "NetModel/Variable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/StateNames.h"
#include "NetModel/Units.h"
#include "NetModel/Value.h"
#include "support/EnvFixture.h"

namespace {

// Switches the variable and units modules on around each test, in the opposite order when
// switching off. The helpers build the heap arrays that a Variable or the name functions take
// over, and turn name lists into strings for comparison.
class VariableTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitVariables_bn(true);
        InitUnits_bn(true);
    }
    void TearDown() override {
        InitUnits_bn(false);
        InitVariables_bn(false);
        EnvFixture::TearDown();
    }
    // A private array of names (NULL entries where nullptr is given).
    static char** Names(std::vector<const char*> names) {
        // The array has no terminator, so its length has to travel with it as a separate count.
        char** array = newarray_ut<char*>(names.size());
        for (size_t i = 0; i < names.size(); ++i) array[i] = names[i] ? newstr_ut(names[i]) : nullptr;
        return array;
    }
    // The result is meant to be stored in a Variable's levels, where FreeVariable disposes of it.
    static double* Levels(std::vector<double> values) {
        double* levels = newarray_ut<double>(values.size());
        for (size_t i = 0; i < values.size(); ++i) levels[i] = values[i];
        return levels;
    }
    // A NULL entry becomes "<null>" so that it can be told from an empty name. The list itself is
    // only read.
    static std::vector<std::string> Texts(char* const* names, int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(names[i] ? names[i] : "<null>");
        return texts;
    }
};

// ---- Standard lists ----

TEST_F(VariableTest, UseStandardNamesFindsTheFirstListWithTheSameHead) {
    struct Case {
        std::vector<const char*> names;
        std::vector<std::string> standard;  // empty: the array comes back unchanged
    };
    // A list matches when its names equal the first names of a standard list, so two names can
    // stand for the three of low, medium, high. Case matters ("Low" fails), a NULL entry prevents
    // a match, and no name may be skipped: "s0", "s2" is not the start of the s list.
    const std::vector<Case> cases = {
        {{"low", "medium"}, {"low", "medium", "high"}},
        {{"s1", "s2", "s3"}, {"s1", "s2", "s3"}},  // a tail list
        {{"state0", "state1"}, {"state0", "state1"}},
        {{"F", "T"}, {"F", "T"}},
        {{"Okay", "Faulty"}, {"Okay", "Faulty"}},
        {{"very_low", "low"}, {"very_low", "low"}},
        {{"Low", "medium"}, {}},
        {{"yes", nullptr}, {}},
        {{"s0", "s2"}, {}},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.names.size());
        char** array = Names(c.names);
        // The call takes over the array. On a match the shared list comes back and the array is no
        // longer the test's to free; without a match the same pointer returns and is freed here.
        char** result = UseStandardNames_bn(array, count);
        if (c.standard.empty()) {
            EXPECT_EQ(result, array) << c.names[0];
            freestrs_ut(result, count);
            continue;
        }
        EXPECT_TRUE(IsStandardNames_bn(result)) << c.names[0];
        // The standard list can be longer than count, so only its first count names are compared.
        EXPECT_EQ(Texts(result, count), std::vector<std::string>(c.standard.begin(), c.standard.begin() + count));
    }
    char** low = UseStandardNames_bn(Names({"low", "medium"}), 2);
    EXPECT_EQ(std::string(low[2]), "high");  // the three-name list, not a two-name copy
    // Compared by pointer, since the aim is to share one list and not merely to have equal names.
    EXPECT_EQ(UseStandardNames_bn(Names({"state0", "state1"}), 2), StateNumNames_bn);
    EXPECT_EQ(UseStandardNames_bn(Names({"F", "T"}), 2), FTNames_bn);
    EXPECT_EQ(UseStandardNames_bn(Names({"true", "false"}), 2), TrueFalseNames_bn);
    EXPECT_EQ(UseStandardNames_bn(Names({"s0"}), 1), SNumNames_bn);
}

// An array in which no entry has a name, or a count of 0, is turned into NULL. The UNDEF_PTR
// marker comes back as it is, so the difference between undefined and absent is kept, and a
// standard list is returned as itself.
TEST_F(VariableTest, UseStandardNamesDropsArraysWithoutNames) {
    EXPECT_EQ(UseStandardNames_bn(Names({nullptr, nullptr}), 2), nullptr);
    EXPECT_EQ(UseStandardNames_bn(Names({nullptr}), 0), nullptr);
    EXPECT_EQ(UseStandardNames_bn(nullptr, 3), nullptr);
    char** undefined = static_cast<char**>(UNDEF_PTR);
    EXPECT_EQ(UseStandardNames_bn(undefined, 3), undefined);
    EXPECT_EQ(UseStandardNames_bn(TrueFalseNames_bn, 2), TrueFalseNames_bn);
}

TEST_F(VariableTest, CopyStateNamesByMode) {
    char** standard = TrueFalseNames_bn;
    // Mode 0 shares a standard list and copies a private one. Mode 1 hands a private array on
    // without copying but still copies a standard one. Mode 2 copies in either case.
    EXPECT_EQ(CopyStateNames_bn(standard, 2, 0), standard);
    for (int mode : {1, 2}) {
        char** copy = CopyStateNames_bn(standard, 2, mode);
        EXPECT_NE(copy, standard);
        EXPECT_FALSE(IsStandardNames_bn(copy));
        EXPECT_EQ(Texts(copy, 2), (std::vector<std::string>{"true", "false"}));
        // False means that the list was private and has been freed; for a standard list the answer
        // is true and nothing is freed.
        EXPECT_FALSE(FreeStateNames_bn(copy, 2));
    }
    char** own = Names({"a", "b"});
    char** copy = CopyStateNames_bn(own, 2, 0);
    EXPECT_NE(copy, own);
    // The pointer is the same as before, so in mode 1 there is still only one array to free.
    EXPECT_EQ(CopyStateNames_bn(own, 2, 1), own);  // taken over
    freestrs_ut(copy, 2);
    copy = CopyStateNames_bn(own, 2, 2);
    EXPECT_NE(copy, own);
    freestrs_ut(copy, 2);
    freestrs_ut(own, 2);

    EXPECT_EQ(CopyStateNames_bn(nullptr, 3, 0), nullptr);
    // Mode 2 makes an array of NULL entries, ready to be filled in, where mode 0 just passes the
    // NULL on.
    char** zeroed = CopyStateNames_bn(nullptr, 3, 2);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(Texts(zeroed, 3), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
    freestrs_ut(zeroed, 3);
    EXPECT_EQ(CopyStateNames_bn(nullptr, 0, 1), nullptr);

    ExpectInternalErrors(1);
    // A negative count is an internal error, answered with NULL.
    EXPECT_EQ(CopyStateNames_bn(own, -1, 0), nullptr);
}

TEST_F(VariableTest, StandardListsAreNeverFreedAndPrivatisedBeforeRenaming) {
    EXPECT_TRUE(FreeStateNames_bn(StateNumNames_bn, 21));
    // Reading the last of the 21 names after the call shows that the list is still alive.
    EXPECT_EQ(std::string(StateNumNames_bn[20]), "state20");
    // Standard lists are shared, so writing a name into one would rename states elsewhere too. The
    // first call gives a copy to write into; the second finds the list already private and returns
    // it, which leaves one array to free.
    char** own = PrivateStateNames_bn(FTNames_bn, 2);
    EXPECT_NE(own, FTNames_bn);
    EXPECT_EQ(PrivateStateNames_bn(own, 2), own);
    freestrs_ut(own, 2);
}

// ---- Boolean words ----

TEST_F(VariableTest, BooleanWordCodes) {
    // The size of the code tells the pair of words and its sign tells which half: no is -5 and yes
    // is 5, so the two words of a pair add up to 0. Case is ignored, and 0 means no boolean word.
    const std::vector<std::pair<const char*, int>> cases = {
        {"false", -1}, {"TRUE", 1}, {"f", -3}, {"T", 3},      {"No", -5},  {"yes", 5},
        {"OFF", -7},   {"on", 7},   {"absent", -9}, {"Present", 9}, {"maybe", 0}, {"", 0},
        {nullptr, 0},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(BooleanWordCode_bn(name), code) << (name ? name : "NULL");
    // 4 + 28 = 32 characters: a text that merely begins with a known word gets no code.
    const std::string longtrue = "true" + std::string(28, ' ');
    EXPECT_EQ(BooleanWordCode_bn(longtrue.c_str()), 0);
}

TEST_F(VariableTest, BooleanStateLists) {
    struct Case {
        const char* first;
        const char* second;
        bool boolean;
        bool positivefirst;
    };
    // Two names are boolean only as the two halves of one pair, in either order. "yes" and "off"
    // differ in truth but come from different pairs, and "absent" twice has no positive half.
    const std::vector<Case> cases = {
        {"present", "absent", true, true}, {"absent", "absent", false, false}, {"yes", "no", true, true},
        {"Off", "On", true, false},        {"yes", "off", false, false},      {"t", "F", true, true},
        {"yes", nullptr, false, false},    {"maybe", "no", false, false},
    };
    for (const Case& c : cases) {
        char* names[2] = {const_cast<char*>(c.first), const_cast<char*>(c.second)};
        // Starts as the opposite of the expected answer, so a call that forgets to set it fails.
        // For lists that aren't boolean it is not looked at.
        bool positive = !c.positivefirst;
        EXPECT_EQ(IsBooleanStates_bn(names, &positive), c.boolean) << c.first;
        if (c.boolean) {
            EXPECT_EQ(positive, c.positivefirst) << c.first;
        }
    }
}

// ---- Units ----

TEST_F(VariableTest, UnitsNamesCopiesAndComparison) {
    units* shared = DefaultUnits_bn();
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(GetUnitsName_bn(shared), " state");
    EXPECT_STREQ(GetUnitsShortName_bn(shared), "state");
    // No units give an empty string and not NULL, so the result can be printed without a test.
    EXPECT_STREQ(GetUnitsName_bn(nullptr), "");
    EXPECT_STREQ(GetUnitsShortName_bn(nullptr), "");

    units* copy = CopyUnits_bn(shared);
    EXPECT_NE(copy, shared);
    EXPECT_STREQ(GetUnitsShortName_bn(copy), "state");
    EXPECT_EQ(CopyUnits_bn(nullptr), nullptr);

    // Both start with wrong values, so the identity conversion, factor 1 and offset 0, must really
    // be written.
    double factor = 0, offset = 1;
    EXPECT_TRUE(UnitsConversion_bn(nullptr, nullptr, &factor, &offset));
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_FALSE(UnitsConversion_bn(shared, nullptr, &factor, &offset));
    EXPECT_TRUE(SameUnits_bn(nullptr, nullptr));
    // A real record does not count as the same even as itself; of these two calls only NULL with
    // NULL matches. The function can't be used to recognise a record.
    EXPECT_FALSE(SameUnits_bn(copy, copy));

    // Starts out non-NULL so that the clearing on failure shows. The record stays reachable
    // through copy, which is what gets freed.
    units* parsed = copy;
    EXPECT_EQ(ParseUnits_bn("meters", &parsed), -1);
    EXPECT_EQ(parsed, nullptr);
    FreeUnits_bn(copy);
    FreeUnits_bn(shared);  // the shared record stays
    // Asking again must give the same pointer, so the call above cannot have released the shared
    // record.
    EXPECT_EQ(DefaultUnits_bn(), shared);
}

// ---- The record ----

TEST_F(VariableTest, CopySharesStandardNamesAndCopiesTheRest) {
    // A continuous variable with two states, hence three thresholds. Its state names are a
    // standard list and the other parts are its own, so that both kinds of ownership are copied.
    Variable from;
    from.name = newstr_ut("A");
    from.discrete = CONTINUOUS;
    from.measure = INTERVAL;
    from.numstates = 2;
    from.states = TrueFalseNames_bn;
    from.statetitles = Names({"Yes it is", nullptr});
    from.levels = Levels({0, 1, 2});

    Variable copy;
    // A NULL name means a copy of the source's name. The last argument is a copying mode as in
    // CopyStateNames_bn: 0 shares standard names.
    copy.CopyVariable(from, nullptr, 0);
    EXPECT_EQ(copy.states, from.states);
    EXPECT_NE(copy.statetitles, from.statetitles);
    EXPECT_NE(copy.levels, from.levels);
    EXPECT_NE(copy.name, from.name);
    EXPECT_TRUE(copy.SameVariable(from));

    // Each change is undone before the next, so every comparison differs in one part only.
    copy.levels[2] = 3;
    EXPECT_FALSE(copy.SameVariable(from));
    copy.levels[2] = 2;
    freemem_ut(copy.statetitles[0]);
    copy.statetitles[0] = nullptr;
    EXPECT_FALSE(copy.SameVariable(from));
    copy.statetitles[0] = newstr_ut("Yes it is");

    Variable renamed;
    // The new record takes over the name passed in. Mode 2 gives it state names of its own
    // although the source uses a standard list.
    renamed.CopyVariable(from, newstr_ut("B"), 2);
    EXPECT_NE(renamed.states, from.states);
    EXPECT_FALSE(renamed.SameVariable(from));  // other name

    // Assigning over a live record replaces only the parts that differ.
    Variable target;
    // The source holds private state names here, so target starts with a private list, which the
    // assignment below must swap for the shared one.
    target.CopyVariable(renamed, nullptr, 0);
    double* keptlevels = target.levels;
    target.AssignVariable(from, nullptr);
    EXPECT_TRUE(target.SameVariable(from));
    EXPECT_EQ(target.states, from.states);
    // The levels get a new array even though the values were equal, so a pointer to the old one
    // must not be kept across an assignment.
    EXPECT_NE(target.levels, keptlevels);
    // A name given to the assignment is stored itself and not copied, so it belongs to target from
    // here on and is freed with it.
    char* givenname = newstr_ut("C");
    target.AssignVariable(from, givenname);
    EXPECT_EQ(target.name, givenname);

    Variable borrowed;
    borrowed.borrowed = true;
    borrowed.name = from.name;
    borrowed.states = from.states;
    borrowed.FreeVariable();  // frees nothing: from still owns its parts

    // The borrowed record is left out, as it owns nothing. Freeing also clears the name, so no
    // dangling pointer stays in the record.
    for (Variable* var : {&from, &copy, &renamed, &target}) var->FreeVariable();
    EXPECT_EQ(from.name, nullptr);
}

// A state without a name and one with an empty name count as equal, but one record with a name and
// one without are different.
TEST_F(VariableTest, SameVariableTreatsNullNamesAsEmptyAndMarkersByIdentity) {
    Variable a, b;
    a.numstates = b.numstates = 2;
    a.discrete = b.discrete = DISCRETE;
    a.states = Names({"x", nullptr});
    b.states = Names({"x", ""});
    EXPECT_TRUE(a.SameVariable(b));
    b.name = newstr_ut("b");
    EXPECT_FALSE(a.SameVariable(b));
    freemem_ut(b.name);
    b.name = nullptr;
    // NADDR is a marker with no array behind it, so it must be compared as a pointer and never
    // read. The same goes for freeing: a still holds it when it is freed below.
    a.levels = static_cast<double*>(NADDR);
    b.levels = Levels({1, 2});
    EXPECT_FALSE(a.SameVariable(b));
    a.FreeVariable();
    b.FreeVariable();
}

TEST_F(VariableTest, ValueRanges) {
    struct Case {
        const char* what;
        int32_t discrete;
        int32_t measure;
        int32_t numstates;
        std::vector<double> levels;
        double low, high;
    };
    // Without levels the range is unlimited for a continuous variable and 0 to numstates - 1 for a
    // discrete one, so 4 states give 0 to 3. Ordered levels need only their two ends, in either
    // direction. {3, 1, 2} shows the difference: as NOMINAL all values are searched, giving 1 to
    // 3, while as ORDINAL the ends 3 and 2 give 2 to 3.
    const std::vector<Case> cases = {
        {"continuous without levels", CONTINUOUS, INTERVAL, 0, {}, NEG_INFINITY_DBL, INFINITY_DBL},
        {"discrete without levels", DISCRETE, NOMINAL, 4, {}, 0, 3},
        {"descending thresholds", CONTINUOUS, INTERVAL, 2, {10, 5, 0}, 0, 10},
        {"nominal levels", DISCRETE, NOMINAL, 3, {3, 1, 2}, 1, 3},
        {"ordinal levels", DISCRETE, ORDINAL, 3, {3, 1, 2}, 2, 3},
        {"unknown discreteness", UNKNOWN_DISCRETE, RATIO, 0, {4, 8}, 4, 8},
    };
    for (const Case& c : cases) {
        Variable var;
        var.discrete = c.discrete;
        var.measure = c.measure;
        var.numstates = c.numstates;
        if (!c.levels.empty()) var.levels = Levels(c.levels);
        double low = 0, high = 0;
        var.ValueRange(&low, &high);
        EXPECT_EQ(low, c.low) << c.what;
        EXPECT_EQ(high, c.high) << c.what;
        // The two single-ended calls must agree with ValueRange in every case.
        EXPECT_EQ(var.LowestValue(), c.low) << c.what;
        EXPECT_EQ(var.HighestValue(), c.high) << c.what;
        var.FreeVariable();
    }
}

TEST_F(VariableTest, ValueInState) {
    Variable continuous;
    continuous.discrete = CONTINUOUS;
    continuous.numstates = 2;
    continuous.levels = Levels({0, 1, 2});
    // State i runs from levels[i] to levels[i + 1] with both ends included, so the shared
    // threshold 1 lies in state 0 and in state 1.
    EXPECT_TRUE(continuous.ValueInState(0, 1));
    EXPECT_TRUE(continuous.ValueInState(1, 1));
    EXPECT_FALSE(continuous.ValueInState(0, 1.5));
    EXPECT_FALSE(continuous.ValueInState(1, 2.5));
    // An undefined state or value contradicts nothing and so counts as fitting.
    EXPECT_TRUE(continuous.ValueInState(UNDEF_STATE, 7));
    EXPECT_TRUE(continuous.ValueInState(0, UNDEF_DBL));
    EXPECT_FALSE(continuous.ValueInState(2, 2));  // no such state, no read past the levels
    // The levels are now {2, 1, 0}, so state 0 runs from 2 down to 1 and takes in 1.5, which it
    // refused before.
    continuous.levels[0] = 2;
    continuous.levels[2] = 0;  // descending
    EXPECT_TRUE(continuous.ValueInState(0, 1.5));

    Variable discrete;
    discrete.discrete = DISCRETE;
    discrete.numstates = 2;
    EXPECT_TRUE(discrete.ValueInState(1, 42));  // no levels
    discrete.levels = Levels({0.5, 1.5});
    // A discrete value has to equal its level exactly here, without the small tolerance that
    // MergeStateAndValue allows.
    EXPECT_TRUE(discrete.ValueInState(1, 1.5));
    EXPECT_FALSE(discrete.ValueInState(1, 1.5000001));
    continuous.FreeVariable();
    discrete.FreeVariable();
}

TEST_F(VariableTest, InfiniteTopLevel) {
    Variable var;
    var.discrete = CONTINUOUS;
    var.numstates = 2;
    // Missing levels set no upper limit, so they count as infinite.
    EXPECT_TRUE(var.HasInfiniteTopLevel());
    var.levels = Levels({0, 1, INFINITY_DBL});
    EXPECT_TRUE(var.HasInfiniteTopLevel());
    // The entry tested is the last threshold, levels[numstates]. Either infinity will do, since
    // descending levels end in the negative one.
    var.levels[2] = NEG_INFINITY_DBL;
    EXPECT_TRUE(var.HasInfiniteTopLevel());
    var.levels[2] = 2;
    EXPECT_FALSE(var.HasInfiniteTopLevel());
    var.FreeVariable();
}

// ---- Merging a state and a value ----

class MergeTest : public VariableTest {
  protected:
    // Gives the merge tests one variable of each kind: discrete with the values 0.5 and 1.5, and
    // continuous with the ranges 0 to 10 and 10 to 20.
    void SetUp() override {
        VariableTest::SetUp();
        discrete.discrete = DISCRETE;
        discrete.numstates = 2;
        discrete.levels = Levels({0.5, 1.5});
        continuous.discrete = CONTINUOUS;
        continuous.numstates = 2;
        continuous.levels = Levels({0, 10, 20});
    }
    // Frees the records while the variable module is still switched on, and only then lets the
    // base fixture close it.
    void TearDown() override {
        discrete.FreeVariable();
        continuous.FreeVariable();
        VariableTest::TearDown();
    }
    // One weight per state, where 0 rules the state out. The Value it is stored in becomes the
    // owner.
    static float* Likelihood(std::vector<float> values) {
        float* likelihood = newarray_ut<float>(values.size());
        for (size_t i = 0; i < values.size(); ++i) likelihood[i] = values[i];
        return likelihood;
    }
    Variable discrete, continuous;
};

TEST_F(MergeTest, AStateBringsItsLevelAndAConflictingValueIsRefused) {
    Value v;
    // The result is 0 for a merge, 1 when the new value disagrees with the value held, and 2 when
    // a state is contradicted or ruled out.
    EXPECT_EQ(v.MergeStateAndValue(1, UNDEF_DBL, discrete), 0);
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(v.value, 1.5);
    // The value held is 1.5, so 1.6 is refused and changes nothing. 1.50001 is near enough to be
    // accepted, yet 1.5 stays, as the end of the test shows.
    EXPECT_EQ(v.MergeStateAndValue(UNDEF_STATE, 1.6, discrete), 1);
    EXPECT_EQ(v.MergeStateAndValue(UNDEF_STATE, 1.50001, discrete), 0);  // within 0.00002
    EXPECT_EQ(v.MergeStateAndValue(0, UNDEF_DBL, discrete), 2);
    EXPECT_EQ(v.MergeStateAndValue(1, UNDEF_DBL, discrete), 0);
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(v.value, 1.5);
}

TEST_F(MergeTest, AValueBringsItsState) {
    struct Case {
        const char* what;
        bool isdiscrete;
        double x;
        intstate state;
    };
    // The value is stored as given, even when it only comes near a level. A value that fits no
    // state is still merged and leaves the state undefined. The threshold 10 goes to the upper
    // range, state 1, although ValueInState would accept it in both.
    const std::vector<Case> cases = {
        {"discrete level", true, 0.5, 0},
        {"discrete near level", true, 1.500001, 1},
        {"discrete between levels", true, 1.0, UNDEF_STATE},
        {"interval", false, 15, 1},
        {"threshold", false, 10, 1},
        {"outside", false, 25, UNDEF_STATE},
    };
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(v.MergeStateAndValue(UNDEF_STATE, c.x, c.isdiscrete ? discrete : continuous), 0) << c.what;
        EXPECT_EQ(v.value, c.x) << c.what;
        EXPECT_EQ(v.state, c.state) << c.what;
    }
    // Without levels no state can be worked out, but the value is no conflict.
    Value none;
    Variable nolevels;
    nolevels.discrete = CONTINUOUS;
    EXPECT_EQ(none.MergeStateAndValue(UNDEF_STATE, 3, nolevels), 0);
    EXPECT_EQ(none.state, UNDEF_STATE);
}

TEST_F(MergeTest, TheLikelihoodExcludesStates) {
    Value given;
    // State 1 has weight 0, so it can't be merged in even though nothing else is known yet.
    given.likelihood = Likelihood({1, 0});
    EXPECT_EQ(given.MergeStateAndValue(1, UNDEF_DBL, discrete), 2);
    EXPECT_EQ(given.state, UNDEF_STATE);

    Value derived;
    derived.likelihood = Likelihood({0, 1});
    // 5 lies in state 0, which the likelihood rules out. The refusal must leave the value
    // undefined as well, or the later merge of 15, which lies in state 1, would meet a value
    // already held.
    EXPECT_EQ(derived.MergeStateAndValue(UNDEF_STATE, 5, continuous), 2);
    EXPECT_EQ(derived.state, UNDEF_STATE);
    EXPECT_EQ(derived.value, UNDEF_DBL);
    EXPECT_EQ(derived.MergeStateAndValue(UNDEF_STATE, 15, continuous), 0);
    EXPECT_EQ(derived.state, 1);
}

TEST_F(MergeTest, AValueOutsideTheStateHeldIsAConflict) {
    Value v;
    v.state = 0;  // a state held without a value
    // State 0 runs from 0 to 10, so 15 contradicts it while 5 fits. The code is 2 and not 1,
    // because the clash is with the state and no value was held.
    EXPECT_EQ(v.MergeStateAndValue(UNDEF_STATE, 15, continuous), 2);
    EXPECT_EQ(v.state, 0);
    EXPECT_EQ(v.value, UNDEF_DBL);
    EXPECT_EQ(v.MergeStateAndValue(UNDEF_STATE, 5, continuous), 0);
    EXPECT_EQ(v.value, 5);
}

TEST_F(MergeTest, AStateOutsideTheVariableIsRefusedWhateverTheAnswer) {
    ExpectInternalErrors(2);
    // One answer for each of the two internal errors, in order. Whether the user skips or
    // proceeds, the result has to be 2 with the state left undefined.
    ScriptAnswers({DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed});
    Value v;
    // Both states are allowed, so the refusals come from the range of states and not from the
    // likelihood.
    v.likelihood = Likelihood({1, 1});
    // 2 is one past the last state, and -4 is refused as well, although the function table check
    // accepts it as an entry.
    EXPECT_EQ(v.MergeStateAndValue(2, UNDEF_DBL, discrete), 2);
    EXPECT_EQ(v.MergeStateAndValue(-4, UNDEF_DBL, discrete), 2);
    EXPECT_EQ(v.state, UNDEF_STATE);
}

}  // namespace
