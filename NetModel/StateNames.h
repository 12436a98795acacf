// The 34 standard state-name lists that variables share by reference instead of owning
// their own arrays, and the boolean state words. The lists are static: they are never
// freed, and a variable must take a private copy before renaming one of its states.
#pragma once

#include <cstdint>

constexpr int NUM_STANDARD_NAME_LISTS = 34;

// Most states a reader of outside files (case files, foreign nets) gives a node: a "#n"
// beyond it asks for a node no table could hold.
constexpr int32_t MAX_READ_STATES_bn = 10000;

// Four lists other modules name directly (NULL outside module start and stop).
extern char** StateNumNames_bn;   // "state0" .. "state20"
extern char** SNumNames_bn;       // "s0" .. "s20"
extern char** TrueFalseNames_bn;  // "true", "false"
extern char** FTNames_bn;         // "F", "T"

// Module start registers the lists (with their lengths) and the four references; stop
// empties the registry.
void InitVariables_bn(bool start);

// True when `names` is one of the registered lists.
bool IsStandardNames_bn(char* const* names);

// Copy by mode: 0 shares a standard list and copies other arrays; 1 copies a standard
// list and takes over (returns) any other array; 2 always copies deeply. A NULL or
// UNDEF_PTR array is returned by mode 0, and a zeroed array (NULL for 0 states) otherwise.
char** CopyStateNames_bn(char** names, int32_t numstates, int mode);
// Frees names and array unless a standard list; true for a standard list.
bool FreeStateNames_bn(char** names, int32_t count);
// An all-NULL array (or count <= 0) is freed and NULL returned; an array equal to the head
// of a registered list is freed and that list returned; otherwise the array itself.
char** UseStandardNames_bn(char** names, int32_t count);
// A deep copy of a standard list; any other array itself.
char** PrivateStateNames_bn(char** names, int32_t count);

// Boolean code of a state name: true 1, t 3, yes 5, on 7, present 9 and the negated
// codes for their pair words (false -1 ... absent -9); 0 for any other name or NULL.
int BooleanWordCode_bn(const char* name);
// A two-name list of a boolean word and the other word of its pair; *positivefirst tells
// whether the first name is the positive word.
bool IsBooleanStates_bn(char* const* names, bool* positivefirst);
