// Case files through the programming interface: the two process-wide format settings,
// writing one case of findings to a file, and reading one case of a file as findings.
// Every function runs in the interface frame and answers its failure value after a report.
#pragma once

#include <cstdint>

#include "Bn/io/CaseFileRead.h"

struct bndlist;
struct environ_pz;
struct filespec;

// Case positions besides file positions (0 or more) and NO_MORE_CASES.
constexpr int64_t FIRST_CASE = -15;
constexpr int64_t NEXT_CASE = -14;

// Set the delimiter (comma, TAB or space) or the missing-data character ('*', '?', a space
// or 0 for none); TAB, space and none need each other's setting to stay readable. Both
// answer the setting as it was before the call, also when the new one is refused.
char SetCaseFileDelimChar_pz(char newchar, environ_pz* env);
char SetMissingDataChar_pz(char newchar, environ_pz* env);

// Appends the findings of `nodes` as one case to the file, making it with a header when it
// does not exist. `id` and `count` are -1 for none. The file position of the line, or -1.
int64_t WriteCase_bn(const bndlist* nodes, filespec* file, int64_t id, double count);

// Reads the case at *caseposn (FIRST_CASE, NEXT_CASE or a position; NULL for the first) as
// the findings of `nodes` (NULL: none, only the case is read). *caseposn receives the
// position read, or NO_MORE_CASES after the last case; the ID and count read go to `id`
// and `count` when given.
void ReadCase_bn(int64_t* caseposn, filespec* file, const bndlist* nodes, int64_t* id, double* count);
