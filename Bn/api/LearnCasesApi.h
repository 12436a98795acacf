// The programming interface of learning from cases: the tables of the list's nodes revised
// by the cases of a file, or by the current findings as one case (Bn/io/LearnCases).
// `updating` must be 0 and the degree a finite number.
#pragma once

#include <cstdint>

struct bndlist;
struct filespec;

void CaseFileRevisesProbs_bn(filespec* file, const bndlist* nodes, int32_t updating, double degree);
void CaseRevisesProbs_bn(const bndlist* nodes, int32_t updating, double degree);
