// Node equation text to `pfunc` and back: the probability form "P (x | a, b) = expression"
// read here, the function form "x (a, b) = expression" handed to the definition parser, and
// the head of a node's equation written for its present inputs.
#pragma once

#include <cstddef>
#include <cstdint>

struct CharBuf;
struct bnode;
struct eqncontext;
struct pfunc;
struct rept;

// Reads a node equation against the input-variable records of VarInfos_pz (the node's own
// record last). Returns NULL or the first report above severity 4, whose position is the
// offset in text where reading stopped; on failure *parsed is NULL. *parsed is a new
// record the caller frees with FreePFunc. *end (always written) is where
// reading stopped; what follows the equation is the caller's to judge.
rept* ParseProbEquation_pz(const char* text, eqncontext* context, pfunc** parsed, const char** end);

// Writes the equation's text into buf and returns its length, or -1 when the text and its
// NUL do not fit in len bytes. A NULL pfunc writes "" and returns 0.
int64_t PrintProbEquation_pz(const pfunc* pf, const eqncontext* context, char* buf, size_t len);

// Appends the head of the node's equation for its present inputs: with letter 'P' or 'p'
// "P (x | in1, in2)", with any other letter "x (in1, in2)".
void WriteEqnHeader_pz(const bnode* node, char letter, CharBuf* buf);
