// Probabilities as the short texts of the node displays. The two shared number formats
// are copies of the default format made at static initialisation; callers copy them
// before adjusting. Every text goes into a caller's buffer of stated size, never past it.
#pragma once

#include <cstddef>

#include "Basic/NumText.h"

struct bnode;

// Percentages: fixed notation, at most 4 characters, right-aligned in 4, trailing zeros
// kept; the significant digits are set per call.
extern numformat_sy probpercentformat_bn;
// Beliefs and expected utilities: 24 digits in mixed notation, trailing zeros kept,
// right-aligned; the character limit and width are set per call.
extern numformat_sy beliefformat_bn;

// Fills both formats from the default number format.
void InitProbFormats_bn();

// p as a percentage in a field of 4 characters with `digits` significant digits ("" when
// the node has no beliefs): 45.7, 5.00, 0.50, .050, .005, "   0", and " 0 +" for what is
// too small to show. Written into buf of bufsize bytes; returns buf.
const char* ProbPercentText_bn(double p, const bnode* node, int digits, char* buf, size_t bufsize);
