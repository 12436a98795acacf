// The printer setting: the page set-up each view keeps (and a text editor its own), which
// the face's printing edits and prints with and the net file writes.
#pragma once

#include <cstdint>

// The page set-up of a view: margins in hundredths of a millimetre.
struct PrinterSetting {
    int32_t leftmargin = 1270;
    int32_t topmargin = 1270;
    int32_t rightmargin = 1270;
    int32_t bottommargin = 1270;
    bool landscape = false;
    double magnify = 1.0;
    char* printer = nullptr;  // owned; none = the default printer
};
