#include "Bn/inference/ZeroBlocks.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "Basic/FourFloats.h"

namespace {

constexpr int64_t WORD_BITS = 64;

std::atomic_ref<uint64_t> wordof(uint64_t* words, int64_t block) {
    return std::atomic_ref<uint64_t>(words[block / WORD_BITS]);
}

uint64_t bitof(int64_t block) {
    return uint64_t{1} << (block % WORD_BITS);
}

// Some cell of t[0, n) has a bit set (is not +0).
bool holdsother(const float* t, int64_t n) {
    using fourfloats::loadv;
    using fourfloats::vmask;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const vmask any = std::bit_cast<vmask>(loadv(t + i)) | std::bit_cast<vmask>(loadv(t + i + 4)) |
                          std::bit_cast<vmask>(loadv(t + i + 8)) | std::bit_cast<vmask>(loadv(t + i + 12));
        if ((any[0] | any[1] | any[2] | any[3]) != 0) return true;
    }
    for (; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, t + i, sizeof bits);
        if (bits != 0) return true;
    }
    return false;
}

// Calls bits(word, mask) for each word of `words` that holds bits of the blocks [first, end)
// touches, with those bits in the mask, while it returns true.
template <typename Bits> bool eachword(const uint64_t* words, int64_t first, int64_t end, Bits&& bits) {
    if (first >= end) return true;
    const int64_t last = (end - 1) >> zeroblocks::SHIFT;
    for (int64_t block = first >> zeroblocks::SHIFT; block <= last;) {
        const int64_t word = block / WORD_BITS;
        const int64_t top = (word + 1) * WORD_BITS - 1 < last ? (word + 1) * WORD_BITS - 1 : last;
        const int64_t width = top - block + 1;
        const uint64_t mask = (width == WORD_BITS ? ~uint64_t{0} : (uint64_t{1} << width) - 1) << (block % WORD_BITS);
        if (!bits(words[word], mask)) return false;
        block = top + 1;
    }
    return true;
}
}  // namespace

size_t zeroblocks::wordsfor(int64_t cells) {
    const int64_t blocks = (cells + CELLS - 1) >> SHIFT;
    return static_cast<size_t>((blocks + WORD_BITS - 1) / WORD_BITS);
}

void zeroblocks::attach(uint64_t* words, int64_t tablecells) {
    cells = tablecells;
    maybe = words;
    seen = words + wordsfor(tablecells);
    forget();
}

void zeroblocks::forget() {
    if (maybe) std::memset(maybe, 0xff, wordsfor(cells) * sizeof(uint64_t));
}

// Between passes the `maybe` bits only change at a pass's end, on the thread that runs it:
// the chunks look them up as plain words.
bool zeroblocks::known(int64_t first, int64_t end) const {
    return maybe && eachword(maybe, first, end, [](uint64_t word, uint64_t mask) { return (word & mask) == 0; });
}

void zeroblocks::startpass() {
    if (seen) std::memset(seen, 0, wordsfor(cells) * sizeof(uint64_t));
}

void zeroblocks::note(const float* table, int64_t first, int64_t end) {
    if (!seen) return;
    for (int64_t block = first >> SHIFT; first < end; ++block) {
        const int64_t stop = (block + 1) << SHIFT;
        const int64_t to = stop < end ? stop : end;
        // A part of a block another chunk already found to hold another cell is not read.
        std::atomic_ref<uint64_t> word = wordof(seen, block);
        if (!(word.load(std::memory_order_relaxed) & bitof(block)) && holdsother(table + first, to - first))
            word.fetch_or(bitof(block), std::memory_order_relaxed);
        first = to;
    }
}

void zeroblocks::endpass() {
    if (seen) std::memcpy(maybe, seen, wordsfor(cells) * sizeof(uint64_t));
}
