// The starts of the views' parts of the net file go through the view services, which
// do nothing while no view model is registered.

#include "Bn/io/NetFileServices.h"

#include "Bn/ViewServices.h"

void InitVisualParseModule_bn(bool start) { ViewServices_bn().InitVisualParseModule_vn(start); }
void InitVisualPrintModule_vn() { ViewServices_bn().InitVisualPrintModule_vn(); }
