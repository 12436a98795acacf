// Qt's raster drawing runs wide vector (AVX) code that may return with the upper halves of
// the vector registers still in use. Until they are cleared, every older (SSE) vector
// instruction the program runs afterwards pays for merging them, which takes the engine's
// table sums to less than half their speed after a window's paint. The backend clears them
// wherever Qt's work hands back to the program's.
#pragma once

namespace platform::qt {

// Clears the upper halves of the vector registers; nothing where the processor has none.
void clearWideVectorState();

} // namespace platform::qt
