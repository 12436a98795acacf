// Random numbers: a generator record holding a xoshiro256** state (filled from the seed by
// splitmix64) and the kept second deviate of the polar-method normal generator; one such
// generator serves the whole process. Uniform reals carry 53 random bits and integers below
// n are unbiased for every n, so that millions of simulated cases follow their distribution.
#pragma once

#include <cstddef>
#include <cstdint>

// randgenint_ut draws integers below this bound.
constexpr int32_t RANDGEN_INT_RANGE = 714025;

struct randgen_ut {
    uint64_t state[4]; // xoshiro256** state; never all zero
    int32_t havenormal;
    double keptnormal;
};

// The process-wide generator; NULL until made (the draws below make it on demand).
extern randgen_ut* globalrandgen_ut;

// Start: makes the process-wide generator seeded by the clock. End: frees it.
void initrandom_ut(bool start);

// A new generator with no kept normal deviate; seed 0 means the current time.
randgen_ut* newrandgen_ut(int32_t seed);
void freerandgen_ut(randgen_ut* rg);
// Restarts the generator from the seed (0: the current time in seconds) and drops a kept
// deviate. A seed and its negation give the same sequence.
void seedrandgen_ut(int32_t seed, randgen_ut* rg);

// Uniform real in [0, 1): a multiple of 2^-53.
double randgenuniform_ut(randgen_ut* rg);
// Uniform integer in 0..RANDGEN_INT_RANGE-1.
int32_t randgenint_ut(randgen_ut* rg);
// Uniform integer in 0..n-1, without bias, for any n >= 1.
uint64_t randgenbelow_ut(randgen_ut* rg, uint64_t n);
// Standard normal deviate.
double randgennormal_ut(randgen_ut* rg);

// Draws from the process-wide generator.
double rand01_ut();
// A real in [a, b) (in (b, a] when b < a); a when a == b.
double randuniform_ut(double a, double b);
double randnormal_ut(double mean, double stddev);
// Uniform integer in 0..n-1 (0 when n <= 0).
int32_t randint_ut(int32_t n);
// The same draw: kept for its callers.
int32_t randint2_ut(int32_t n);

// len bytes with exactly numones of them 1 at random positions and the rest 0; in buf,
// or a new block when buf is NULL.
char* randmask_ut(int32_t len, int32_t numones, char* buf);
// Turns numexchgs random bytes of buf that equal `from` into `to`.
void randflip_ut(char* buf, int32_t len, int32_t numexchgs, char from, char to);
// Copies a random subset of subsetsize of the len elements of source, in their order,
// into dest; maskbuf (len bytes) is scratch, or NULL to use a block of its own.
void randsubset_ut(const void* source, int32_t len, size_t elsize, int32_t subsetsize, void* dest,
                   char* maskbuf);

// A real drawn inside interval st of a discretised variable with numstates + 1 levels:
// uniform between finite levels, an exponential tail scaled by the neighbouring interval
// for an open end, two-sided around 0 when both ends are open. *weight (when asked) is
// the reciprocal of the density the value was drawn with.
double randininterval_ut(const double* levels, int32_t st, int32_t numstates, double* weight);
// The same draw, with open intervals shaped by the state weights bv (or NULL) so that
// the tail's density meets that of the neighbouring interval; both ends open: N(0, 1).
double randinlevel_ut(const double* levels, int32_t st, int32_t numstates, const float* bv);
