// Qt's raster drawing runs wide vector (AVX) code that may return with the upper halves of
// the vector registers still in use. Until they are cleared, every older (SSE) vector
// instruction the program runs afterwards pays for merging them: the engine's table sums
// ran at less than half their speed after a rectangle had been filled in a window. The
// backend clears them wherever Qt's work hands back to the program's.
#pragma once

namespace platform::qt {

// Clears the upper halves of the vector registers; nothing where the processor has none.
void clearWideVectorState();

} // namespace platform::qt
