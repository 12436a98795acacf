// The automation and exchange servers' starts and stops, and the text editor module's.
// The exchange server and the text editors do not exist yet: their routines start nothing.
#pragma once

#include "Win_Face/COMFace/ComServer.h"

void StartDdeServer_fc();
void StopDdeServer_fc();
// The text editor module's start and stop (its window class); true when it worked.
bool InitTextEditors_fc(bool start);
