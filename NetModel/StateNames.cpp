// The standard state-name lists, registered in a NULL-ended table at module start, and the
// boolean state words. The lists are static storage: a variable shares one by reference,
// and every free and rename must first ask IsStandardNames_bn.
#include "NetModel/StateNames.h"

#include <cctype>
#include <cstring>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {

// The lists hold literals; variables see them as char** and never write through them.
const char* s_names[] = {"s0",  "s1",  "s2",  "s3",  "s4",  "s5",  "s6",  "s7",  "s8",  "s9", "s10",
                         "s11", "s12", "s13", "s14", "s15", "s16", "s17", "s18", "s19", "s20"};
const char* S_names[] = {"S0",  "S1",  "S2",  "S3",  "S4",  "S5",  "S6",  "S7",  "S8",  "S9", "S10",
                         "S11", "S12", "S13", "S14", "S15", "S16", "S17", "S18", "S19", "S20"};
const char* state_names[] = {"state0",  "state1",  "state2",  "state3",  "state4",  "state5",
                             "state6",  "state7",  "state8",  "state9",  "state10", "state11",
                             "state12", "state13", "state14", "state15", "state16", "state17",
                             "state18", "state19", "state20"};
const char* State_names[] = {"State0",  "State1",  "State2",  "State3",  "State4",  "State5",
                             "State6",  "State7",  "State8",  "State9",  "State10", "State11",
                             "State12", "State13", "State14", "State15", "State16", "State17",
                             "State18", "State19", "State20"};
const char* true_false[] = {"true", "false"};
const char* True_False[] = {"True", "False"};
const char* T_F[] = {"T", "F"};
const char* false_true[] = {"false", "true"};
const char* False_True[] = {"False", "True"};
const char* F_T[] = {"F", "T"};
const char* faulty_okay[] = {"faulty", "okay"};
const char* Faulty_Okay[] = {"Faulty", "Okay"};
const char* okay_faulty[] = {"okay", "faulty"};
const char* Okay_Faulty[] = {"Okay", "Faulty"};
const char* yes_no[] = {"yes", "no"};
const char* Yes_No[] = {"Yes", "No"};
const char* no_yes[] = {"no", "yes"};
const char* No_Yes[] = {"No", "Yes"};
const char* on_off[] = {"on", "off"};
const char* On_Off[] = {"On", "Off"};
const char* off_on[] = {"off", "on"};
const char* Off_On[] = {"Off", "On"};
const char* present_absent[] = {"present", "absent"};
const char* Present_Absent[] = {"Present", "Absent"};
const char* low_medium_high[] = {"low", "medium", "high"};
const char* Low_Medium_High[] = {"Low", "Medium", "High"};
const char* five_levels[] = {"very_low", "low", "medium", "high", "very_high"};
const char* Five_Levels[] = {"Very_low", "Low", "Medium", "High", "Very_high"};
const char* absent_present[] = {"absent", "present"};
const char* Absent_Present[] = {"Absent", "Present"};

// A list carries no end mark, so its length travels with it; HeadEquals needs the length to refuse
// an array longer than the list before it reads past the last name.
struct standardlist {
    const char* const* names;
    int32_t length;
};

// Registration order decides which list UseStandardNames_bn finds first.
const standardlist standardlists[NUM_STANDARD_NAME_LISTS] = {
    {s_names, 21},        {S_names, 21},        {state_names, 21},    {State_names, 21},
    {s_names + 1, 20},    {S_names + 1, 20},    {state_names + 1, 20}, {State_names + 1, 20},
    {true_false, 2},      {True_False, 2},      {T_F, 2},             {false_true, 2},
    {False_True, 2},      {F_T, 2},             {faulty_okay, 2},     {Faulty_Okay, 2},
    {okay_faulty, 2},     {Okay_Faulty, 2},     {yes_no, 2},          {Yes_No, 2},
    {no_yes, 2},          {No_Yes, 2},          {on_off, 2},          {On_Off, 2},
    {off_on, 2},          {Off_On, 2},          {present_absent, 2},  {Present_Absent, 2},
    {low_medium_high, 3}, {Low_Medium_High, 3}, {five_levels, 5},     {Five_Levels, 5},
    {absent_present, 2},  {Absent_Present, 2},
};

// The registry: room for 36 entries, ended by a NULL list.
constexpr int REGISTRY_ROOM = 36;
// The 34 standard lists leave two entries NULL after a start, so the walk in UseStandardNames_bn
// meets a NULL list before the array ends. A list added to the table must leave at least one such
// entry.
standardlist registry[REGISTRY_ROOM] = {};

char** AsNames(const char* const* list) {
    return const_cast<char**>(list);
}

bool IsMarker(char* const* names) {
    return isblockmarker_ut(names);
}

// Only the first `count` names must agree, so a short array can match a longer list. The names s0,
// s1, s2 match the head of the 21-name s_names; s1, s2 fail there and match the entry that begins
// at s_names + 1.
bool HeadEquals(const standardlist& list, char* const* names, int32_t count) {
    if (list.length < count) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Each read list is held against every standard one: most differ at a first letter.
        if (list.names[i] && names[i] && list.names[i][0] != names[i][0]) return false;
        if (!streql(list.names[i], names[i])) return false;
    }
    return true;
}

// Negative words sit at even indexes, each followed by the positive word of its pair.
// BooleanWordCode_bn derives its codes from these positions, so words may be added only as whole
// pairs, in this order.
const char* const booleanwords[10] = {"false", "true", "f", "t", "no", "yes", "off", "on", "absent", "present"};
constexpr size_t BOOLEAN_NAME_LIMIT = 32;

}  // namespace

char** StateNumNames_bn = nullptr;
char** SNumNames_bn = nullptr;
char** TrueFalseNames_bn = nullptr;
char** FTNames_bn = nullptr;

void InitVariables_bn(bool start) {
    // Clearing comes before the test of `start`, so a stop leaves an empty registry and a repeated
    // start builds the same one again.
    for (standardlist& entry : registry) entry = {nullptr, 0};
    StateNumNames_bn = SNumNames_bn = TrueFalseNames_bn = FTNames_bn = nullptr;
    if (!start) return;
    for (int i = 0; i < NUM_STANDARD_NAME_LISTS; ++i) registry[i] = standardlists[i];
    // The indexes are places in standardlists: 0 is s_names, 2 state_names, 8 true_false and 13
    // F_T. An entry inserted ahead of any of them shifts these numbers too.
    SNumNames_bn = AsNames(standardlists[0].names);
    StateNumNames_bn = AsNames(standardlists[2].names);
    TrueFalseNames_bn = AsNames(standardlists[8].names);
    FTNames_bn = AsNames(standardlists[13].names);
}

// Asked of the static table itself, so a list is never freed even outside start and stop.
bool IsStandardNames_bn(char* const* names) {
    // Addresses are compared, not words. A separately allocated array holding "yes" and "no" is
    // not standard, and s_names + 1 passes only because it is an entry of its own.
    if (!names) return false;
    for (const standardlist& list : standardlists)
        if (static_cast<const void*>(list.names) == static_cast<const void*>(names)) return true;
    return false;
}

// The mode decides who owns the result. After mode 0 it may be a shared list, so it must be
// released through FreeStateNames_bn. After mode 1 a non-standard array comes back as the same
// pointer, so the caller must not free the source as well.
char** CopyStateNames_bn(char** names, int32_t numstates, int mode) {
    if (ASSERT_GIVES_UP_SY(numstates >= 0)) return nullptr;
    if (!names || static_cast<void*>(names) == UNDEF_PTR) {
        // Mode 0 hands the NULL or the marker back unchanged. The other modes give an array with
        // one NULL name per state, ready to be filled in, or NULL when there are no states.
        if (mode == 0 || numstates == 0) return mode == 0 ? names : nullptr;
        return static_cast<char**>(newzeromem_ut(static_cast<size_t>(numstates), sizeof(char*)));
    }
    const bool standard = IsStandardNames_bn(names);
    if (mode == 2) return copystrs_ut(names, numstates);
    if (mode == 0) return standard ? names : copystrs_ut(names, numstates);
    return standard ? copystrs_ut(names, numstates) : names;
}

bool FreeStateNames_bn(char** names, int32_t count) {
    // The standard test must come first: the shared lists are static storage holding literals, and
    // freestrs_ut would try to release both.
    if (IsStandardNames_bn(names)) return true;
    freestrs_ut(names, count);
    return false;
}

// The call consumes `names`: it may be freed here, so the caller must go on with the returned
// pointer only. Markers and lists already shared pass straight through, which makes a second call
// harmless.
char** UseStandardNames_bn(char** names, int32_t count) {
    if (!names || IsMarker(names) || IsStandardNames_bn(names)) return names;
    bool allnull = true;
    for (int32_t i = 0; i < count && allnull; ++i) allnull = names[i] == nullptr;
    // With no count the loop above never runs and there is nothing to keep, so the array goes
    // either way. A negative count is raised to 0 so that freestrs_ut is not given a negative
    // length.
    if (count <= 0 || allnull) {
        freestrs_ut(names, count < 0 ? 0 : count);
        return nullptr;
    }
    // The registry is searched rather than standardlists, so before module start and after stop no
    // list is found and the caller keeps its own array.
    for (const standardlist& list : registry) {
        if (!list.names) break;
        if (HeadEquals(list, names, count)) {
            freestrs_ut(names, count);
            return AsNames(list.names);
        }
    }
    return names;
}

char** PrivateStateNames_bn(char** names, int32_t count) {
    return IsStandardNames_bn(names) ? copystrs_ut(names, count) : names;
}

int BooleanWordCode_bn(const char* name) {
    if (!name || std::strlen(name) >= BOOLEAN_NAME_LIMIT) return 0;
    // Odd index i gives i, and even index i gives -(i + 1), so the two words of a pair differ only
    // in sign: "yes" at 5 gives 5 and "no" at 4 gives -5. The added 1 keeps "false" at index 0
    // from giving 0, the answer for no match. Case is ignored.
    for (int i = 0; i < 10; ++i)
        if (streqli(name, booleanwords[i])) return i % 2 ? i : -(i + 1);
    return 0;
}

// The caller must pass an array of at least two names, since no count is given and both are read.
// *positivefirst is written only when the answer is true.
bool IsBooleanStates_bn(char* const* names, bool* positivefirst) {
    if (!names || IsMarker(names)) return false;
    const int first = BooleanWordCode_bn(names[0]);
    // The codes must be exact opposites, so words of different pairs fail: "true" and "no" give 1
    // and -5. For "false", "true" the codes are -1 and 1, and the first is not positive.
    if (first == 0 || BooleanWordCode_bn(names[1]) != -first) return false;
    if (positivefirst) *positivefirst = first > 0;
    return true;
}
