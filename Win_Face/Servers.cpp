// Stand-in of the text editor module: nothing of it exists yet.
#include "Win_Face/Servers.h"

bool InitTextEditors_fc(bool) { return true; }
