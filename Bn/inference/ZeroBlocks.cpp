#include "Bn/inference/ZeroBlocks.h"

#include <atomic>
#include <cstring>

#include "Basic/ArrayNum.h"

namespace {

constexpr int64_t WORD_BITS = 64;

std::atomic_ref<uint64_t> wordof(uint64_t* words, int64_t block) {
    return std::atomic_ref<uint64_t>(words[block / WORD_BITS]);
}

uint64_t bitof(int64_t block) {
    return uint64_t{1} << (block % WORD_BITS);
}

// The words of one set of bits.
size_t setwords(int64_t cells) {
    const int64_t blocks = (cells + zeroblocks::CELLS - 1) >> zeroblocks::SHIFT;
    return static_cast<size_t>((blocks + WORD_BITS - 1) / WORD_BITS);
}

}  // namespace

size_t zeroblocks::wordsfor(int64_t cells) {
    return 2 * setwords(cells);
}

void zeroblocks::attach(uint64_t* words, int64_t tablecells) {
    cells = tablecells;
    maybe = words;
    seen = words + setwords(tablecells);
    forget();
}

void zeroblocks::forget() {
    if (maybe) std::memset(maybe, 0xff, setwords(cells) * sizeof(uint64_t));
}

// Between passes the `maybe` bits only change at a pass's end, on the thread that runs it:
// the chunks look them up as plain words.
bool zeroblocks::known(int64_t first, int64_t end) const {
    if (!maybe) return false;
    if (first >= end) return true;
    const int64_t last = (end - 1) >> SHIFT;
    for (int64_t block = first >> SHIFT; block <= last;) {
        const int64_t word = block / WORD_BITS;
        const int64_t top = (word + 1) * WORD_BITS - 1 < last ? (word + 1) * WORD_BITS - 1 : last;
        // The bits of blocks `block` to `top`, all within the word.
        const int64_t width = top - block + 1;
        const uint64_t mask = (width == WORD_BITS ? ~uint64_t{0} : (uint64_t{1} << width) - 1) << (block % WORD_BITS);
        if (maybe[word] & mask) return false;
        block = top + 1;
    }
    return true;
}

void zeroblocks::startpass() {
    if (seen) std::memset(seen, 0, setwords(cells) * sizeof(uint64_t));
}

void zeroblocks::note(const float* cells, int64_t first, int64_t end) {
    if (!seen) return;
    for (int64_t at = first, block = first >> SHIFT; at < end; ++block) {
        const int64_t stop = (block + 1) << SHIFT;
        const int64_t to = stop < end ? stop : end;
        // A part of a block another chunk already found to hold another cell is not read.
        std::atomic_ref<uint64_t> word = wordof(seen, block);
        if (!(word.load(std::memory_order_relaxed) & bitof(block)) &&
            leadingpluszeros_ut(cells + (at - first), to - at) < to - at)
            word.fetch_or(bitof(block), std::memory_order_relaxed);
        at = to;
    }
}

void zeroblocks::endpass() {
    if (seen) std::memcpy(maybe, seen, setwords(cells) * sizeof(uint64_t));
}
