// The automation and exchange servers' starts and stops, and the text editor module's.
// The text editors do not exist yet: their routine starts nothing.
#pragma once

#include "Win_Face/COMFace/ComServer.h"
#include "Win_Face/FC_Misc/DdeClient.h"
#include "Win_Face/FC_Misc/DdeServer.h"

// The text editor module's start and stop (its window class); true when it worked.
bool InitTextEditors_fc(bool start);
