// Four floats (or two doubles) at a time, for the table loops the compiler's own vectoriser
// leaves to single cells (loops with selections, sums kept in a fixed order). Loads and
// stores go through memcpy: rows need not be aligned.
#pragma once

#include <cstdint>
#include <cstring>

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
// Lanes of `a` where the mask is set, of `b` elsewhere.
inline vfloat select(vmask mask, vfloat a, vfloat b) {
    return reinterpret_cast<vfloat>((mask & reinterpret_cast<vmask>(a)) | (~mask & reinterpret_cast<vmask>(b)));
}

}  // namespace fourfloats
