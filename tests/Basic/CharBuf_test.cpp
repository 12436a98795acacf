// The growable character buffer: its growth rule, its writers, handing the text over, and
// the failed state that drops the text and skips every later write.

#include "Basic/CharBuf.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

// Goes by size() and not by a terminator, so zero bytes inside the text are compared too.
std::string text(const CharBuf& buf) {
    return std::string(buf.begin, buf.size());
}

TEST(CharBuf, GrowsToTwiceItsCapacityPlus16OrWhatIsNeeded) {
    CharBuf buf;
    EXPECT_EQ(buf.begin, nullptr);
    buf.push('a');
    // From no storage, twice 0 plus 16 gives 16. The 16 letters then fill it exactly, and the
    // seventeenth needs 2 * 16 + 16 = 48.
    EXPECT_EQ(buf.capacity(), 16u);
    buf.append("bcdefghijklmnop");
    EXPECT_EQ(buf.capacity(), 16u);
    buf.push('q');
    EXPECT_EQ(buf.capacity(), 48u);
    buf.append(std::string(200, 'x').c_str());
    // The text needs 17 + 200 = 217, more than the 2 * 48 + 16 = 112 of the doubling rule, so the
    // need wins.
    EXPECT_EQ(buf.capacity(), 217u);
    EXPECT_EQ(text(buf), "abcdefghijklmnopq" + std::string(200, 'x'));
    EXPECT_TRUE(buf.reserve(10));
    EXPECT_EQ(buf.capacity(), 2 * 217u + 16);
    EXPECT_EQ(buf.size(), 217u);
}

TEST(CharBuf, Writers) {
    CharBuf buf;
    buf.append(static_cast<const char*>(nullptr));
    buf.append("", 0);
    // Writing nothing allocates nothing, yet c_str() still gives a readable empty string.
    EXPECT_EQ(buf.begin, nullptr);
    EXPECT_STREQ(buf.c_str(), "");
    buf.append("ab\0cd", 5);
    EXPECT_EQ(text(buf), std::string("ab\0cd", 5));
    buf.clear();
    buf.appendf("%s=%d;", "x", 42);
    std::string longer(300, 'y');
    buf.appendf("[%s]", longer.c_str());
    EXPECT_STREQ(buf.c_str(), ("x=42;[" + longer + "]").c_str());
    // The parts are 5 for "x=42;", 1 for "[", 300 for the text and 1 for "]".
    EXPECT_EQ(buf.size(), 307u);
}

TEST(CharBuf, AppendingItsOwnTextSurvivesGrowth) {
    CharBuf buf;
    buf.append("0123456789abcdef");
    // A full buffer forces the next append to grow while its source lies in the storage being
    // replaced.
    ASSERT_EQ(buf.room(), 0u);
    buf.append(buf.begin, buf.size());
    EXPECT_EQ(text(buf), "0123456789abcdef0123456789abcdef");
}

TEST(CharBuf, TakeStrHandsOverAnAllocatedString) {
    CharBuf buf;
    char* empty = buf.takestr();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    freemem_ut(empty);

    buf.append("name");
    char* taken = buf.takestr();
    EXPECT_STREQ(taken, "name");
    EXPECT_EQ(buf.begin, nullptr);
    EXPECT_EQ(buf.end, nullptr);
    EXPECT_EQ(buf.limit, nullptr);
    freemem_ut(taken);
}

TEST(CharBuf, MovingPassesTheStorageOn) {
    CharBuf from;
    from.append("kept");
    CharBuf to = std::move(from);
    EXPECT_EQ(from.begin, nullptr);
    EXPECT_EQ(text(to), "kept");
    CharBuf other;
    other.append("dropped");
    other = std::move(to);
    EXPECT_EQ(text(other), "kept");
}

class CharBufFailure : public EnvFixture {};

// Growth fails at the system allocation; the reserve then cannot help either.
TEST_F(CharBufFailure, FailedGrowthEmptiesTheBufferAndSkipsLaterWrites) {
    CharBuf buf;
    buf.append("0123456789");
    // From here each system allocation is reported as failing. The buffer holds 10 characters in
    // 16 bytes, so 27 more cannot fit without growth.
    memsystemfails_ut = [](size_t) { return true; };
    buf.append("more than the sixteen bytes");
    EXPECT_TRUE(buf.failed);
    EXPECT_EQ(buf.begin, nullptr);
    EXPECT_EQ(buf.end, nullptr);
    EXPECT_EQ(buf.limit, nullptr);
    EXPECT_EQ(abortstate_ut, -2);

    // Memory is back, but the text has a gap: nothing more may be written.
    memsystemfails_ut = nullptr;
    buf.append("tail");
    buf.push('!');
    buf.appendf("%d", 7);
    EXPECT_FALSE(buf.reserve(1));
    EXPECT_EQ(buf.begin, nullptr);
    EXPECT_STREQ(buf.c_str(), "");
    // A failed buffer yields NULL, which a caller can tell from the allocated "" that an empty but
    // sound buffer gives.
    EXPECT_EQ(buf.takestr(), nullptr);
    EXPECT_FALSE(growcharbuf_ut(&buf, 100));

    // Freeing is what clears the failed state and makes the buffer usable again.
    freecharbuf_ut(&buf);
    EXPECT_FALSE(buf.failed);
    buf.append("fresh");
    EXPECT_STREQ(buf.c_str(), "fresh");
}

TEST_F(CharBufFailure, WritesThatFitNeedNoGrowth) {
    CharBuf buf;
    // The room must be reserved before allocations start to fail, since the later writes rely on
    // it.
    ASSERT_TRUE(buf.reserve(29));
    memsystemfails_ut = [](size_t) { return true; };
    buf.appendf("%.6g", 3.25);
    buf.push(';');
    EXPECT_FALSE(buf.failed);
    EXPECT_STREQ(buf.c_str(), "3.25;");
}

} // namespace
