// Presses, drags and hover tips in a net window. Until mouse editing exists a press and a
// resting mouse change nothing.

#include <cstdint>

#include "Net_Edit/model/ViewRecords.h"

void vnet::MouseDown(int32_t, int32_t, bool, bool) {}

void vnet::ShowHoverTip(int32_t, int32_t) {}
