// Slice vectors: storing and finding the copy current at a time, the gaps and the end of
// the vector, a step that never ends, and the refused indexes; two-array records freed
// clean under the sanitizers.
#include "NetModel/SliceVector.h"

#include <gtest/gtest.h>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

class SliceVectorTest : public EnvFixture {
  protected:
    bnode* Copy(int i) { return reinterpret_cast<bnode*>(&marks[i]); }
    char marks[8] = {};
};

bnode* const NO_MORE = static_cast<bnode*>(NADDR);

TEST_F(SliceVectorTest, CopiesByTimeWithGapsAndEnd) {
    slicevector* vs = NewSliceVector_bn(nullptr, 2);
    SetSliceAt_bn(vs, 0, Copy(0));
    SetSliceAt_bn(vs, 4, Copy(4));
    EXPECT_EQ(vs->count, 3);
    EXPECT_EQ(SliceAt_bn(vs, 0.5), Copy(0));
    EXPECT_EQ(SliceAt_bn(vs, 3), nullptr);  // index 1: no copy in that step
    EXPECT_EQ(SliceAt_bn(vs, 5), Copy(4));
    EXPECT_EQ(SliceAt_bn(vs, 6), NO_MORE);
    EXPECT_EQ(SliceAt_bn(vs, -1), nullptr);

    // Storing below the count cuts the vector after it.
    SetSliceAt_bn(vs, 2, Copy(2));
    EXPECT_EQ(vs->count, 2);
    EXPECT_EQ(SliceAt_bn(vs, 2), Copy(2));
    EXPECT_EQ(SliceAt_bn(vs, 4), NO_MORE);

    // Growth well past the first block keeps the entries.
    SetSliceAt_bn(vs, 200, Copy(7));
    EXPECT_EQ(vs->count, 101);
    EXPECT_EQ(SliceAt_bn(vs, 0), Copy(0));
    EXPECT_EQ(SliceAt_bn(vs, 100), nullptr);
    EXPECT_EQ(SliceAt_bn(vs, 201), Copy(7));
    FreeTwoArrayRecord_bn(vs);
}

TEST_F(SliceVectorTest, AStepThatNeverEndsHasOneCopyForAllTimes) {
    slicevector* vs = NewSliceVector_bn(nullptr, INFINITY_DBL);
    SetSliceAt_bn(vs, 1e9, Copy(1));
    EXPECT_EQ(vs->count, 1);
    for (double t : {0.0, 1.0, 1e12, 1e300}) EXPECT_EQ(SliceAt_bn(vs, t), Copy(1)) << t;
    EXPECT_EQ(SliceAt_bn(vs, -1), nullptr);
    FreeTwoArrayRecord_bn(vs);
}

TEST_F(SliceVectorTest, IndexesBeforeTheStartOrTooLargeAreRefused) {
    slicevector* vs = NewSliceVector_bn(nullptr, 1);
    SetSliceAt_bn(vs, 0, Copy(0));
    ExpectInternalErrors(4);
    ScriptAnswers({DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed, DisplayAnswer_fc::Skip,
                   DisplayAnswer_fc::Proceed});
    SetSliceAt_bn(vs, -0.5, Copy(1));
    SetSliceAt_bn(vs, -3, Copy(1));
    SetSliceAt_bn(vs, 2e9, Copy(1));  // 2 x index + 10 would not fit in 32 bits
    SetSliceAt_bn(vs, 1e300, Copy(1));
    EXPECT_EQ(vs->count, 1);
    EXPECT_EQ(SliceAt_bn(vs, 0), Copy(0));
    EXPECT_EQ(SliceAt_bn(vs, 2e9), NO_MORE);
    FreeTwoArrayRecord_bn(vs);
}

TEST_F(SliceVectorTest, TwoArrayRecordsAreFreedWithBothArrays) {
    FreeTwoArrayRecord_bn(nullptr);
    twoarrayrecord* record = static_cast<twoarrayrecord*>(newmem_ut(sizeof(twoarrayrecord)));
    record->first = newmem_ut(16);
    record->second = newmem_ut(32);
    FreeTwoArrayRecord_bn(record);
}

}  // namespace
