// Random numbers: the generator record's three generators and the draws built on the
// process-wide generator. A generator whose state is negative starts itself from that
// state on its next draw; afterwards its congruential states stay within their moduli.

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

// The uniform generator's three congruential generators.
constexpr int64_t M1 = 259200, IA1 = 7141, IC1 = 54773;
constexpr int64_t M2 = 134456, IA2 = 8121, IC2 = 28411;
constexpr int64_t M3 = 243000, IA3 = 4561, IC3 = 51349;
constexpr double RM1 = 1.0 / M1;
constexpr double RM2 = 1.0 / M2;

// The integer generator's.
constexpr int64_t MI = 714025, IAI = 1366, ICI = 150889;

// The largest float below 1: a shuffle entry that rounds up to 1 takes it instead, so
// that draws stay below 1 and n x draw stays below n.
const float BELOW_ONE_FLT = std::nextafter(1.0f, 0.0f);

// Draws below this n go through the integer generator in integer arithmetic, where
// n x 714024 stays below 2^31; above LARGE_N they use the uniform generator.
constexpr int32_t SMALL_N = 3000;
constexpr int32_t LARGE_N = 32766;

// ---- Uniform generator ----

void stepix1(randgen_ut* rg) {
    rg->ix1 = static_cast<int32_t>((IA1 * rg->ix1 + IC1) % M1);
}
void stepix2(randgen_ut* rg) {
    rg->ix2 = static_cast<int32_t>((IA2 * rg->ix2 + IC2) % M2);
}
void stepix3(randgen_ut* rg) {
    rg->ix3 = static_cast<int32_t>((IA3 * rg->ix3 + IC3) % M3);
}

// The fraction ix1 and ix2 make, as the float a shuffle entry holds.
float mixedfraction(const randgen_ut* rg) {
    float f = static_cast<float>((rg->ix1 + rg->ix2 * RM2) * RM1);
    return f < 1.0f ? f : BELOW_ONE_FLT;
}

void startuniform(randgen_ut* rg) {
    int64_t s = -rg->uniformstate;
    rg->uniformstate = s;
    rg->ix1 = static_cast<int32_t>(((s + IC1) % M1 * IA1 + IC1) % M1);
    rg->ix2 = static_cast<int32_t>(rg->ix1 % M2);
    stepix1(rg);
    rg->ix3 = static_cast<int32_t>(rg->ix1 % M3);
    for (float& entry : rg->shuffle) {
        stepix1(rg);
        stepix2(rg);
        entry = mixedfraction(rg);
    }
}

// ---- Integer generator ----

void stepintstate(randgen_ut* rg) {
    rg->intstate = (IAI * rg->intstate + ICI) % MI;
}

void startinteger(randgen_ut* rg) {
    rg->intstate = (ICI - rg->intstate) % MI;
    if (rg->intstate < 0) rg->intstate = -rg->intstate;
    for (int32_t& entry : rg->inttable) {
        stepintstate(rg);
        entry = static_cast<int32_t>(rg->intstate);
    }
    stepintstate(rg);
    rg->iy = static_cast<int32_t>(rg->intstate);
}

// ---- Process-wide generator ----

// Made on first use when a draw comes before the environment's start made it.
randgen_ut* processgen() {
    if (!globalrandgen_ut) globalrandgen_ut = newrandgen_ut(0);
    return globalrandgen_ut;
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
    int64_t s = seed != 0 ? seed : static_cast<int64_t>(std::time(nullptr) & 0x7FFFFFFF);
    int64_t magnitude = s < 0 ? -s : s;
    rg->uniformstate = ~magnitude;
    rg->intstate = ~magnitude;
    rg->havenormal = 0;
    randgenuniform_ut(rg);
    randgenint_ut(rg);
}

// ---- The three generators ----

double randgenuniform_ut(randgen_ut* rg) {
    if (rg->uniformstate < 0) startuniform(rg);
    stepix1(rg);
    stepix2(rg);
    stepix3(rg);
    int64_t j = (RANDGEN_TABLE_SIZE * static_cast<int64_t>(rg->ix3)) / M3;
    float result = rg->shuffle[j];
    rg->shuffle[j] = mixedfraction(rg);
    return result;
}

int32_t randgenint_ut(randgen_ut* rg) {
    if (rg->intstate < 0) startinteger(rg);
    int64_t j = (RANDGEN_TABLE_SIZE * static_cast<int64_t>(rg->iy)) / MI;
    if (ASSERT_GIVES_UP_SY(0 <= j && j < 97)) return 0;
    rg->iy = rg->inttable[j];
    stepintstate(rg);
    rg->inttable[j] = static_cast<int32_t>(rg->intstate);
    return rg->iy;
}

// Polar method: a point drawn uniformly in the unit disc (not at its centre, where the
// log is undefined) yields two independent deviates; the second is kept for next time.
double randgennormal_ut(randgen_ut* rg) {
    if (rg->havenormal) {
        rg->havenormal = 0;
        return rg->keptnormal;
    }
    float p;
    double q, r;
    do {
        p = static_cast<float>(2.0 * randgenuniform_ut(rg) - 1.0);
        q = 2.0 * randgenuniform_ut(rg) - 1.0;
        r = static_cast<double>(p) * p + q * q;
    } while (r >= 1.0 || r == 0.0);
    double f = std::sqrt(-2.0 * std::log(r) / r);
    rg->keptnormal = static_cast<float>(p * f);
    rg->havenormal = 1;
    return q * f;
}

// ---- Draws from the process-wide generator ----

double rand01_ut() {
    return randgenuniform_ut(processgen());
}

double randuniform_ut(double a, double b) {
    return a + rand01_ut() * (b - a);
}

double randnormal_ut(double mean, double stddev) {
    return mean + stddev * randgennormal_ut(processgen());
}

int32_t randint_ut(int32_t n) {
    if (n > LARGE_N) return static_cast<int32_t>(std::floor(n * rand01_ut()));
    return randint2_ut(n);
}

int32_t randint2_ut(int32_t n) {
    if (n <= 0) return 0;
    if (n < SMALL_N) return n * randgenint_ut(processgen()) / static_cast<int32_t>(MI);
    return static_cast<int32_t>(
        std::floor(randgenint_ut(processgen()) * static_cast<double>(n) / static_cast<double>(MI)));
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
        if (weight) *weight = std::fabs(hi - lo);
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
    if (weight) *weight = std::fabs(l) / u;
    return c - l * std::log(u);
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
        return hi - std::log(b / a) * (levels[st + 2] - levels[st + 1]) * b / bv[st + 1];
    }
    if (bv && isopen(hi) && st > 0 && bv[st - 1] != 0 && !isopen(levels[st - 1])) {
        if (ASSERT_GIVES_UP_SY(bv[st] > 0)) return 0.0;
        double b = bv[st];
        double a = randuniform_ut(DBL_MIN, b);
        return levels[st] + std::log(b / a) * (levels[st] - levels[st - 1]) * b / bv[st - 1];
    }
    return randininterval_ut(levels, st, numstates, nullptr);
}
