// Which blocks of a large clique table a propagation walk knows to hold +0 cells alone (all
// bits clear). Under findings most of a large table's cells are 0, mostly in long stretches:
// a pass that writes the table notes what it wrote, block by block, while the cells are in
// its cache, and the passes after it skip what is known to be +0. A product keeps such cells
// as they are (0 times anything stays 0) and a sum gains nothing from them, so the results
// are the same bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

struct zeroblocks {
    // Cells a block: 16 kB, long enough that a skipped block saves whole pages' worth of
    // reading, short enough to follow the stretches of zeros findings make.
    static constexpr int SHIFT = 12;
    static constexpr int64_t CELLS = int64_t{1} << SHIFT;

    // One bit a block in each: `maybe` set where the block may hold another cell, `seen`
    // set by the pass under way where it wrote another cell there. The chunks of a pass note
    // what they wrote on several threads at once, through atomic references.
    uint64_t* maybe = nullptr;
    uint64_t* seen = nullptr;
    int64_t cells = 0;  // of the table the bits describe

    // The words of bits a table of this many cells takes, both sets together.
    static size_t wordsfor(int64_t cells);
    // Describes a table of `cells` cells in `words` (wordsfor(cells) of them): nothing known.
    void attach(uint64_t* words, int64_t tablecells);
    void forget();
    // Every cell in [first, end) is known to be +0.
    bool known(int64_t first, int64_t end) const;

    // A pass that writes the table, every cell of it but those known to be +0 and left so,
    // notes each part it wrote; at its end, what it noted is what is known.
    void startpass();
    // `cells` holds the table's cells [first, end), wherever they are now (a pass may note
    // them in a buffer before it writes them out).
    void note(const float* cells, int64_t first, int64_t end);
    void endpass();
};
