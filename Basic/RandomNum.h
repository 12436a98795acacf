// Random numbers: a generator record combining a shuffled three-congruential uniform
// generator, a shuffled single-congruential integer generator and a polar-method normal
// generator that keeps its second deviate; one such generator serves the whole process.
// A negative state means "initialise from its magnitude on the next draw".
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int RANDGEN_TABLE_SIZE = 97;

struct randgen_ut {
    // 64 bits so that the complement of abs(INT32_MIN) still reads as negative.
    int64_t uniformstate;
    int32_t ix1; // modulo 259200
    int32_t ix2; // modulo 134456
    int32_t ix3; // modulo 243000
    float shuffle[RANDGEN_TABLE_SIZE];
    int32_t iy; // last output of the integer generator
    int32_t inttable[RANDGEN_TABLE_SIZE];
    int64_t intstate; // modulo 714025 once initialised
    int32_t havenormal;
    float keptnormal;
};

// The process-wide generator; NULL until made (the draws below make it on demand).
extern randgen_ut* globalrandgen_ut;

// Start: makes the process-wide generator seeded by the clock. End: frees it.
void initrandom_ut(bool start);

// A new generator with no kept normal deviate; seed 0 means the current time.
randgen_ut* newrandgen_ut(int32_t seed);
void freerandgen_ut(randgen_ut* rg);
// Restarts both generators from the seed (0: the current time) and drops a kept deviate.
void seedrandgen_ut(int32_t seed, randgen_ut* rg);

// Uniform real in [0, 1) with float precision.
double randgenuniform_ut(randgen_ut* rg);
// Integer in 0..714024.
int32_t randgenint_ut(randgen_ut* rg);
// Standard normal deviate.
double randgennormal_ut(randgen_ut* rg);

// Draws from the process-wide generator.
double rand01_ut();
double randuniform_ut(double a, double b);
double randnormal_ut(double mean, double stddev);
// Integer in 0..n-1 (0 when n <= 0).
int32_t randint_ut(int32_t n);
// The same, always through the integer generator.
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
