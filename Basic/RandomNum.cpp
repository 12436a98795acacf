// Random numbers: xoshiro256** (Blackman and Vigna) behind the generator record, seeded
// through splitmix64, and the draws built on the process-wide generator. A record's state
// is never all zero, which is the one state xoshiro cannot leave.

#include "Basic/RandomNum.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"

randgen_ut* globalrandgen_ut = nullptr;

namespace {

// ---- The generator ----

uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t next64(randgen_ut* rg) {
    uint64_t* s = rg->state;
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// splitmix64 spreads one seed over the four state words; its outputs from any start are
// never all zero.
uint64_t splitmix64(uint64_t* x) {
    uint64_t z = (*x += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// ---- Process-wide generator ----

// Made on first use when a draw comes before the environment's start made it.
randgen_ut* processgen() {
    if (!globalrandgen_ut) globalrandgen_ut = newrandgen_ut(0);
    return globalrandgen_ut;
}

// A weight past the largest double is the largest.
double atmostlargest(double x) { return x > DBL_MAX ? DBL_MAX : x; }

// A tail's draw kept inside its interval (levels ascend or descend): levels far apart make
// its scale, or the draw, overflow; an open end is the largest value that is no marker.
double endvalue(double level) {
    if (level == INFINITY_DBL) return std::nextafter(INFINITY_DBL, 0.0);
    if (level == NEG_INFINITY_DBL) return std::nextafter(SPECIAL_LIMIT_DBL, 0.0);
    return level;
}

double inside(double x, double lo, double hi) {
    const double least = std::fmin(endvalue(lo), endvalue(hi));
    const double most = std::fmax(endvalue(lo), endvalue(hi));
    if (std::isnan(x)) return least / 2 + most / 2;
    return std::fmin(std::fmax(x, least), most);
}

bool isopen(double level) {
    return level == INFINITY_DBL || level == NEG_INFINITY_DBL;
}

} // namespace

// ---- Generator records ----

void initrandom_ut(bool start) {
    if (start) {
        processgen();
    } else {
        freerandgen_ut(globalrandgen_ut);
        globalrandgen_ut = nullptr;
    }
}

randgen_ut* newrandgen_ut(int32_t seed) {
    randgen_ut* rg = static_cast<randgen_ut*>(newzeromem_ut(1, sizeof(randgen_ut)));
    seedrandgen_ut(seed, rg);
    return rg;
}

void freerandgen_ut(randgen_ut* rg) {
    freemem_ut(rg);
}

void seedrandgen_ut(int32_t seed, randgen_ut* rg) {
    if (ASSERT_GIVES_UP_SY(rg)) return;
    const int64_t s = seed != 0 ? seed : static_cast<int64_t>(std::time(nullptr) & 0x7FFFFFFF);
    uint64_t x = static_cast<uint64_t>(s < 0 ? -s : s);
    for (uint64_t& word : rg->state)
        word = splitmix64(&x);
    rg->havenormal = 0;
    rg->keptnormal = 0;
}

// ---- The draws of a generator ----

double randgenuniform_ut(randgen_ut* rg) {
    return static_cast<double>(next64(rg) >> 11) * 0x1.0p-53;
}

// Lemire's multiply-and-reject: the high word of x n is uniform below n once the low words
// that would favour some results (those below 2^64 mod n) are drawn again.
uint64_t randgenbelow_ut(randgen_ut* rg, uint64_t n) {
    if (n <= 1) return 0;
    unsigned __int128 product = static_cast<unsigned __int128>(next64(rg)) * n;
    uint64_t low = static_cast<uint64_t>(product);
    if (low < n) {
        const uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(next64(rg)) * n;
            low = static_cast<uint64_t>(product);
        }
    }
    return static_cast<uint64_t>(product >> 64);
}

int32_t randgenint_ut(randgen_ut* rg) {
    return static_cast<int32_t>(randgenbelow_ut(rg, RANDGEN_INT_RANGE));
}

// Polar method: a point drawn uniformly in the unit disc (not at its centre, where the
// log is undefined) yields two independent deviates; the second is kept for next time.
double randgennormal_ut(randgen_ut* rg) {
    if (rg->havenormal) {
        rg->havenormal = 0;
        return rg->keptnormal;
    }
    double p, q, r;
    do {
        p = 2.0 * randgenuniform_ut(rg) - 1.0;
        q = 2.0 * randgenuniform_ut(rg) - 1.0;
        r = p * p + q * q;
    } while (r >= 1.0 || r == 0.0);
    const double f = std::sqrt(-2.0 * std::log(r) / r);
    rg->keptnormal = p * f;
    rg->havenormal = 1;
    return q * f;
}

// ---- Draws from the process-wide generator ----

double rand01_ut() {
    return randgenuniform_ut(processgen());
}

// a + u (b - a) can round to b when u is within 2^-53 of 1; such a draw is made again, so
// that a value drawn in an interval never falls in the next one.
double randuniform_ut(double a, double b) {
    const double span = b - a;
    double x;
    // Ends further apart than the largest double are drawn between their halves.
    do x = std::isfinite(span) ? a + rand01_ut() * span : 2 * (a / 2 + rand01_ut() * (b / 2 - a / 2));
    while (x == b && a != b);
    return x;
}

double randnormal_ut(double mean, double stddev) {
    return mean + stddev * randgennormal_ut(processgen());
}

int32_t randint_ut(int32_t n) {
    if (n <= 0) return 0;
    return static_cast<int32_t>(randgenbelow_ut(processgen(), static_cast<uint64_t>(n)));
}

int32_t randint2_ut(int32_t n) {
    return randint_ut(n);
}

// ---- Random masks and subsets ----

char* randmask_ut(int32_t len, int32_t numones, char* buf) {
    if (ASSERT_GIVES_UP_SY(0 <= numones && numones <= len)) return nullptr;
    char* mask = buf ? buf : static_cast<char*>(newmem_ut(len > 0 ? static_cast<size_t>(len) : 1));
    // Flip the fewer of the two kinds so that few positions are ever drawn.
    if (numones < len / 2) {
        std::memset(mask, 0, static_cast<size_t>(len));
        randflip_ut(mask, len, numones, 0, 1);
    } else {
        std::memset(mask, 1, static_cast<size_t>(len));
        randflip_ut(mask, len, len - numones, 1, 0);
    }
    return mask;
}

void randflip_ut(char* buf, int32_t len, int32_t numexchgs, char from, char to) {
    if (ASSERT_GIVES_UP_SY(0 <= numexchgs && numexchgs <= len)) return;
    if (numexchgs == 0) return;
    // Positions are drawn until enough hits; too few bytes holding `from` would never end.
    int32_t numfrom = 0;
    for (int32_t i = 0; i < len; ++i)
        numfrom += buf[i] == from;
    if (ASSERT_GIVES_UP_SY(numexchgs <= numfrom)) return;
    for (int32_t changed = 0; changed < numexchgs;) {
        int32_t i = randint_ut(len);
        if (buf[i] == from) {
            buf[i] = to;
            ++changed;
        }
    }
}

void randsubset_ut(const void* source, int32_t len, size_t elsize, int32_t subsetsize, void* dest,
                   char* maskbuf) {
    if (ASSERT_GIVES_UP_SY(0 <= subsetsize && subsetsize <= len)) return;
    char* mask = randmask_ut(len, subsetsize, maskbuf);
    compactbymask_ut(source, static_cast<size_t>(len), elsize, mask, 1, dest);
    if (mask != maskbuf) freemem_ut(mask);
}

// ---- Draws inside intervals ----

double randininterval_ut(const double* levels, int32_t st, int32_t numstates, double* weight) {
    if (ASSERT_GIVES_UP_SY(levels && 0 <= st && st < numstates)) return UNDEF_DBL;
    const double lo = levels[st];
    const double hi = levels[st + 1];
    if (!isopen(lo) && !isopen(hi)) {
        if (weight) *weight = atmostlargest(std::fabs(hi - lo));
        return randuniform_ut(lo, hi);
    }
    // An exponential tail from the finite end c; the far level h of the neighbouring
    // interval gives its scale, and an open h stands for the direction alone.
    double c, h;
    bool lowertail;
    if (!isopen(hi)) {
        c = hi;
        h = st + 2 <= numstates ? levels[st + 2] : -lo;
        lowertail = lo == NEG_INFINITY_DBL;
    } else if (!isopen(lo)) {
        c = lo;
        h = st > 0 ? levels[st - 1] : -hi;
        lowertail = hi == NEG_INFINITY_DBL;
    } else {
        c = 0.0;
        h = randint2_ut(2) == 0 ? INFINITY_DBL : NEG_INFINITY_DBL;
        lowertail = false;
    }
    double l;
    if (h == INFINITY_DBL) {
        l = -1.0;
    } else if (h == NEG_INFINITY_DBL) {
        l = 1.0;
    } else {
        l = c - h;
        if (l == 0.0) l = lowertail ? -1.0 : 1.0;
    }
    double u = rand01_ut();
    if (u == 0.0) u = 1.0;
    if (weight) *weight = atmostlargest(std::fabs(l) / u);
    return inside(c - l * std::log(u), lo, hi);
}

double randinlevel_ut(const double* levels, int32_t st, int32_t numstates, const float* bv) {
    if (ASSERT_GIVES_UP_SY(levels && 0 <= st && st < numstates)) return UNDEF_DBL;
    const double lo = levels[st];
    const double hi = levels[st + 1];
    if (isopen(lo) && isopen(hi)) return randnormal_ut(0.0, 1.0);
    if (!isopen(lo) && !isopen(hi)) return randuniform_ut(lo, hi);
    // With weights, the tail's density where it meets the neighbouring interval equals
    // that interval's density. A neighbour with an open far end has no width to match.
    if (bv && isopen(lo) && st + 1 < numstates && bv[st + 1] != 0 && !isopen(levels[st + 2])) {
        if (ASSERT_GIVES_UP_SY(bv[st] > 0)) return 0.0;
        double b = bv[st];
        double a = randuniform_ut(DBL_MIN, b);
        return inside(hi - std::log(b / a) * (levels[st + 2] - levels[st + 1]) * b / bv[st + 1], lo, hi);
    }
    if (bv && isopen(hi) && st > 0 && bv[st - 1] != 0 && !isopen(levels[st - 1])) {
        if (ASSERT_GIVES_UP_SY(bv[st] > 0)) return 0.0;
        double b = bv[st];
        double a = randuniform_ut(DBL_MIN, b);
        return inside(levels[st] + std::log(b / a) * (levels[st] - levels[st - 1]) * b / bv[st - 1], lo, hi);
    }
    return randininterval_ut(levels, st, numstates, nullptr);
}
