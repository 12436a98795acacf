// Four floats (or two doubles) at a time, for the table loops the compiler's own vectoriser
// leaves to single cells (loops with selections, sums kept in a fixed order). Loads and
// stores go through memcpy: rows need not be aligned. Also the product of a table cell and a
// factor, which every walk that multiplies tables shares.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fourfloats {

using vfloat = float __attribute__((vector_size(16)));
using vmask = int32_t __attribute__((vector_size(16)));
using vdouble = double __attribute__((vector_size(16)));
constexpr int64_t VLEN = 4;

inline vfloat loadv(const float* p) {
    vfloat v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storev(float* p, vfloat v) {
    std::memcpy(p, &v, sizeof v);
}
inline vfloat splat(float x) {
    return vfloat{x, x, x, x};
}
// Whether every lane of a mask is set (lanes are all ones or all zeros).
inline bool alllanes(vmask mask) {
#if defined(__SSE2__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}
// The first two lanes, and the last two, widened to doubles: one instruction or two where
// the processor has them (the compiler takes the vector apart lane by lane otherwise).
inline vdouble lowdoubles(vfloat v) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(v);
#else
    return vdouble{v[0], v[1]};
#endif
}
inline vdouble highdoubles(vfloat v) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(_mm_movehl_ps(v, v));
#else
    return vdouble{v[2], v[3]};
#endif
}
// Lanes of `a` where the mask is set, of `b` elsewhere.
inline vfloat select(vmask mask, vfloat a, vfloat b) {
    return reinterpret_cast<vfloat>((mask & reinterpret_cast<vmask>(a)) | (~mask & reinterpret_cast<vmask>(b)));
}
// `a` when the condition holds, else `b`, chosen on the bits so that short rows (2 or 3
// cells) run without branches.
inline float selectf(bool condition, float a, float b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(condition);
    uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const uint32_t r = (ua & mask) | (ub & ~mask);
    float result;
    std::memcpy(&result, &r, sizeof result);
    return result;
}

// A table cell times a factor, as every product of tables makes it: x = 0 clears the cell,
// x = 1 leaves it, and a cell of 0 stays 0.
inline float multipliedcell(float t, float x) {
    return selectf(x == 0, 0.0f, selectf((x == 1) | (t == 0), t, t * x));
}
inline vfloat multipliedcell(vfloat t, vfloat x) {
    const vfloat zero = splat(0), one = splat(1);
    const vmask keep = (x == one) | (t == zero);
    return select(x == zero, zero, select(keep, t, t * x));
}

}  // namespace fourfloats
