// Stand-ins of the exchange server and the text editor module: nothing of them exists yet.
#include "Win_Face/Servers.h"

void StartDdeServer_fc() {}
void StopDdeServer_fc() {}
bool InitTextEditors_fc(bool) { return true; }
