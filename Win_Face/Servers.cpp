// Stand-ins of the servers and the text editor module: nothing of them exists yet.
#include "Win_Face/Servers.h"

ComStart_fc StartComServer_fc(const std::vector<std::string>&, std::string*) { return ComStart_fc::GoOn; }
void StopComServer_fc(bool) {}
void StartDdeServer_fc() {}
void StopDdeServer_fc() {}
bool InitTextEditors_fc(bool) { return true; }
