// Slice vectors and the release of two-array records. An index is computed in double and
// is refused before it can overflow the 32-bit count or the growth 2 x index + 10.
#include "NetModel/SliceVector.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "Basic/Error.h"
#include "Basic/Memory.h"

namespace {

// The largest index whose growth 2 x index + 10 still fits in 32 bits.
constexpr double MAX_SLICE_INDEX = (INT32_MAX - 10) / 2;

double SliceIndex(const slicevector* vs, double t) {
    return std::floor((t - vs->start) / vs->step);
}

int32_t Capacity(const slicevector* vs) {
    return static_cast<int32_t>(blocksize_ut(vs->first) / sizeof(bnode*));
}

}  // namespace

slicevector* NewSliceVector_bn(bnode* node, double step) {
    slicevector* vs = new (newmem_ut(sizeof(slicevector))) slicevector;
    vs->node = node;
    vs->step = step;
    return vs;
}

bnode* SliceAt_bn(const slicevector* vs, double t) {
    ASSERT_OR_RETURN_SY(vs, nullptr);
    const double index = SliceIndex(vs, t);
    if (index < 0) return nullptr;
    if (index < vs->count) return vs->slices()[static_cast<int32_t>(index)];
    return static_cast<bnode*>(NADDR);
}

void SetSliceAt_bn(slicevector* vs, double t, bnode* copy) {
    ASSERT_OR_RETURN_SY(vs);
    const double where = SliceIndex(vs, t);
    // A negative index (or a NaN time) would write before the array: refused either way.
    if (!(where >= 0)) {
        ASSERT_FAILED_SY("index >= 0");
        return;
    }
    if (where > MAX_SLICE_INDEX) {
        ASSERT_FAILED_SY("index <= MAX_SLICE_INDEX");
        return;
    }
    const int32_t index = static_cast<int32_t>(where);
    if (index >= vs->count && index + 1 > Capacity(vs)) {
        const size_t room = 2 * static_cast<size_t>(index) + 10;
        const int32_t abortbefore = abortstate_ut;
        void* grown = tryrenewmem_ut(vs->first, room * sizeof(bnode*));
        // Growth that had to take the reserve stores nothing: the expansion is to stop.
        if (!grown || (abortstate_ut == -2 && abortbefore != -2)) {
            if (grown) vs->first = grown;
            return;
        }
        vs->first = grown;
    }
    bnode** slices = vs->slices();
    for (int32_t i = vs->count; i < index; ++i) slices[i] = nullptr;
    slices[index] = copy;
    vs->count = index + 1;
}

void FreeTwoArrayRecord_bn(twoarrayrecord* record) {
    if (!record) return;
    freemem_ut(record->first);
    freemem_ut(record->second);
    freemem_ut(record);
}
