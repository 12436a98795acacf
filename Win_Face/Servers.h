// The automation and exchange servers' starts and stops, and the text editor module's.
#pragma once

#include "Win_Face/COMFace/ComServer.h"
#include "Win_Face/FC_Misc/DdeClient.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/TextEditors.h"
