// Pure operations on the tables of deterministic nodes (their real function tables and
// states) and on the documentation fields that nets and nodes carry. Function tables hold
// one entry per parent configuration; -3 / UNDEF_FLT mark undefined cells and -4 /
// IMPOSS_FLT impossible ones.
#pragma once

#include <cstdint>

#include "Basic/Strings.h"
#include "Bn/model/Value.h"

struct bnode;

// Gives the node a state function table made from its CPT (the CPT stays): 0 when it has
// one already or now; -1 without a CPT, or (without force) when the relation is not
// deterministic or a row is not 0/1; -2 when the table can't be made. With force a row
// that is not 0/1 takes its most probable state; an all-zero row gives -4.
int FuncTableFromCPT_bn(bnode* node, bool force);
// A function table of either kind, else a parsed (again) deterministic equation.
bool HasDeterministicRelation_bn(bnode* node);

// True when the node has a real function table and no cell is UNDEF_FLT.
bool IsFuncRealsComplete_bn(const bnode* node);
// Each state becomes the float of its level (IMPOSS_FLT for -4, UNDEF_FLT for -3). 0, or
// -1 after an internal error when the node has no levels.
int RealsFromFuncStates_bn(const intstate* states, const bnode* node, float* reals);

// Documentation fields of a net or node record: title and comment owned, author and
// whochanged shared references, whenchanged, locked.
template <typename Record> void ClearDocInfo(Record& rec) {
    rec.title = nullptr;
    rec.comment = nullptr;
    rec.author = nullptr;
    rec.whochanged = nullptr;
    rec.whenchanged = 0;
    rec.locked = 0;
}

// A fresh copy of the title, of the comment only when asked (else none); the rest as it is.
template <typename Record, typename Source>
void CopyDocInfo(Record& rec, const Source& from, bool withcomment) {
    rec.title = from.title ? newstr_ut(from.title) : nullptr;
    rec.comment = withcomment && from.comment ? newstr_ut(from.comment) : nullptr;
    rec.author = from.author;
    rec.whochanged = from.whochanged;
    rec.whenchanged = from.whenchanged;
    rec.locked = from.locked;
}
