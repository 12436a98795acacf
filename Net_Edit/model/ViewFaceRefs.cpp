// Font and colour references of views. Fonts and colours come with the face's graphics;
// until they do, the references are the pointers themselves and nothing is freed.

#include "Net_Edit/model/ViewFaceRefs.h"

#include <cstring>

font* NewFontRef_vn(font* fo) { return fo; }
void ReleaseFontRef_vn(font*) {}
brush* NewColorRef_vn(brush* color) { return color; }
void FreeColorRef_vn(brush*) {}
font* MakeViewFont_vn(const char*, int32_t) { return nullptr; }
void FreeViewFont_vn(font*) {}

// Until the face measures text: 10 points, ascent 10, descent 2, each byte 6 wide.
viewfontmetrics_vn ViewFontMetrics_vn(const font*) { return viewfontmetrics_vn{10, 2, 0}; }
int32_t ViewTextWidth_vn(const font*, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); }
