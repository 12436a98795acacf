// The allocator under injected system failures: the reserve's life, the stopping, trying
// and caller-sized families, the marker addresses, and the out-of-memory end.

#include "Basic/Memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Basic/Error.h"
#include "support/EnvFixture.h"

namespace {

using ::testing::HasSubstr;

// What the system is made to refuse. Only requests of `size` are watched (and counted);
// `times` of them fail, -1 meaning all. With `reservegone` set the reserve can't be remade.
struct Refusals {
    size_t size = 0;
    int times = 0;
    bool reservegone = false;
    int asked = 0;
};
Refusals refusals;

bool refusing(size_t size) {
    if (size == MEMRESERVE_SIZE_UT && refusals.reservegone) return true;
    if (size != refusals.size) return false;
    ++refusals.asked;
    if (refusals.times == 0) return false;
    if (refusals.times > 0) --refusals.times;
    return true;
}

class MemoryTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        ShowMessages(true);
        refusals = Refusals();
        memsystemfails_ut = refusing;
    }

    // The system refuses `times` requests of `size` bytes.
    void Refuse(size_t size, int times) {
        refusals.size = size;
        refusals.times = times;
        refusals.asked = 0;
    }
    // Gives up the reserve for good: it is released and can't be remade.
    void LoseReserve() {
        refusals.reservegone = true;
        initmemory_ut(false);
    }

    // Message boxes shown for `number`; each must be a warning at display level 3.
    int Boxes(int32_t number) const {
        int count = 0;
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::MessageBox)) {
            if (call.number != number) continue;
            EXPECT_EQ(call.severity, WARNING_SEV);
            EXPECT_EQ(call.level, 3);
            EXPECT_THAT(call.text, HasSubstr("angerously low on memory. ("));
            ++count;
        }
        return count;
    }

    static char* Filled(size_t size, char fill) {
        char* block = static_cast<char*>(newmem_ut(size));
        std::memset(block, fill, size);
        return block;
    }
    static bool Holds(const void* block, size_t size, char fill) {
        for (size_t i = 0; i < size; ++i)
            if (static_cast<const char*>(block)[i] != fill) return false;
        return true;
    }
};

TEST_F(MemoryTest, BlocksCarryTheirSizeAndAreAlignedForAnyType) {
    const struct {
        size_t asked, size;
    } cases[] = {{0, 1}, {1, 1}, {17, 17}, {4000, 4000}};
    for (const auto& c : cases) {
        void* block = newmem_ut(c.asked);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(blocksize_ut(block), c.size) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(max_align_t), 0u);
        EXPECT_EQ(xsizeofd(block), INT32_MAX);
        freemem_ut(block);
    }
    EXPECT_EQ(blocksize_ut(nullptr), 0u);
    EXPECT_EQ(blocksize_ut(NADDR), 0u);
    EXPECT_EQ(xsizeofd(nullptr), 0);
    EXPECT_EQ(xsizeofd(NADDR), 0);
}

TEST_F(MemoryTest, OnlyTheReleaseOfARealBlockRemakesTheReserve) {
    void* block = newmem_ut(10);
    initmemory_ut(false);
    freemem_ut(nullptr);
    freemem_ut(NADDR);
    freemem2_ut(NADDR, 10);
    EXPECT_EQ(memreserve_ut, nullptr);
    freemem_ut(block);
    EXPECT_NE(memreserve_ut, nullptr);

    // While the system refuses the reserve's own size it stays gone.
    block = newmem_ut(10);
    LoseReserve();
    freemem2_ut(block, 10);
    EXPECT_EQ(memreserve_ut, nullptr);
    refusals.reservegone = false;
    EXPECT_NE(makereserve_ut(), nullptr);
}

TEST_F(MemoryTest, UndefinedPointerIsReportedAndNeverFreed) {
    ExpectInternalErrors(3);
    freemem_ut(UNDEF_PTR);
    EXPECT_EQ(blocksize_ut(UNDEF_PTR), 0u);
    EXPECT_EQ(xsizeofd(UNDEF_PTR), 0);
    for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::InternalError)) {
        EXPECT_THAT(call.text, HasSubstr("Memory-"));
        EXPECT_THAT(call.text, HasSubstr(" (mp != UNDEF_PTR)."));
    }
}

TEST_F(MemoryTest, FailingNewmemSpendsTheReserveWarnsAndStopsTheCommand) {
    refusals.reservegone = true;
    Refuse(5000, 1);
    char* block = static_cast<char*>(newmem_ut(5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blocksize_ut(block), 5000u);
    EXPECT_EQ(refusals.asked, 2);
    EXPECT_EQ(memreserve_ut, nullptr);
    EXPECT_EQ(Boxes(-2043), 1);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    refusals.reservegone = false;
    freemem_ut(block);
    EXPECT_NE(memreserve_ut, nullptr);
}

TEST_F(MemoryTest, FailingRenewmemSpendsTheReserveAndKeepsTheContents) {
    char* block = Filled(100, 'r');
    refusals.reservegone = true;
    Refuse(6000, 1);
    block = static_cast<char*>(renewmem_ut(block, 6000));
    EXPECT_EQ(blocksize_ut(block), 6000u);
    EXPECT_TRUE(Holds(block, 100, 'r'));
    EXPECT_EQ(memreserve_ut, nullptr);
    EXPECT_EQ(Boxes(-2044), 1);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    freemem_ut(block);
}

TEST_F(MemoryTest, RenewmemIgnoresALowMemoryStateLeftByEarlierCalls) {
    char* block = Filled(10, 'x');
    abortstate_ut = -2;
    block = static_cast<char*>(renewmem_ut(block, 20));
    EXPECT_TRUE(Holds(block, 10, 'x'));
    EXPECT_NE(memreserve_ut, nullptr);
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_TRUE(CallsOf(DisplayKind_fc::MessageBox).empty());
    freemem_ut(block);
}

TEST_F(MemoryTest, ResizingWithoutReserveRefusesLargeRequestsUnasked) {
    LoseReserve();
    Refuse(4001, 0);
    EXPECT_EQ(resizemem_ut(nullptr, 0, 4001), nullptr);
    EXPECT_EQ(resizemem_ut(nullptr, 0, 4001), nullptr);
    EXPECT_EQ(refusals.asked, 0);
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_EQ(Boxes(-2106), 1) << "warned once per episode";

    abortstate_ut = 0;  // the main loop ends the episode
    EXPECT_EQ(resizemem_ut(nullptr, 0, 4001), nullptr);
    EXPECT_EQ(Boxes(-2106), 2);

    // 4,000 bytes are still asked for: refused, then granted.
    char* block = Filled(50, 'k');
    Refuse(4000, 1);
    EXPECT_EQ(resizemem_ut(block, 50, 4000), nullptr);
    EXPECT_TRUE(Holds(block, 50, 'k'));
    block = static_cast<char*>(resizemem_ut(block, 50, 4000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(refusals.asked, 2);
    EXPECT_EQ(blocksize_ut(block), 4000u);
    EXPECT_TRUE(Holds(block, 50, 'k'));
    freemem2_ut(block, 4000);
}

TEST_F(MemoryTest, ResizingWithReserveSpendsItOnSmallRequestsOnly) {
    // A large request fails softly and leaves the reserve and the old block alone.
    char* block = Filled(30, 'g');
    Refuse(8000, 1);
    EXPECT_EQ(resizemem_ut(block, 30, 8000), nullptr);
    EXPECT_NE(memreserve_ut, nullptr);
    EXPECT_TRUE(Holds(block, 30, 'g'));
    EXPECT_EQ(Boxes(-2106), 1);
    EXPECT_EQ(abortstate_ut, -2);

    // A small one takes the reserve and gets its block.
    abortstate_ut = 0;
    refusals.reservegone = true;
    Refuse(3000, 1);
    block = static_cast<char*>(resizemem_ut(block, 30, 3000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memreserve_ut, nullptr);
    EXPECT_TRUE(Holds(block, 30, 'g'));
    EXPECT_EQ(Boxes(-2106), 2);

    // Failing again after the reserve is given: NULL, old block intact, no third warning.
    Refuse(2000, -1);
    EXPECT_EQ(resizemem_ut(block, 3000, 2000), nullptr);
    EXPECT_TRUE(Holds(block, 30, 'g'));
    EXPECT_EQ(Boxes(-2106), 2);
    freemem2_ut(block, 3000);
}

TEST_F(MemoryTest, TryingCallsFailSoftly) {
    // With the reserve present they go to the system and keep the reserve on refusal.
    Refuse(700, -1);
    EXPECT_EQ(trynewmem_ut(700), nullptr);
    EXPECT_EQ(trynewzeromem_ut(7, 100), nullptr);
    char* block = Filled(10, 't');
    EXPECT_EQ(tryrenewmem_ut(block, 700), block);
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_NE(memreserve_ut, nullptr);
    EXPECT_TRUE(CallsOf(DisplayKind_fc::MessageBox).empty());

    // With the reserve gone they refuse without asking the system.
    abortstate_ut = 0;
    LoseReserve();
    Refuse(64, 0);
    EXPECT_EQ(trynewmem_ut(64), nullptr);
    EXPECT_EQ(trynewzeromem_ut(8, 8), nullptr);
    EXPECT_EQ(trydupblock_ut(block, 10), nullptr);
    EXPECT_EQ(tryrenewmem_ut(block, 64), block);
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_EQ(refusals.asked, 0);
    EXPECT_EQ(tryensuremem_ut(block, 64), nullptr);  // the old block is freed even so
}

TEST_F(MemoryTest, ZeroedBlocksAreWholeAndOverflowingCountsAreRefused) {
    unsigned char* zeros = static_cast<unsigned char*>(newzeromem_ut(3, 5));
    EXPECT_EQ(blocksize_ut(zeros), 15u);
    EXPECT_TRUE(Holds(zeros, 15, 0));
    freemem_ut(zeros);
    zeros = static_cast<unsigned char*>(trynewzeromem_ut(5, 3));
    EXPECT_TRUE(Holds(zeros, 15, 0));
    freemem_ut(zeros);

    // A product that wraps must never give a short block.
    EXPECT_EQ(trynewzeromem_ut(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(trynewzeromem_ut(size_t{1} << 33, size_t{1} << 33), nullptr);
    EXPECT_NE(memreserve_ut, nullptr);
}

TEST_F(MemoryTest, EnsureGrowAndDuplicate) {
    char* block = Filled(40, 'e');
    EXPECT_EQ(ensuremem_ut(block, 40), block);
    EXPECT_EQ(growmem_ut(block, 12), block);
    EXPECT_TRUE(Holds(block, 40, 'e'));

    block = static_cast<char*>(growmem_ut(block, 90));
    EXPECT_EQ(blocksize_ut(block), 90u);
    EXPECT_TRUE(Holds(block, 40, 'e'));

    char* copy = static_cast<char*>(dupblock_ut(block, 40));
    EXPECT_NE(copy, block);
    EXPECT_EQ(blocksize_ut(copy), 40u);
    EXPECT_TRUE(Holds(copy, 40, 'e'));
    char* trycopy = static_cast<char*>(trydupblock_ut(copy, 40));
    EXPECT_TRUE(Holds(trycopy, 40, 'e'));
    freemem_ut(trycopy);

    block = static_cast<char*>(ensuremem_ut(block, 200));  // contents not kept
    EXPECT_EQ(blocksize_ut(block), 200u);
    copy = static_cast<char*>(tryensuremem_ut(copy, 41));
    EXPECT_EQ(blocksize_ut(copy), 41u);
    freemem_ut(block);
    freemem_ut(copy);

    EXPECT_EQ(dupblock_ut(nullptr, 5), nullptr);
    EXPECT_EQ(dupblock_ut(NADDR, 5), NADDR);
    EXPECT_EQ(dupblock_ut(UNDEF_PTR, 5), UNDEF_PTR);
    EXPECT_EQ(trydupblock_ut(NADDR, 5), NADDR);
    EXPECT_EQ(trydupblock_ut(UNDEF_PTR, 5), UNDEF_PTR);
    void* empty = trydupblock_ut(nullptr, 5);
    EXPECT_EQ(blocksize_ut(empty), 1u);
    freemem_ut(empty);
}

// Blocks grown and shrunk across the sizes at which memory is had at once (the heap's
// blocks, the large ones, those the system maps apart) keep what they held, wherever the
// system moves them.
TEST_F(MemoryTest, ResizedBlocksKeepTheirContentsAcrossEverySize) {
    const size_t sizes[] = {100, size_t{70} << 10, size_t{3} << 20, size_t{40} << 20, size_t{1} << 10, 50};
    char* block = Filled(64, 'r');
    size_t held = 64;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        block = static_cast<char*>(renewmem_ut(block, size));
        ASSERT_EQ(blocksize_ut(block), size);
        EXPECT_TRUE(Holds(block, std::min(held, size), 'r'));
        std::memset(block, 'r', size);  // the whole new block is there to be written
        held = size;
    }
    freemem_ut(block);
}

TEST_F(MemoryTest, ResizingNoAddressMakesANewBlock) {
    void* block = renewmem_ut(NADDR, 24);
    EXPECT_EQ(blocksize_ut(block), 24u);
    freemem_ut(block);
    block = resizemem_ut(NADDR, 0, 24);
    EXPECT_EQ(blocksize_ut(block), 24u);
    freemem_ut(block);
    block = ensuremem_ut(NADDR, 0);
    EXPECT_EQ(blocksize_ut(block), 1u);
    freemem_ut(block);
}

TEST_F(MemoryTest, LowMemoryNeverCancelsAPendingStop) {
    char* block = Filled(10, 's');
    LoseReserve();
    abortstate_ut = USER_ABORT;
    EXPECT_EQ(resizemem_ut(nullptr, 0, 5000), nullptr);
    EXPECT_EQ(tryrenewmem_ut(block, 20), block);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    freemem_ut(block);
}

using MemoryDeathTest = MemoryTest;

// Blocks carved from a region behave as any block: their size, alignment and contents;
// resizing moves one to a block of the system with its contents; freeing gives it back.
// A region gives out no more than its room, and a size the system refuses makes none.
TEST_F(MemoryTest, CarvedBlocksActAsBlocksOfTheirOwn) {
    const size_t sizes[] = {0, 5, 64, 1000, 3 << 20};
    size_t room = 0;
    for (size_t size : sizes) room += carvedspace_ut(size);
    carvedregion_ut* region = newcarvedregion_ut(room);
    ASSERT_NE(region, nullptr);
    std::vector<unsigned char*> blocks;
    for (size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(carvemem_ut(region, size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(blocksize_ut(block), size == 0 ? 1 : size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(max_align_t), 0u);
        std::memset(block, static_cast<int>(blocks.size() + 1), size == 0 ? 1 : size);
        blocks.push_back(block);
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i][0], i + 1) << "block " << i << " was overwritten by a later one";
    letgoregion_ut(region);  // the blocks keep it alive

    auto* moved = static_cast<unsigned char*>(renewmem_ut(blocks[3], 2000));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(blocksize_ut(moved), 2000u);
    EXPECT_EQ(moved[0], 4);
    EXPECT_EQ(moved[999], 4);
    freemem_ut(moved);
    blocks.erase(blocks.begin() + 3);
    for (unsigned char* block : blocks) freemem_ut(block);

    carvedregion_ut* small = newcarvedregion_ut(carvedspace_ut(10));
    ASSERT_NE(small, nullptr);
    std::vector<void*> carved;
    while (void* block = carvemem_ut(small, 10)) carved.push_back(block);
    EXPECT_GE(carved.size(), 1u);
    EXPECT_EQ(carvemem_ut(small, 10), nullptr);
    for (void* block : carved) freemem_ut(block);
    letgoregion_ut(small);

    Refuse(8 << 20, -1);
    EXPECT_EQ(newcarvedregion_ut(8 << 20), nullptr);
}

TEST_F(MemoryDeathTest, FailureWithoutReserveEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* framed =
        "\\*{9}\nOut of memory \\(123456 bytes needed\\) \\(error 2103\\)\n\\*{9}\n";
    EXPECT_EXIT(
        {
            LoseReserve();
            Refuse(123456, -1);
            newmem_ut(123456);
        },
        ::testing::ExitedWithCode(1), framed);
    EXPECT_EXIT(
        {
            void* block = newmem_ut(8);
            LoseReserve();
            Refuse(123456, -1);
            renewmem_ut(block, 123456);
        },
        ::testing::ExitedWithCode(1), framed);
    // Even with the reserve at hand: no system grants an overflowed product.
    EXPECT_EXIT(newzeromem_ut(SIZE_MAX / 2, 4), ::testing::ExitedWithCode(1),
                "Out of memory \\([0-9]+ bytes needed\\) \\(error 2103\\)");
    EXPECT_EXIT(newarray_ut<double>(SIZE_MAX / 4), ::testing::ExitedWithCode(1),
                "Out of memory \\([0-9]+ bytes needed\\) \\(error 2103\\)");
}

}  // namespace
