// The two sounds of the program.
#pragma once

void Beep_fc();
void WarningBeep_fc();
