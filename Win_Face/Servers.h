// The exchange server's and client's starts and stops, and the text editor module's. The
// automation server's are its own (Win_Face/COMFace/ComServer.h): the automation server
// stands on the windowed face, not under it.
#pragma once

#include "Win_Face/FC_Misc/DdeClient.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/TextEditors.h"
