#include "Basic/SystemMemory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SystemMemory, TheSystemTellsWhatItCanGive) {
    const size_t available = systemmemoryavailable_ut();
    EXPECT_GT(available, size_t{0});
    // Linux always tells: no test machine runs without /proc/meminfo.
    EXPECT_LT(available, SIZE_MAX);
}

// Small tables are never measured; a table beyond every memory is refused, with what the
// system can give.
TEST(SystemMemory, OnlyLargeTablesAreMeasured) {
    size_t available = 0;
    EXPECT_TRUE(systemcangive_ut(MEASURED_TABLE_BYTES_UT - 1, &available));
    EXPECT_EQ(available, SIZE_MAX);
    EXPECT_FALSE(systemcangive_ut(size_t{1} << 62, &available));
    EXPECT_LT(available, size_t{1} << 62);
    EXPECT_GT(available, size_t{0});
}

}  // namespace
