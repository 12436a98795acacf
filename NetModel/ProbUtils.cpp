// Probability vectors: shared constant vectors, fills, normalising, tests, drawing a state,
// and the flags that classify a vector with their phrases and repair. The pools only ever
// grow while the module runs, so a vector once handed out stays valid until the stop.

#include "NetModel/ProbUtils.h"

#include <algorithm>
#include <cfloat>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Value.h"

namespace {

constexpr float CERTAIN_PROB = 1.0f - 1.0f / (1 << 20);
constexpr int32_t SAMPLE_LINEAR_SCAN_MAX = 20;
constexpr int32_t ZERO_VECTOR_START = 200;

// A list of arrays that only grows; `size` is the length the newest array serves.
struct VectorPool {
    float** arrays = nullptr;
    int32_t count = 0;
    int32_t size = 0;
};

VectorPool unitpool;  // size H: each array holds 2H entries with 1.0 at index H
VectorPool onespool;
VectorPool zeropool;

// The next size of a pool that must serve n: three times the old when that is enough and
// above 20, 20 for small requests, else exactly n.
int32_t GrownPoolSize(int32_t old, int32_t n) {
    int64_t tripled = 3 * static_cast<int64_t>(old);
    if (tripled > 20 && tripled >= n && tripled <= INT32_MAX) return static_cast<int32_t>(tripled);
    if (tripled <= 20 && n <= 20) return 20;
    return n;
}

float* AddPoolArray(VectorPool& pool, size_t length, int32_t size) {
    pool.arrays = static_cast<float**>(renewmem_ut(pool.arrays, (pool.count + 1) * sizeof(float*)));
    float* array = newarray_ut<float>(length);
    pool.arrays[pool.count++] = array;
    pool.size = size;
    return array;
}

float* NewestArray(const VectorPool& pool) {
    return pool.count > 0 ? pool.arrays[pool.count - 1] : nullptr;
}

void FreePool(VectorPool& pool) {
    for (int32_t i = 0; i < pool.count; ++i)
        freemem_ut(pool.arrays[i]);
    freemem_ut(pool.arrays);
    pool = VectorPool{};
}

void FillFloats(float* vec, int32_t n, float value) {
    std::fill(vec, vec + std::max(n, 0), value);
}

// Sum of the non-negative entries (markers and other negatives left out).
double SumOfDefined(const float* vec, int32_t n) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        if (vec[i] >= 0) sum += vec[i];
    return sum;
}

void ScaleFloats(float* vec, int32_t n, double factor) {
    for (int32_t i = 0; i < n; ++i)
        vec[i] = static_cast<float>(vec[i] * factor);
}

// The phrases of the flags in writing order. A phrase is left out when the flag in
// `unless` is set too, because that one says the same more precisely.
struct FlagPhrase {
    int32_t flag;
    int32_t unless;
    const char* text;
};
constexpr FlagPhrase FLAG_PHRASES[] = {
    {PROB_TOO_FEW, 0, "has too few probabilities"},
    {PROB_TOO_MANY, 0, "has too many probabilities"},
    {PROB_NEGATIVE, 0, "has a negative probability"},
    {PROB_SOME_IMPOSS, 0, "some probabilities indicate an impossible condition and some don't"},
    {PROB_SUM_ZERO, 0, "sum of probabilities is 0 (and none are empty)"},
    {PROB_ABOVE_ONE, 0, "has a probability greater than 1"},
    {PROB_SUM_NOT_ONE, PROB_SUM_ZERO, "sum of probabilities isn't 1 (100%)"},
    {PROB_UNDEF, 0, "has a missing probability"},
    {PROB_IMPOSS, PROB_SOME_IMPOSS, "indicates an impossible condition"},
};

// Appends text to the NUL-terminated buffer, cutting it where the room ends.
void AppendBounded(char* buf, size_t bufsize, size_t& len, const char* text) {
    while (*text && len + 1 < bufsize)
        buf[len++] = *text++;
    buf[len] = '\0';
}
}  // namespace

void InitProbUtils_bn(bool start) {
    FreePool(unitpool);
    FreePool(onespool);
    FreePool(zeropool);
    if (start) zerofloats_bn(ZERO_VECTOR_START);
}

// ---- Made and shared vectors ----

float* NewUniformVector_bn(int32_t n) {
    if (n < 1) return nullptr;
    float* vec = newarray_ut<float>(static_cast<size_t>(n));
    FillFloats(vec, n, static_cast<float>(1.0 / n));
    return vec;
}

const float* UnitVector_bn(int32_t st1, int32_t nstates) {
    ASSERT_OR_RETURN_SY(0 <= st1, zerofloats_bn(nstates));
    // The vector must reach its 1 whatever the answer, so a short count is lengthened.
    if (!(st1 < nstates)) {
        ASSERT_FAILED_SY("st1 < nstates");
        nstates = st1 + 1;
    }
    // The newest array serves any n up to H: index st of the result is its middle entry
    // and indices 0..n-1 stay within its 2H entries.
    if (nstates > unitpool.size) {
        int32_t half = GrownPoolSize(unitpool.size, nstates);
        float* array = AddPoolArray(unitpool, 2 * static_cast<size_t>(half), half);
        FillFloats(array, 2 * half, 0.0f);
        array[half] = 1.0f;
    }
    return NewestArray(unitpool) + unitpool.size - st1;
}

const float* OnesVector_bn(int32_t n) {
    if (n > onespool.size || onespool.count == 0) {
        int32_t size = GrownPoolSize(onespool.size, n);
        FillFloats(AddPoolArray(onespool, static_cast<size_t>(size), size), size, 1.0f);
    }
    return NewestArray(onespool);
}

const float* zerofloats_bn(int32_t n) {
    if (n > zeropool.size || zeropool.count == 0) {
        int32_t size = GrownPoolSize(zeropool.size, n);
        FillFloats(AddPoolArray(zeropool, static_cast<size_t>(size), size), size, 0.0f);
    }
    return NewestArray(zeropool);
}

// ---- Fills ----

void SetUnitVector_bn(float* vec, int32_t st1, int32_t nstates) {
    ASSERT_OR_RETURN_SY(0 <= st1 && st1 < nstates);
    FillFloats(vec, nstates, 0.0f);
    vec[st1] = 1.0f;
}

void AllButOneVector_bn(float* vec, int32_t st1, int32_t nstates) {
    ASSERT_OR_RETURN_SY(0 <= st1 && st1 < nstates);
    FillFloats(vec, nstates, 1.0f);
    vec[st1] = 0.0f;
}

void RandomProbVector_bn(float* vec, int32_t nstates) {
    ASSERT_OR_RETURN_SY(nstates >= 1);
    float sum;
    do {
        sum = 0;
        for (int32_t i = 0; i < nstates; ++i) {
            vec[i] = static_cast<float>(rand01_ut());
            sum += vec[i];
        }
    } while (sum == 0);
    for (int32_t i = 0; i < nstates; ++i)
        vec[i] /= sum;
}

void FillUndefProbs_bn(float* vec, int32_t nstates) {
    ASSERT_OR_RETURN_SY(nstates >= 1);
    int32_t numundef = 0;
    for (int32_t i = 0; i < nstates; ++i)
        if (vec[i] == UNDEF_FLT) ++numundef;
    if (numundef == 0) return;
    double sum = SumOfDefined(vec, nstates);
    float share = sum >= 1 ? 0.0f : static_cast<float>((1 - sum) / numundef);
    for (int32_t i = 0; i < nstates; ++i)
        if (vec[i] == UNDEF_FLT) vec[i] = share;
}

int32_t FillMissingProb_bn(float* vec, int32_t n) {
    double sum = 0;
    int32_t missing = -1;
    int32_t nummissing = 0;
    for (int32_t i = 0; i < n; ++i) {
        float v = vec[i];
        if (v >= 0) {
            sum += v;
        } else if (v == UNDEF_FLT) {
            missing = i;
            ++nummissing;
        } else if (v == IMPOSS_FLT) {
            return -16;
        } else if (ASSERT_GIVES_UP_SY(0)) {
            return -1;
        }
    }
    if (sum > 1 + PROB_SUM_TOLERANCE) return -19;
    if (nummissing == 1) {
        // A sum a hair above 1 leaves nothing, never a negative probability.
        vec[missing] = static_cast<float>(std::max(0.0, 1 - sum));
    } else if (nummissing > 1) {
        if (sum < 1 - PROB_SUM_TOLERANCE) return -18;
        for (int32_t i = 0; i < n; ++i)
            if (vec[i] == UNDEF_FLT) vec[i] = 0.0f;
    }
    return 0;
}

// ---- Normalising ----

int32_t NormalizeProbsChecked_bn(float* vec, int32_t n, double* sum) {
    double total = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        float v = vec[i];
        if (v >= 0) {
            total += v;
            continue;
        }
        int32_t code = v == UNDEF_FLT ? -17 : v == IMPOSS_FLT ? -16 : 0;
        if (code == 0 && ASSERT_GIVES_UP_SY(0)) code = -1;
        if (code != 0) {
            if (sum) *sum = 1;
            return code;
        }
    }
    if (sum) *sum = total;
    if (total == 0) return -20;
    ScaleFloats(vec, n, 1 / total);
    return 0;
}

void NormalizeBySum_bn(float* vec, int32_t n, double* sum) {
    double total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += vec[i];
    if (sum) *sum = total;
    if (total != 0) ScaleFloats(vec, n, 1 / total);
}

void NormalizeByMax_bn(float* vec, int32_t n, double* max) {
    double largest = 0;
    for (int32_t i = 0; i < n; ++i)
        largest = std::max(largest, static_cast<double>(vec[i]));
    if (max) *max = largest;
    if (largest != 0) ScaleFloats(vec, n, 1 / largest);
}

void FixMaxBeliefs_bn(float* vec, int32_t n) {
    int32_t numpositive = 0;
    for (int32_t i = 0; i < n; ++i)
        if (vec[i] > 0) ++numpositive;
    for (int32_t i = n - 1; i >= 0; --i) {
        bool fix = numpositive == 1 ? vec[i] != 0 : vec[i] > 1;
        if (fix) {
            vec[i] = 1.0f;
            return;
        }
    }
}

// ---- Tests ----

bool SameProbVector_bn(const float* a, const float* b, int32_t n) {
    if (a == b) return true;
    if (!a || !b) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!nearlyequal_ut(a[i], b[i], PROB_SUM_TOLERANCE)) return false;
    return true;
}

bool HasNoZero_bn(const float* vec, int32_t n) {
    return std::none_of(vec, vec + std::max(n, 0), [](float v) { return v == 0; });
}

bool HasOneNonzero_bn(const float* vec, int32_t n) {
    return std::count_if(vec, vec + std::max(n, 0), [](float v) { return v != 0; }) == 1;
}

bool SupportsDisjoint_bn(const float* a, const float* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != 0 && b[i] != 0) return false;
    return true;
}

int32_t FirstNonzero_bn(const float* vec, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (vec[i] != 0) return i;
    ASSERT_SY(0);
    return 0;
}

int32_t CertainState_bn(const float* vec, int32_t n, int32_t* count) {
    int32_t found = UNDEF_STATE;
    for (int32_t i = 0; i < n; ++i) {
        if (vec[i] < CERTAIN_PROB) continue;
        if (found == UNDEF_STATE) {
            found = i;
        } else {
            if (count) ++*count;
            break;
        }
    }
    return found;
}

// ---- Drawing a state ----

int32_t SampleState_bn(const float* vec, int32_t n) {
    double u = rand01_ut();
    for (int32_t i = 0; i < n; ++i) {
        u -= vec[i];
        if (u < 0) return i;
    }
    return n - 1;
}

int32_t SampleCumulative_bn(const float* cumulative, int32_t n) {
    if (n < 1) return -1;
    double u = rand01_ut() * cumulative[n - 1];
    int32_t i = 0;
    if (n >= SAMPLE_LINEAR_SCAN_MAX) {
        // The search runs in float; the double comparisons below settle the rounding.
        i = std::max(bsearchfloat_ut(static_cast<float>(u), cumulative, n), 0);
        while (i > 0 && cumulative[i - 1] > u)
            --i;
    }
    while (i < n && cumulative[i] <= u)
        ++i;
    return i < n ? i : -1;
}

// ---- Checking and repair ----

namespace {
// The scan shared by the check and the repair: the flags of the entries and the sum of the
// non-negative ones (in the precision of Sum). When `repair` is given (the vector itself),
// other negative entries become UNDEF_FLT there.
template <typename Sum>
int32_t ScanProbVector(const float* vec, int32_t n, Sum& sum, bool& someordinary, float* repair) {
    int32_t flags = 0;
    sum = 0;
    someordinary = false;
    for (int32_t i = 0; i < n; ++i) {
        float v = vec[i];
        if (v >= 0) {
            sum += v;
            someordinary = true;
            if (v > 1) flags |= PROB_ABOVE_ONE;
        } else if (v == IMPOSS_FLT) {
            flags |= PROB_IMPOSS;
        } else if (v == UNDEF_FLT) {
            flags |= PROB_UNDEF;
        } else {
            flags |= PROB_NEGATIVE;
            if (repair) repair[i] = UNDEF_FLT;
        }
    }
    return flags;
}

// Divides the positive entries by the sum; markers and zeros keep their values.
void DividePositives(float* vec, int32_t n, long double sum) {
    for (int32_t i = 0; i < n; ++i)
        if (vec[i] > 0) vec[i] = static_cast<float>(vec[i] / sum);
}
}  // namespace

int32_t ProbVectorFlags_bn(const float* vec, int32_t n) {
    double sum;
    bool someordinary;
    int32_t flags = ScanProbVector(vec, n, sum, someordinary, nullptr);
    if (flags & PROB_IMPOSS) return someordinary ? flags | PROB_SOME_IMPOSS : flags;
    if (sum >= 1 - PROB_SUM_TOLERANCE && sum <= 1 + PROB_SUM_TOLERANCE) return flags;
    if (sum < 1 - PROB_SUM_TOLERANCE && (flags & PROB_UNDEF)) return flags;
    if (sum == 0) return flags | PROB_SUM_ZERO;
    return flags | PROB_SUM_NOT_ONE;
}

int32_t FixProbVector_bn(float* vec, int32_t n, int32_t renormalise) {
    long double sum;
    bool someordinary;
    int32_t flags = ScanProbVector(vec, n, sum, someordinary, vec);
    if (flags & PROB_IMPOSS) {
        FillFloats(vec, n, 0.0f);
        return someordinary ? flags | PROB_SOME_IMPOSS : flags;
    }
    // Within a float's epsilon of 1 the sum is left alone; within the tolerance it is
    // divided out only when asked (or an entry above 1 needs it).
    constexpr long double EPSILON = 1.1920928955078125e-7L;
    long double excess = sum - 1;
    bool divide;
    if (excess < -EPSILON) {
        if (flags & PROB_UNDEF) {
            divide = false;
        } else if (excess >= -PROB_SUM_TOLERANCE) {
            divide = renormalise >= 1;
        } else if (sum == 0) {
            flags |= PROB_SUM_ZERO;
            divide = false;
        } else {
            flags |= PROB_SUM_NOT_ONE;
            divide = true;
        }
    } else if (excess <= EPSILON) {
        divide = (flags & PROB_ABOVE_ONE) != 0;
    } else if (excess <= PROB_SUM_TOLERANCE) {
        divide = renormalise >= 1 || (flags & PROB_ABOVE_ONE);
    } else {
        flags |= PROB_SUM_NOT_ONE;
        divide = true;
    }
    if (divide) DividePositives(vec, n, sum);
    return flags;
}

int32_t RenormaliseUnlessPrinted_bn(const float* row, int32_t n) {
    // The writer prints seven significant digits and rounds near-round endings away (up to
    // three and a half units of the last digit), and each entry then becomes a float.
    constexpr long double PRINTED_ENTRY_ERROR = 3.5e-7L + FLT_EPSILON;
    long double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        if (row[i] >= 0) sum += row[i];
    const long double printed = static_cast<long double>(n) * PRINTED_ENTRY_ERROR;
    return sum - 1 > printed || 1 - sum > printed ? 1 : 0;
}

const char* ProbFlagsText_bn(int32_t flags, bool firstonly, char* buf, size_t bufsize) {
    if (!buf || bufsize == 0) return "";
    size_t len = 0;
    buf[0] = '\0';
    if (flags == 0) {
        AppendBounded(buf, bufsize, len, "okay");
        return buf;
    }
    bool first = true;
    for (const FlagPhrase& phrase : FLAG_PHRASES) {
        if (!(flags & phrase.flag) || (flags & phrase.unless)) continue;
        if (!first) AppendBounded(buf, bufsize, len, ", ");
        AppendBounded(buf, bufsize, len, phrase.text);
        if (firstonly) break;
        first = false;
    }
    return buf;
}
