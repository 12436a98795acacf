// The product's own words: its name as messages and banners print it, the version of
// the programming interface as a number and as text, the platform word and the build code.
#pragma once

#include <cstdint>

// The product word, as messages print it.
extern const char* const PRODUCT_NAME_pz;

// Version of the programming interface.
constexpr int32_t TARVEK_VERSION_NUM_pz = 206;
extern const char* const TARVEK_VERSION_TEXT_pz;  // "2.06"
extern const char* const PLATFORM_WORD_pz;        // "Linux": the platform this build runs on
extern const char* const BUILD_CODE_pz;           // "CoGB"
