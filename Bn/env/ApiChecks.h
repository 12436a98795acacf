// Argument checks of the programming interface, one routine per kind of argument, each
// running the tests its kind calls for at the checking level in force, in a fixed order,
// and stopping at the first failure. The tests that keep memory safe (NULL, type code,
// unstarted environment, bounds) refuse at every level; below QuickCheck they are silent.
#pragma once

#include <cstdint>

#include "Basic/Error.h"
#include "Bn/env/ApiFrame.h"

struct environ_pz;
struct filespec;

// ---- Building blocks for the checks of each kind ----

// A refused argument: shows the error (from QuickCheck up) and answers false.
bool refuseargument_pz(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
// The same at every checking level, for the contents checks, which run only from a level
// whose refusals are shown.
bool refusecontents_pz(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
// One of the two, for a check that runs at any level: refusecontents_pz when `everylevel`.
bool refuse_pz(bool everylevel, int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);

// The complete check of records that have no deeper one (environment, file spec, a new
// node list); always true.
bool TrivialFullCheck_bn(const void* object);

// ---- Kinds of argument ----

// Whether the function works on a link environment's records too.
enum LinkUse_pz { LOCAL_USE_ONLY, LINK_USE_ACCEPTED };

// NULL -5100, not an environment -5139 (both logged, not shown); a link environment
// -5146 unless accepted; not fully started -5101 (logged).
bool CheckEnvironPassed_pz(const environ_pz* env, LinkUse_pz use = LOCAL_USE_ONLY);

// NULL -5103, not a file spec -5141, a file spec of a link environment -5148.
bool CheckFileSpecPassed_pz(const filespec* fs);

// NULL -5114, empty -5142 (from QuickCheck); from RegularCheck also CheckNameArg_bn.
bool CheckNamePassed_pz(const char* name);

// Every test of a legal name; a bad one is reported as -5118 with the reason.
bool CheckNameArg_bn(const char* name);

// A probability vector of `count` entries: -5133 for a vector with any flag of
// ProbVectorFlags_bn but a zero sum (an all-zero vector passes); NULL is refused with -5113.
bool CheckProbVectorArg_bn(const float* probs, int32_t count);
