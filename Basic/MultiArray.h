// Multi-dimensional walks: one or two arrays of cells visited in lock step over an
// n-dimensional index space (last dimension fastest), each array with its own signed byte
// step per dimension. For a consistent walk span[i] == (dimsizes[i] - 1) * step[i].
#pragma once

#include <cstddef>
#include <cstdint>

using indextype = int32_t;

// The walk state: one process-wide set, set up by the caller right before each walk.
// The per-dimension arrays are owned here; they only grow, so a walk never allocates.
extern int numdimns_ar;
extern int* counters_ar;    // the odometer: current index in each dimension
extern int* dimsizes_ar;    // size of each dimension
extern ptrdiff_t* step1_ar; // array 1: bytes added when a counter goes up by one
extern ptrdiff_t* span1_ar; //          bytes subtracted when it wraps to 0
extern ptrdiff_t* step2_ar; // array 2
extern ptrdiff_t* span2_ar;
extern ptrdiff_t* step3_ar; // the arg-max records (maxsettings)
extern ptrdiff_t* span3_ar;

// Sets the number of dimensions and makes each array hold n entries (contents are not
// kept when an array grows). 0 frees all of them.
void setnumdimns_ar(int n);
// Zeroes the counters of dimensions d .. n-1.
void resetcounters_ar(int d);

// Bytes an array must hold for a walk over the first k dimensions: elsize + sum of spans.
ptrdiff_t space_size1(int k, size_t elsize);
ptrdiff_t space_size2(int k, size_t elsize);
ptrdiff_t space_size3(int k, size_t elsize);

// Every walk below visits no cell when some dimension has size 0 (its outputs stay as they
// were). Reducing walks split the dimensions: the last `numinner` are inner, the others
// outer; one cell of array 2 (and one record of maxsettings) belongs to each outer
// configuration, and array 2 moves only along outer dimensions.

// Copies each element of `elsize` bytes from arr1 to arr2 (both move on every dimension).
void copy_ar(const void* arr1, void* arr2, size_t elsize);
// Copies the one element `value` to every element of arr1.
void fill_ar(void* arr1, const void* value, size_t elsize);

// arr2 cell = sum (in double) of the inner cells of arr1.
void suminner_ar(const float* arr1, float* arr2, int numinner);
// The sum of `count` cells in order, or -1 when one of them is negative or NaN.
double celltotal_ar(const float* cells, int64_t count);
// Every inner cell of arr1 += the arr2 cell (a block under 0 is skipped).
void addouter_ar(float* arr1, const float* arr2, int numinner);
// Every inner cell of arr1 *= the arr2 cell: 0 clears the block, 1 leaves it, zero cells stay.
void multouter_ar(float* arr1, const float* arr2, int numinner);
// Every inner cell of arr1 /= the arr2 cell: 1 leaves the block, zero cells stay. Under a
// divisor of 0 every cell must be 0; at the first one that is not, the walk stops and
// returns non-zero, leaving the remaining cells as they were. 0 when the walk completed.
int divouter_ar(float* arr1, const float* arr2, int numinner);
// arr2 cell (when arr2 is given) = largest inner cell; the maxsettings record (when given)
// = the inner indices of the first cell holding it, in dimension order.
void maxinner_ar(const float* arr1, float* arr2, indextype* maxsettings, int numinner);

// Walks arr1 over all dimensions and writes into each cell the counter of dimension
// n - k + j, j being the number of outer configurations (of the first n - k dimensions)
// completed before the current one. The caller arranges exactly k outer configurations;
// the walk stops after the k-th.
void selectinner_ar(indextype* arr1, int k);

// Walks arr1 summing cells (in double) until the running sum reaches the threshold; returns
// the byte offset of array 2 at that cell divided by 4 (the row-major index when array 2
// is a contiguous float table) and stores the cell's address in *where (when given).
// -1 when the total stays below the threshold; *where is then left alone.
ptrdiff_t cumsearch_ar(const float* arr1, double threshold, const float** where);

// ---- Walks by runs ----
// Array 1 is a contiguous table over dimensions grouped in runs (sizes given outermost
// first); array 2 a contiguous table over the runs marked shared, in the same order. The
// walks need no walk state: a run is one dimension of its size. Up to 16 runs, multiplying
// and setting touch nothing but the two arrays, and so does a sum given its offsets, so
// that other threads may walk other tables meanwhile.

// Every cell of array 1 times its array-2 cell, as multouter_ar.
void multruns_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared);
// multruns_ar in parts: what the `count` cells of a whole array 2 are as factors, looked at
// once, and a part of array 1 times its part of array 2 given that answer (a part's
// factors are then of the same kind or a narrower one, which the answer's product covers
// bit for bit). The answers for the parts of an array 2 join by their largest, the kind
// that covers them all.
int runfactors_ar(const float* arr2, int64_t count);
void multrunsby_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared,
                   int factors);
// Every cell of array 1 becomes its array-2 cell, as multruns_ar makes of a table of 1s
// (a zero of either sign gives 0); array 1's old cells are not read.
void setruns_ar(float* arr1, const float* arr2, int numruns, const int64_t* sizes, const bool* shared);
// Array 2 = the sums of array 1 over the runs not shared, in double: each array-2 cell
// adds its cells in walk order, except that where the last run is not shared, a row of
// eight or more of its cells adds the sum of four interleaved parts (cells c % 4 == 0..3 of
// its whole groups of four, joined as (p0 + p1) + (p2 + p3)), then its other cells one by
// one. False, with nothing written, when memory for the walk can't be had. `total` (when
// given) gets the sum of array 2's cells as written, in double, or -1 when one of them is
// negative or NaN (or none was written).
// `offsets`, when given, has room for runoffsetcount_ar's count of the walk's offsets (else
// the walk keeps its own, shared by all sums).
bool sumruns_ar(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const bool* shared,
                double* total = nullptr, int64_t* offsets = nullptr);
int64_t runoffsetcount_ar(int numruns, const int64_t* sizes, const bool* shared);
// sumruns_ar's sums over a box of a larger array 1: the box's runs have the extents
// `sizes` and steps `strides` (in cells; the last run's 1) in array 1, and array 2 is
// contiguous over the box's shared runs. `offsets` has room for runoffsetcount_ar's count
// for the box. Touches nothing but the arrays and the offsets.
void sumrunsbox_ar(const float* arr1, float* arr2, int numruns, const int64_t* sizes, const int64_t* strides,
                   const bool* shared, int64_t* offsets);

// ---- Flat float arrays ----

// Each cell of `old` becomes fresh / old in float: 0 where the old cell is 0, `marker`
// where either cell is the marker. True when every result lies within [lo, hi]. `total`
// (when given) gets the sum of the results other than the marker, in double, or -1 when
// one of them is negative or NaN.
bool ratiocells_ar(float* old, const float* fresh, int64_t count, float marker, float lo, float hi,
                   double* total = nullptr);
