// Rows of a table that are all exactly 0 (a row is the run of the last node's states for
// one configuration of the others): finding them and making them uniform. A row holding
// any other cell, a marker included, is never touched.
#pragma once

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
