// The views' parts of the net file start and stop with nothing to do while nets have no
// views.

#include "Bn/io/NetFileServices.h"

void InitVisualParseModule_bn(bool) {}
void InitVisualPrintModule_vn() {}
