// The value and cumulative routines of the built-in probability distributions. Each is a
// pure function of its argument vector (slot 0 the variable x, then the parameters as
// written) and writes ERROR_DBL for illegal parameters; cumulative routines give the
// probability that the variable is at most x. The registry holds them in the root context.
#pragma once

#include <cstdint>

// Continuous: density and cumulative.
void NormalDist_pz(const double* args, double* result);
void NormalDistCDF_pz(const double* args, double* result);
void LognormalDist_pz(const double* args, double* result);
void LognormalDistCDF_pz(const double* args, double* result);
void ExponentialDist_pz(const double* args, double* result);
void ExponentialDistCDF_pz(const double* args, double* result);
void GammaDist_pz(const double* args, double* result);
void GammaDistCDF_pz(const double* args, double* result);
void WeibullDist_pz(const double* args, double* result);
void WeibullDistCDF_pz(const double* args, double* result);
void UniformDist_pz(const double* args, double* result);
void UniformDistCDF_pz(const double* args, double* result);
void TriangularDist_pz(const double* args, double* result);
void TriangularDistCDF_pz(const double* args, double* result);
void Triangular3Dist_pz(const double* args, double* result);
void Triangular3DistCDF_pz(const double* args, double* result);
void BetaDist_pz(const double* args, double* result);
void BetaDistCDF_pz(const double* args, double* result);
void Beta4Dist_pz(const double* args, double* result);
void Beta4DistCDF_pz(const double* args, double* result);
void CauchyDist_pz(const double* args, double* result);
void CauchyDistCDF_pz(const double* args, double* result);
void ExtremeValueDist_pz(const double* args, double* result);
void ExtremeValueDistCDF_pz(const double* args, double* result);

// Discrete: probability and cumulative.
void SingleDist_pz(const double* args, double* result);
void SingleDistCDF_pz(const double* args, double* result);
void BernoulliDist_pz(const double* args, double* result);
void BernoulliDistCDF_pz(const double* args, double* result);
void DiscUniformDist_pz(const double* args, double* result);
void DiscUniformDistCDF_pz(const double* args, double* result);
void BinomialDist_pz(const double* args, double* result);
void BinomialDistCDF_pz(const double* args, double* result);
void PoissonDist_pz(const double* args, double* result);
void PoissonDistCDF_pz(const double* args, double* result);
void HypergeometricDist_pz(const double* args, double* result);
void NegBinomialDist_pz(const double* args, double* result);
void NegBinomialDistCDF_pz(const double* args, double* result);
void GeometricDist_pz(const double* args, double* result);
void GeometricDistCDF_pz(const double* args, double* result);

// Any number of arguments, no cumulative routine.
void NoisyOrDist_pz(int32_t count, const double* args, double* result);
void NoisyAndDist_pz(int32_t count, const double* args, double* result);
// Shows -2513, -2514 or -2515 for a malformed call.
void NoisyMaxTableDist_pz(int32_t count, const double* args, double* result);
// Always -2548 and the error value: only its interval probabilities are defined.
void NoisySumTableDist_pz(int32_t count, const double* args, double* result);
