// The product's own words; every text that names the product or its version takes them
// from here.

#include "Basic/Product.h"

const char* const PRODUCT_NAME_pz = "Tarvek";
const char* const TARVEK_VERSION_TEXT_pz = "2.06";
const char* const PLATFORM_WORD_pz = "Linux";
const char* const BUILD_CODE_pz = "CoGB";
