// Random nets for the save-and-read-back property: bytes choose a net made through the
// programming interface (names, titles and comments with quotes, escapes, line breaks and
// UTF-8, state counts, names and titles, links, tables, equations, findings, user fields)
// with one or two views (settings, node places, sizes, forms); the net saved with its views
// must read back without an error into an equal net. The fuzz target and the property test
// share it; the view model must be registered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct bnet;

// The bytes that choose; past their end every choice is 0.
class RoundTripBytes {
  public:
    RoundTripBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // 0 .. n - 1 (n >= 1).
    int32_t Pick(int32_t n);
    bool Chance(int32_t oneIn) { return Pick(oneIn) == 0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A new net with its views (free it with FreeNetWithViews_bn); the edits that its
// choices make and the interface refuses are simply not in it.
bnet* MakeRoundTripNet(RoundTripBytes& in);

// Saves the net with its views to `path` and reads it back: "" when both went without an
// error and the net read equals the net saved (tables to the file's 7 digits), else what
// went wrong or differs.
std::string RoundTripNet(bnet* net, const char* path);
