// Stand-ins of the net file services: empty starts and the writer's keyword tables.

#include "Bn/io/NetFileServices.h"

#include "Basic/Error.h"

void InitVisualParseModule_bn(bool) {}
void InitVisualFieldNames_vn() {}
void InitVisualPrintModule_vn() {}

void FreeCaseFileIndex_bn(casefileindex* index) { ASSERT_SY(!index); }
