// Bounded maximisation of a real function of n doubles by the downhill simplex method in
// its maximising form, restarted around the best vertex until two converged results
// agree. A simplex is n + 1 vertices of n doubles with one value per vertex; a box is a
// lower and an upper array of n doubles (inclusive). Every routine adds the evaluations it
// makes to the caller's counter; nothing allocates inside the search loop.
#pragma once

#include <cstdint>

// The function maximised: it reads n doubles.
using simplexfunc_pz = double (*)(const double* point);

// A simplex of dimension n: n + 1 vertices (each n doubles) returned, their n + 1 values in
// *values. Both are freed by FreeSimplex_pz.
double** NewSimplex_pz(int32_t n, double** values);
void FreeSimplex_pz(double** simplex, double* values, int32_t n);

// 0 after convergence (two converged results agreeing within ftol), -1 when the counter
// reached maxevals (or an assertion failed). Vertex 0 and values[0] then hold the best
// point and its value.
int32_t MaximizeFunction_pz(double** simplex, double* values, int32_t n, double ftol, simplexfunc_pz f,
                            const double* lower, const double* upper, int32_t maxevals, int32_t* counter);
// The worst vertex w reflected through the centroid of the others, scaled by factor: a
// point outside the box is worth NEG_INFINITY_DBL without an evaluation; a better point
// replaces w (and the column sums follow). The trial point's value.
double SimplexTry_pz(double** simplex, double* values, double* colsums, int32_t n, simplexfunc_pz f,
                     const double* lower, const double* upper, int32_t worst, int32_t* counter, double* scratch,
                     double factor);
bool SimplexConverged_pz(double a, double b, double ftol);
// A missing bound array means no bound on that side.
bool InBox_pz(const double* point, const double* lower, const double* upper, int32_t n);
// Vertex 0 the lower corner, vertex i the lower corner with coordinate i - 1 at its upper
// bound. True when every value is exactly 0. The counter grows by n.
bool SimplexFromCorner_pz(const double* lower, const double* upper, int32_t n, simplexfunc_pz f,
                          int32_t* counter, double** simplex, double* values);
// Every vertex at the point (which may be one of the vertices), vertex i moved a third of
// the box's width along coordinate i - 1, upwards unless that leaves the box. The counter
// grows by n.
void SimplexAround_pz(const double* point, const double* lower, const double* upper, int32_t n,
                      simplexfunc_pz f, int32_t* counter, double** simplex, double* values);
// 0 when a simplex with some nonzero value is set up, from the corners or around one of
// `tries` random points with a positive value; -1 when none was found.
int32_t StartSimplex_pz(const double* lower, const double* upper, int32_t n, simplexfunc_pz f, int32_t tries,
                        int32_t* counter, double** simplex, double* values);
