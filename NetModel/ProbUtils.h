// Probability vectors: float arrays, one entry per state, whose non-negative entries should
// sum to 1 within 2e-6; UNDEF_FLT marks a missing entry and IMPOSS_FLT an impossible parent
// condition. Vectors handed out by the shared pools are read-only and stay valid until the
// module stops; every other vector belongs to its caller.
#pragma once

#include <cstddef>
#include <cstdint>

// Flags of a probability vector (0 = okay), in the order their phrases are written.
enum ProbVectorFlag : int32_t {
    PROB_TOO_FEW = 0x2000,        // fewer entries than states, the rest filled in (set by a reader)
    PROB_TOO_MANY = 0x1000,       // more entries than states (set by a reader)
    PROB_NEGATIVE = 0x400,        // a negative entry that is neither marker
    PROB_SOME_IMPOSS = 0x200,     // impossible-condition entries among ordinary ones
    PROB_SUM_ZERO = 0x100,        // the entries sum to 0
    PROB_ABOVE_ONE = 0x80,        // an entry above 1
    PROB_SUM_NOT_ONE = 0x10,      // the sum is not 1
    PROB_UNDEF = 8,               // an UNDEF_FLT entry
    PROB_IMPOSS = 2,              // an IMPOSS_FLT entry
};

// The band around 1 within which a sum counts as 1.
constexpr double PROB_SUM_TOLERANCE = 2e-6;

// Module start (true) and stop (false): the zero vector, the unit and ones pools. Joins
// stage 30 of the environment; the stop frees every pooled vector.
void InitProbUtils_bn(bool start);

// ---- Made and shared vectors ----
// A new vector of n entries 1/n, owned by the caller (NULL for n below 1).
float* NewUniformVector_bn(int32_t n);
// A shared read-only vector with 1 at st and 0 at the other places 0..n-1.
const float* UnitVector_bn(int32_t st, int32_t n);
// A shared read-only vector of at least n ones.
const float* OnesVector_bn(int32_t n);
// A shared read-only vector of at least n zeros (the stand-in where an interface must
// return a vector and has none).
const float* zerofloats_bn(int32_t n);

// ---- Fills ----
// 0 everywhere and 1 at st; a state outside 0..n-1 is an internal error and writes nothing.
void SetUnitVector_bn(float* vec, int32_t st, int32_t n);
// 1 everywhere and 0 at st (the likelihood of a negative finding); same check.
void AllButOneVector_bn(float* vec, int32_t st, int32_t n);
// Uniform random entries normalised to sum 1.
void RandomProbVector_bn(float* vec, int32_t n);
// Shares what the defined entries leave of 1 among the UNDEF_FLT entries (0 each when
// nothing is left).
void FillUndefProbs_bn(float* vec, int32_t n);
// Fills the missing entry of an otherwise complete vector: 0, or -16 (an impossible
// entry), -18 (several missing, sum short of 1), -19 (sum above 1), -1 (given up).
int32_t FillMissingProb_bn(float* vec, int32_t n);

// ---- Normalising ----
// Divides by the sum of the entries: 0, or -16 (an IMPOSS_FLT entry), -17 (an UNDEF_FLT
// entry), -20 (sum 0), -1 (given up at another negative entry). sum (when given) receives
// the sum, or 1 when a negative entry stopped it.
int32_t NormalizeProbsChecked_bn(float* vec, int32_t n, double* sum);
// Divides by the sum of all entries unless it is 0; sum (when given) receives it.
void NormalizeBySum_bn(float* vec, int32_t n, double* sum);
// Divides by the largest entry (at least 0) unless it is 0; max (when given) receives it.
void NormalizeByMax_bn(float* vec, int32_t n, double* max);
// Beliefs of a most probable configuration: a lone positive entry becomes 1, else the
// last entry above 1 is brought down to 1.
void FixMaxBeliefs_bn(float* vec, int32_t n);

// ---- Tests ----
// Entry by entry within the relative tolerance 2e-6; the same pointer is the same vector.
bool SameProbVector_bn(const float* a, const float* b, int32_t n);
bool HasNoZero_bn(const float* vec, int32_t n);
bool HasOneNonzero_bn(const float* vec, int32_t n);
// No index is non-zero in both.
bool SupportsDisjoint_bn(const float* a, const float* b, int32_t n);
// Index of the first non-zero entry (an internal error and 0 when there is none).
int32_t FirstNonzero_bn(const float* vec, int32_t n);
// The first state whose entry is at least 1 - 2^-20, or UNDEF_STATE; count (when given)
// grows by 1 when there is a second such state.
int32_t CertainState_bn(const float* vec, int32_t n, int32_t* count);

// ---- Drawing a state (process-wide random generator) ----
// A state drawn by the probabilities; n - 1 when they sum short of the draw.
int32_t SampleState_bn(const float* vec, int32_t n);
// A state drawn from an ascending cumulative vector: the first entry above a uniform
// fraction of the last; -1 when there is none.
int32_t SampleCumulative_bn(const float* cumulative, int32_t n);

// ---- Checking and repair ----
int32_t ProbVectorFlags_bn(const float* vec, int32_t n);
// Classifies as ProbVectorFlags_bn and repairs: other negative entries become UNDEF_FLT,
// an impossible condition becomes all zeros, a sum off 1 is divided out (near 1 only when
// renormalise is at least 1).
int32_t FixProbVector_bn(float* vec, int32_t n, int32_t renormalise);
// The `renormalise` of FixProbVector_bn for a row as a net file holds it: 0 when the row
// misses 1 by no more than the printing of its entries explains, else 1. Dividing such a
// row out would move their last digits, so that a net read and saved again would not write
// the same; the reader and the check's quiet repair both keep it as written.
int32_t RenormaliseUnlessPrinted_bn(const float* row, int32_t n);
// The phrases of the flags ("okay" for 0), joined by ", "; with firstonly only the first.
// Written into buf of bufsize bytes (cut to fit); returns buf.
const char* ProbFlagsText_bn(int32_t flags, bool firstonly, char* buf, size_t bufsize);
// Room that ProbFlagsText_bn needs for every phrase at once.
constexpr size_t PROB_FLAGS_TEXT_LEN = 400;
