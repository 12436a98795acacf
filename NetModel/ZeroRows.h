// Rows of a table that are all exactly 0 (a row is the run of the last node's states for
// one configuration of the others): finding them and making them uniform. A row holding
// any other cell, a marker included, is never touched. Also the conversions between the
// impossible marker, the tiny real that stands for it in real function tables, all-zero
// rows and zeros. Every converter takes a NULL table and then does nothing. A row is
// named by its configuration: one state for each node but the last.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct Potential;

// Some row has every cell exactly 0; false without a table.
bool HasZeroRow(const Potential& pot);
// Every all-zero row gets the true value 1/n in each of its n cells (the cell divided by
// the factor, so that cell x factor is 1/n whatever the factor). The number of rows
// changed; 0 without a table.
int MakeZeroRowsUniform(Potential& pot);
// Every all-zero row of `numrows` rows of n floats gets x / n in each cell; the number of
// rows changed. A NULL table changes nothing.
int FillZeroRowsUniform_bn(float* table, int n, int numrows, double x);
// From the configuration given on (rows in table order), the first whose row is all zero:
// `config` is left at it and the answer is true. False when the search would wrap round
// past the last configuration (`config` is then back at all zeros), without a table, or
// for a configuration outside the potential.
bool FindZeroRowFrom(const Potential& pot, intstate* config);
// Sets every cell of the configuration's row to 0; nothing without a table or for a
// configuration outside the potential.
void ZeroRowAt(Potential& pot, const intstate* config);

// The real that an impossible result is held as in a real function table: arithmetic on it
// stays finite, and it reads back as the marker.
constexpr float TINY_IMPOSS_BN = 1e-32f;

// Cells equal to IMPOSS_FLT become TINY_IMPOSS_BN.
void ImpossToTiny_bn(float* cells, int64_t count);
// Cells equal to TINY_IMPOSS_BN become IMPOSS_FLT.
void TinyToImposs_bn(float* cells, int64_t count);
// Cells of `numrows` rows of `numstates` floats that equal IMPOSS_FLT become 0.
void ImpossToZero_bn(float* table, int32_t numstates, int64_t numrows);
// Every all-zero row of `numrows` rows of `numstates` floats becomes a row of IMPOSS_FLT.
void MarkZeroRowsImposs_bn(float* table, int32_t numstates, int64_t numrows);
