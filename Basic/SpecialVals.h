// Special values: sentinel doubles and floats just below the largest magnitudes that mark
// infinite, undefined, failed, impossible and "any" values inside ordinary numbers, and the
// numeric conversions that respect them. Markers are compared by exact equality; every
// double below SPECIAL_LIMIT_DBL (float below SPECIAL_LIMIT_FLT) is a marker.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// The markers are fixed bit patterns, so they are constants usable anywhere (also before
// the environment starts); `initspecialvals_ut` has nothing left to compute for them.
inline constexpr double INFINITY_DBL = std::bit_cast<double>(uint64_t{0x7FEFF7D0F16C2E09});
inline constexpr double NEG_INFINITY_DBL = std::bit_cast<double>(uint64_t{0xFFEFF7D0F16C2E09});
inline constexpr double UNDEF_DBL = std::bit_cast<double>(uint64_t{0xFFEFEFA6115F8D89});
inline constexpr double ERROR_DBL = std::bit_cast<double>(uint64_t{0xFFEFE77F5CA669AB});
inline constexpr double IMPOSS_DBL = std::bit_cast<double>(uint64_t{0xFFEFDF5CD0105197});
inline constexpr double EVERY_DBL = std::bit_cast<double>(uint64_t{0xFFEFD73E68701461});
inline constexpr double SPECIAL_LIMIT_DBL = std::bit_cast<double>(uint64_t{0xFFEF5F5F5F5F5F5E});

inline constexpr float INFINITY_FLT = std::bit_cast<float>(uint32_t{0x7F7FBE87});
inline constexpr float NEG_INFINITY_FLT = std::bit_cast<float>(uint32_t{0xFF7FBE87});
inline constexpr float UNDEF_FLT = std::bit_cast<float>(uint32_t{0xFF7F7D30});
inline constexpr float ERROR_FLT = std::bit_cast<float>(uint32_t{0xFF7F3BFA});
inline constexpr float IMPOSS_FLT = std::bit_cast<float>(uint32_t{0xFF7EFAE6});
inline constexpr float EVERY_FLT = std::bit_cast<float>(uint32_t{0xFF7EB9F2});
inline constexpr float SPECIAL_LIMIT_FLT = std::bit_cast<float>(uint32_t{0xFF7AFAFA});

// Environment start and close. Starting has nothing to set (the markers are constants);
// the close of stage 25 frees the interned-name table and the message log's stored name.
void initspecialvals_ut(bool start, int32_t stage);

// A marker becomes its float twin; other values beyond the float range are an internal
// error and give the float limit on their side; anything else is rounded to float.
float dbltoflt_ut(double dbl);
// Whether dbltoflt_ut takes the value without complaint: a marker, or a value within the
// float range. Readers of floats refuse the others as illegal numbers.
bool fitsfloat_ut(double dbl);
// Positive and within double's normal range, where a number keeps all its digits.
inline bool normaldouble_ut(double x) {
    return x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max();
}

// floor(x + 0.5), saturating at the int limits (NaN gives INT_MIN).
int roundtoint_ut(double x);

// Decimal text to number, independent of the process locale. Leading white space and a
// sign are accepted; hexadecimal, "nan" and "infinity" are not (no conversion: *end = text,
// result 0). Overflow sets errno to ERANGE as the standard conversion does.
// `base` is accepted for the callers' sake and not used.
double strtodbl_ut(const char* text, char** end, int base);
// The real read by strtodbl_ut, rounded by floor(x + 0.5); beyond the int range the limit
// on that side, with errno set to ERANGE.
int strtoint_ut(const char* text, char** end, int base);

double log2_ut(double x);
int roundlog2_ut(double x);
