// Special functions for the equation library and the samplers: factorials and binomial
// coefficients, log-gamma, beta, incomplete gamma and beta, the error function and the
// standard normal density, tails and interval probabilities.
#pragma once

// Fills the factorial table 0! .. 100! (environment start). The other routines fill it
// themselves if they are called first.
void initfunctions_ut();

double lngamma_ut(double x);
double lnfactorial_ut(int n);
double factorial_ut(int n);
double binomialcoef_ut(int n, int k);
double betafunc_ut(double a, double b);

// Regularised incomplete gamma P(a, x) and Q(a, x) = 1 - P(a, x).
double incgammap_ut(double a, double x);
double incgammaq_ut(double a, double x);
// Regularised incomplete beta I_x(a, b).
double incbeta_ut(double a, double b, double x);

double erf_ut(double x);
double erfc_ut(double x);
// Chebyshev approximation of erfc, fractional error below 1.2e-7 everywhere.
double erfcc_ut(double x);

// Standard normal: density, Phi(x) - 1/2, P(Z > x) and P(a < Z < b).
double normaldensity_ut(double x);
double normalhalfcdf_ut(double x);
double normaltail_ut(double x);
double normalprob_ut(double a, double b);
