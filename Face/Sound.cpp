// The two sounds, played by the current display.

#include "Face/Sound.h"

#include "Face/Display.h"

void Beep_fc() {
    CurrentDisplay_fc().Sound(false);
}

void WarningBeep_fc() {
    CurrentDisplay_fc().Sound(true);
}
