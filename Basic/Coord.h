// Points and rectangles of the integer drawing plane (0..16383 on each axis). A rectangle's
// left and top lie inside it, its right and bottom are the first column and row outside;
// one whose right is not above its left (or bottom not below its top) is empty.
#pragma once

#include <cstdint>

struct coord {
    int32_t x;
    int32_t y;
};

struct rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
