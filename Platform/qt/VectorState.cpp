#include "Platform/qt/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::qt {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Built for the processors that have the instruction, called only on them.
__attribute__((target("avx"))) void zeroUpperHalves() { _mm256_zeroupper(); }

const bool hasWideVectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

} // namespace

void clearWideVectorState() {
    if (hasWideVectors) zeroUpperHalves();
}
#else
void clearWideVectorState() {}
#endif

} // namespace platform::qt
