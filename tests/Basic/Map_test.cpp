// Pointer maps: growth by the step, first entry wins, full-width keys, the many-key
// lookup leaving absent entries alone, the pointer forms, and NULL or marker maps.

#include "Basic/Map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

// Runs the ptrmap calls against plain arithmetic keys and real addresses. Each test that needs a
// map keeps it in mp, the one piece of shared state, and TearDown frees whatever is still there.
// That also covers a test cut short by a failed ASSERT, so a test that frees its map itself must
// reset mp.
class MapTest : public EnvFixture {
  protected:
    void TearDown() override {
        freeptrmap_ut(mp);
        EnvFixture::TearDown();
    }
    ptrmap* mp = nullptr;
};

TEST_F(MapTest, GrowsByItsStepAndFindsEveryEntry) {
    struct StepCase {
        int32_t asked, step;
    };
    // An asked step of 0 or below falls back to 100; a positive one is taken as it is.
    for (StepCase c : {StepCase{0, 100}, StepCase{-5, 100}, StepCase{3, 3}}) {
        mp = newptrmap_ut(c.asked);
        EXPECT_EQ(mp->step, c.step);
        EXPECT_EQ(mp->capacity, c.step);
        for (uintptr_t k = 1; k <= 250; ++k)
            ptrmapadd_ut(k * 16, k * 3, mp);
        EXPECT_EQ(mp->count, 250);
        // Capacity is 250 rounded up to whole steps: 349 / 100 * 100 = 300 for step 100, and 252 /
        // 3 * 3 = 252 for step 3.
        EXPECT_EQ(mp->capacity, (250 + c.step - 1) / c.step * c.step);
        for (uintptr_t k = 1; k <= 250; ++k) {
            uintptr_t value = 0;
            ASSERT_TRUE(ptrmapfind_ut(k * 16, &value, mp));
            EXPECT_EQ(value, k * 3);
        }
        uintptr_t untouched = 77;
        // Every stored key is a multiple of 16, so 8 is absent.
        EXPECT_FALSE(ptrmapfind_ut(8, &untouched, mp));
        EXPECT_EQ(untouched, 77u);
        freeptrmap_ut(mp);
        // Without this, TearDown would free the last map a second time.
        mp = nullptr;
    }
}

TEST_F(MapTest, FirstEntryForAKeyWinsAndKeysUseAllTheirBits) {
    mp = newptrmap_ut(4);
    // Both keys share their low 32 bits, so a comparison cut to 32 bits would find 10 under high.
    const uintptr_t low = 0x1, high = uintptr_t{1} << 40 | 0x1;
    ptrmapadd_ut(low, 10, mp);
    ptrmapadd_ut(high, 20, mp);
    ptrmapadd_ut(low, 30, mp);
    uintptr_t value = 0;
    EXPECT_TRUE(ptrmapfind_ut(low, &value, mp));
    EXPECT_EQ(value, 10u);
    EXPECT_TRUE(ptrmapfind_ut(high, &value, mp));
    EXPECT_EQ(value, 20u);
}

TEST_F(MapTest, ManyKeysLeaveAbsentEntriesUnchanged) {
    mp = newptrmap_ut(0);
    ptrmapadd_ut(1, 100, mp);
    ptrmapadd_ut(3, 300, mp);
    const uintptr_t keys[] = {1, 2, 3, 4};
    uintptr_t values[] = {0, 222, 0, 444};
    ptrmapfindmany_ut(mp, keys, values, 4);
    EXPECT_EQ((std::vector<uintptr_t>(values, values + 4)),
              (std::vector<uintptr_t>{100, 222, 300, 444}));
}

// Old records mapped to their copies, as node copying uses the map.
TEST_F(MapTest, PointerFormsMapRecordsToRecords) {
    int olds[3] = {}, news[3] = {};
    // Three entries at step 2 force one growth.
    mp = newptrmap_ut(2);
    for (int i = 0; i < 3; ++i)
        ptrmapadd_ut(&olds[i], &news[i], mp);
    int* found = nullptr;
    EXPECT_TRUE(ptrmapfind_ut(&olds[2], &found, mp));
    EXPECT_EQ(found, &news[2]);

    int stranger = 0;
    int* keys[] = {&olds[1], &stranger, &olds[0]};
    // The absent key's slot starts as its own address, so an unmapped pointer stays itself.
    int* values[] = {nullptr, &stranger, nullptr};
    ptrmapfindmany_ut(mp, keys, values, 3);
    EXPECT_EQ(values[0], &news[1]);
    EXPECT_EQ(values[1], &stranger);
    EXPECT_EQ(values[2], &news[0]);
}

TEST_F(MapTest, NullAndMarkerMapsAreHarmless) {
    uintptr_t value = 5;
    EXPECT_FALSE(ptrmapfind_ut(1, &value, nullptr));
    EXPECT_EQ(value, 5u);
    uintptr_t keys[] = {1};
    ptrmapfindmany_ut(nullptr, keys, &value, 1);
    EXPECT_EQ(value, 5u);
    freeptrmap_ut(nullptr);

    // Only the two calls below count; the NULL lookups and the NULL free above report nothing.
    ExpectInternalErrors(2);
    ptrmapadd_ut(1, 2, nullptr);
    freeptrmap_ut(static_cast<ptrmap*>(UNDEF_PTR));
    EXPECT_THAT(CallsOf(DisplayKind_fc::InternalError).back().text,
                ::testing::HasSubstr("(mp != NADDR && mp != UNDEF_PTR)."));
}

} // namespace
