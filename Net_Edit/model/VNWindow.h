// What a view keeps of its window: the drawing size, and the window calls (open, title,
// repaint, page size) that go through the view screen, which does nothing while no window
// exists. The drawing's upper-left is always (0, 0).
#pragma once

#include "Net_Edit/model/ViewRecords.h"
