// The net windows' tool mode: which tool a press in any net window uses, whether it stays
// after one use, the tool cursor and the pressed tool button.
#pragma once

#include <cstdint>

struct vnet;

// Sets the mode of every open net window; mode 0 ends the tool. `button` is the tool
// button to show pressed (0: none).
void SetEditMode_vn(vnet* view, int32_t mode, bool repeat, int32_t button);
